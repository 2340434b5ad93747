#pragma once

#include "engine/driver.h"
#include "engine/loginparams.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

class Query;
class Session;

// One connection to an alias of the engine, with the login's server, user and
// password merged over the alias's keys.
class Database : public QObject {
    Q_OBJECT
public:
    explicit Database(QObject* parent = nullptr);
    ~Database() override;

    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name) { m_databaseName = name; }
    QString AliasName() const { return m_login.alias; }
    // A new alias closes an open connection.
    void setAliasName(const QString& alias);
    // The alias and what the login gives; used at the next open.
    void setLogin(const LoginParams& login);
    const LoginParams& login() const { return m_login; }
    // The login as parameter lines ("SERVER NAME=", "USER NAME=", "PASSWORD=").
    QStringList Params() const { return m_login.lines(); }
    // The engine never asks for a login itself; the flag is kept for callers.
    bool LoginPrompt() const { return m_loginPrompt; }
    void setLoginPrompt(bool prompt) { m_loginPrompt = prompt; }
    TTransIsolation TransIsolation() const { return m_isolation; }
    void setTransIsolation(TTransIsolation level) { m_isolation = level; }

    bool Connected() const;
    // Opening raises EngineError with the server's message (never the password).
    void setConnected(bool connected);
    void Open() { setConnected(true); }
    void Close() { setConnected(false); }

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // The alias's driver and what its connection can do, once connected.
    DriverKind driverKind() const { return m_kind; }
    const DriverCapabilities& capabilities() const { return m_capabilities; }
    // The session aliases are resolved in; the default one unless set.
    void setSession(Session* session) { m_session = session; }
    Session* session() const { return m_session; }

    // The database with this DatabaseName, for queries bound by name.
    static Database* findByName(const QString& name);

    // For queries: the open driver connection, opening it first when closed.
    DriverConnection& connection();
    // After a failed operation: when the server connection is gone, closes
    // this side of it too and says so (connectionLost).
    void noteFailure();
    // Asks the server to stop what runs on this connection now; callable from
    // any thread while the owning thread opens, uses or drops the connection.
    void cancel();

signals:
    void connectedChanged(bool connected);
    // The server connection was found gone; transactionLost when a
    // transaction was open on it (the server has undone its work).
    void connectionLost(bool transactionLost);

private:
    friend class Query;
    // Runs work on the open connection; a failure that lost it is noted.
    template <typename Work> void onConnection(Work work);
    DriverCapabilities openAsTypedUser(DriverConnection& c, ConnectSettings& s) const;
    void dropConnection();
    void attach(Query* q) { m_queries.append(q); }
    void detach(Query* q) { m_queries.removeAll(q); }

    QString m_databaseName;
    LoginParams m_login;
    bool m_loginPrompt = false;
    TTransIsolation m_isolation = tiReadCommitted;
    DriverKind m_kind = DriverKind::PostgreSQL;
    DriverCapabilities m_capabilities;
    Session* m_session = nullptr;
    // Replaced under m_cancelMutex, so a cancel from another thread never
    // reaches a connection being dropped.
    std::unique_ptr<DriverConnection> m_connection;
    std::mutex m_cancelMutex;
    QList<Query*> m_queries;
};

// The database a reader thread of its own uses, as the thread that started it
// sees it for a cancel: attached while the reader's database lives.
class DatabaseCancelSlot {
public:
    // Attaches for its own lifetime; declare it after the database it names.
    class Attached {
    public:
        Attached(DatabaseCancelSlot& slot, Database& db) : m_slot(slot) { slot.set(&db); }
        ~Attached() { m_slot.set(nullptr); }
        Attached(const Attached&) = delete;
        Attached& operator=(const Attached&) = delete;

    private:
        DatabaseCancelSlot& m_slot;
    };
    // Asks the server to stop what the attached database runs; nothing when
    // none is attached.
    void cancel() {
        std::lock_guard lock(m_mutex);
        if (m_db)
            m_db->cancel();
    }

private:
    void set(Database* db) {
        std::lock_guard lock(m_mutex);
        m_db = db;
    }
    std::mutex m_mutex;
    Database* m_db = nullptr;
};
