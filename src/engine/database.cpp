/*
 * Keeps one server connection per alias, built from the session's alias keys with the login's
 * server, user and password. A mutex-guarded process-wide registry lets queries find a database by
 * name. The driver is wrapped in a ThreadedConnection, so each server call runs on the worker
 * thread. m_connection changes only under m_cancelMutex, so a cancel from another thread sees
 * either the old connection or none. Failed operations go through noteFailure, which drops a lost
 * connection and emits connectionLost.
 */
#include "engine/database.h"

#include "engine/connectionworker.h"
#include "engine/demodatabase.h"
#include "engine/driverkind.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "engine/session.h"
#include "platform/textcase.h"

#include <optional>

namespace {
// Readers on threads of their own make and drop databases too.
std::mutex registryMutex;
// A function-local static, made on first use and shared by every thread under registryMutex.
QList<Database*>& registry() {
    static QList<Database*> all;
    return all;
}
} // namespace

Database::Database(QObject* parent) : QObject(parent) {
    std::lock_guard lock(registryMutex);
    registry().append(this);
}

Database::~Database() {
    {
        // Leaving the registry first means findByName can no longer return a database that is
        // being destroyed.
        std::lock_guard lock(registryMutex);
        registry().removeAll(this);
    }
    // Attached queries are told before the connection is dropped.
    for (Query* q : m_queries)
        q->databaseGone();
    dropConnection();
}

Database* Database::findByName(const QString& name) {
    std::lock_guard lock(registryMutex);
    for (Database* d : registry())
        if (TextCase::asciiEquals(d->DatabaseName(), name))
            return d;
    return nullptr;
}

void Database::dropConnection() {
    std::unique_ptr<DriverConnection> gone;
    {
        std::lock_guard lock(m_cancelMutex);
        // The connection is moved out under the lock but destroyed when gone leaves scope, after
        // the lock is released, so a waiting cancel finds nothing to reach.
        gone = std::move(m_connection);
    }
}

void Database::cancel() {
    std::lock_guard lock(m_cancelMutex);
    if (m_connection)
        m_connection->cancel();
}

void Database::setAliasName(const QString& alias) {
    // Only a real change of alias on an open connection closes it.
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
        // Queries are closed before the connection they read from goes.
        for (Query* q : m_queries)
            q->Close();
        dropConnection();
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
    s.password = m_login.password;
    // An alias with a CREATE FROM key names a seed; its file at PATH is built before the open.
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
    // The open runs before the connection is stored, so a failed open throws, leaves m_connection
    // as it was, and destroys c.
    m_capabilities = openAsTypedUser(*c, s);
    {
        std::lock_guard lock(m_cancelMutex);
        m_connection = std::move(c);
    }
    m_kind = *kind;
    emit connectedChanged(true);
}

// The login's field shows the name in upper case; a server whose role
// names keep their case (PostgreSQL) is asked for the name as typed first,
// then for its other spellings while it refuses each by name. A failure is
// reported as the first one, about the name as typed.
DriverCapabilities Database::openAsTypedUser(DriverConnection& c, ConnectSettings& s) const {
    const QStringList names = m_login.userCandidates();
    std::optional<EngineError> first;
    for (const QString& name : names) {
        s.userName = name;
        try {
            return c.open(s);
        } catch (const EngineError& e) {
            if (!first)
                first = e;
            // Another spelling is tried only while the error quotes this name, for example a role
            // "sales" the server does not know; any other failure stops the loop.
            if (!e.message().contains(QLatin1Char('"') + name + QLatin1Char('"')))
                break;
        }
    }
    throw *first;
}

DriverConnection& Database::connection() {
    if (!Connected())
        Open();
    return *m_connection;
}

void Database::noteFailure() {
    // Nothing happens unless the driver can detect loss and reports this connection lost.
    if (!m_connection || !m_capabilities.detectsLoss || !m_connection->lost())
        return;
    // Read before setConnected(false) drops the connection it comes from.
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
        // The failure is noted, then passed to the caller unchanged.
        noteFailure();
        throw;
    }
}

void Database::StartTransaction() {
    onConnection([this](DriverConnection& c) {
        // A nested start is refused before the driver is called.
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
