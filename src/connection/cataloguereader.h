#pragma once

#include "engine/loginparams.h"
#include "sql/catalogue.h"

#include <QObject>
#include <QStringList>

#include <memory>
#include <thread>
#include <vector>

class Database;
class Session;

// Reads the tables, views and columns of the main connection's database,
// and the routines it defines, for the editor's completion: after each login, on a connection of
// its own and on a thread of its own, so it never runs inside the user's transaction and never
// holds up a key. Logging out (or a new login) cancels a read under way.
class CatalogueReader : public QObject, public CatalogueSource {
    Q_OBJECT
public:
    explicit CatalogueReader(QObject* parent = nullptr);
    ~CatalogueReader() override;

    // Starts reading with the connection's login.
    void start(const Database& database);
    // Cancels a read and forgets what was read.
    void stop();
    // Waits for the read under way (tests, benchmarks).
    bool waitUntilRead(int milliseconds);

    // What has been read: the tables (empty before a read).
    QList<CatalogueTable> tables() const;

    // CatalogueSource
    std::shared_ptr<const SqlCatalogue> catalogue() const override;
    void refresh() override;

signals:
    void read();

private:
    static QList<QStringList> catalogueRows(Database& db);
    static QList<CatalogueRoutine> routines(Database& db);

    struct Run;
    std::shared_ptr<Run> m_run;
    struct Reader {
        std::thread thread;
        std::shared_ptr<Run> run;
    };
    // Joined once their read is done, so logins do not pile up threads.
    void joinFinished();
    std::vector<Reader> m_readers;
    LoginParams m_login;
    Session* m_session = nullptr;
};
