#include "engine/database.h"

#include "engine/connectionworker.h"
#include "engine/demodatabase.h"
#include "engine/driverkind.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "platform/textcase.h"

namespace {
QList<Database*>& registry() {
    static QList<Database*> all;
    return all;
}
} // namespace

Database::Database(QObject* parent) : QObject(parent) { registry().append(this); }

Database::~Database() {
    registry().removeAll(this);
    for (Query* q : m_queries)
        q->databaseGone();
    m_connection.reset();
}

Database* Database::findByName(const QString& name) {
    for (Database* d : registry())
        if (TextCase::asciiEquals(d->DatabaseName(), name))
            return d;
    return nullptr;
}

void Database::setAliasName(const QString& alias) {
    if (alias != m_login.alias && Connected())
        Close();
    m_login.alias = alias;
}

void Database::setLogin(const LoginParams& login) {
    setAliasName(login.alias);
    m_login = login;
}

bool Database::Connected() const { return m_connection && m_connection->isOpen(); }

void Database::setConnected(bool connected) {
    if (!connected) {
        if (!m_connection)
            return;
        for (Query* q : m_queries)
            q->Close();
        m_connection.reset();
        emit connectedChanged(false);
        return;
    }
    if (Connected())
        return;
    const Session& session = m_session ? *m_session : Session::defaultSession();
    const Alias& alias = session.alias(m_login.alias);
    ConnectSettings s;
    s.aliasName = alias.name;
    s.aliasKeys = alias.keys;
    s.serverName = m_login.serverName();
    s.userName = m_login.user;
    s.password = m_login.password;
    const QString source = s.key(QStringLiteral("CREATE FROM"));
    if (!source.isEmpty())
        DemoDatabase::ensureCreated(s.key(QStringLiteral("PATH")), source);

    const auto kind = driverKindNamed(alias.driverName());
    if (!kind)
        throw EngineError(QStringLiteral("Alias %1 has an unknown driver \"%2\".")
                              .arg(alias.name, alias.driverName()));
    s.kind = *kind;
    // Every call on the server runs on the connection's own thread, so the
    // caller can keep its window alive and cancel while it waits.
    auto c = std::make_unique<ThreadedConnection>(driverKindInfo(*kind).make);
    m_capabilities = c->open(s);
    m_connection = std::move(c);
    m_kind = *kind;
    emit connectedChanged(true);
}

DriverConnection& Database::connection() {
    if (!Connected())
        Open();
    return *m_connection;
}

void Database::noteFailure() {
    if (!m_connection || !m_capabilities.detectsLoss || !m_connection->lost())
        return;
    const bool transactionLost = m_connection->lostTransaction();
    setConnected(false);
    emit connectionLost(transactionLost);
}

template <typename Work> void Database::onConnection(Work work) {
    if (!Connected())
        throw EngineError(QStringLiteral("The database %1 is not connected.").arg(m_login.alias));
    try {
        work(*m_connection);
    } catch (...) {
        noteFailure();
        throw;
    }
}

void Database::StartTransaction() {
    onConnection([this](DriverConnection& c) {
        if (c.inTransaction())
            throw EngineError(QStringLiteral("A transaction is already active."));
        c.startTransaction(m_isolation);
    });
}

void Database::Commit() {
    onConnection([](DriverConnection& c) { c.commit(); });
}

void Database::Rollback() {
    onConnection([](DriverConnection& c) { c.rollback(); });
}

bool Database::InTransaction() const { return Connected() && m_connection->inTransaction(); }
