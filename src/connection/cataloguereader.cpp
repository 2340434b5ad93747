#include "connection/cataloguereader.h"

#include "engine/database.h"
#include "engine/driverkind.h"
#include "engine/rowstore.h"
#include "engine/session.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <mutex>

// One read: the thread keeps its own reference, so a cancelled read may end
// after the reader has moved on.
struct CatalogueReader::Run {
    std::atomic<bool> cancelled = false;
    std::atomic<bool> done = false;
    std::mutex mutex;
    DatabaseCancelSlot database;
    std::shared_ptr<const SqlCatalogue> catalogue;
};

CatalogueReader::CatalogueReader(QObject* parent) : QObject(parent) {}

CatalogueReader::~CatalogueReader() {
    stop();
    for (Reader& r : m_readers)
        r.thread.join();
}

// ODBC sources answer through the driver's catalogue functions, which every
// driver has; the others through a query of their own catalogue.
QList<QStringList> CatalogueReader::catalogueRows(Database& db) {
    DriverConnection& conn = db.connection();
    if (db.capabilities().catalogueFunctions)
        if (auto rows = conn.catalogueColumns())
            return *rows;
    auto cursor = conn.openCursor(driverKindInfo(db.driverKind()).catalogueQuery.toString());
    RowStore rows(3);
    cursor->fetch(-1, rows);
    QList<QStringList> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < 3; ++c)
            row.append(QString::fromUtf8(rows.cell(r, c).toByteArray()));
        out.append(row);
    }
    return out;
}

// The functions and procedures the database defines, by the server's own
// catalogue (the standard's information schema for the others). A server
// without them (SQLite) has none.
QList<CatalogueRoutine> CatalogueReader::routines(Database& db) {
    QString sql;
    switch (db.capabilities().server) {
    case SqlDialect::PostgreSQL:
        sql = QStringLiteral(
            "SELECT DISTINCT n.nspname, p.proname FROM pg_catalog.pg_proc p "
            "JOIN pg_catalog.pg_namespace n ON n.oid = p.pronamespace WHERE n.nspname NOT IN "
            "('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' ORDER BY 1, 2");
        break;
    case SqlDialect::Oracle:
        sql = QStringLiteral("SELECT DISTINCT owner, object_name FROM all_objects WHERE "
                             "object_type IN ('FUNCTION', 'PROCEDURE', 'PACKAGE') AND owner NOT "
                             "IN ('SYS', 'SYSTEM', 'XDB', 'MDSYS', 'CTXSYS') ORDER BY 1, 2");
        break;
    case SqlDialect::SQLite: return {};
    case SqlDialect::Generic:
        sql = QStringLiteral("SELECT DISTINCT routine_schema, routine_name FROM "
                             "information_schema.routines ORDER BY 1, 2");
        break;
    }
    QList<CatalogueRoutine> out;
    try {
        auto cursor = db.connection().openCursor(sql);
        RowStore rows(2);
        cursor->fetch(-1, rows);
        for (int r = 0; r < rows.rowCount(); ++r)
            out.append({QString::fromUtf8(rows.cell(r, 0).toByteArray()),
                        QString::fromUtf8(rows.cell(r, 1).toByteArray())});
    } catch (...) {
        // No routines to offer; the tables still are.
    }
    return out;
}

void CatalogueReader::start(const Database& database) {
    stop();
    m_login = database.login();
    m_session = database.session();
    refresh();
}

void CatalogueReader::refresh() {
    if (m_login.alias.isEmpty())
        return;
    stop();
    auto run = std::make_shared<Run>();
    m_run = run;
    joinFinished();
    Reader& reader = m_readers.emplace_back();
    reader.run = run;
    // The thread reads its own copy of the aliases, whatever the window's
    // session does meanwhile.
    Session session = m_session ? *m_session : Session::defaultSession();
    reader.thread = std::thread([run, login = m_login, session = std::move(session),
                                 self = QPointer<CatalogueReader>(this)]() mutable {
        QList<CatalogueTable> tables;
        QList<CatalogueRoutine> routines;
        QChar quote = u'"';
        SqlDialect dialect = SqlDialect::Generic;
        try {
            Database db;
            DatabaseCancelSlot::Attached attached(run->database, db);
            db.setSession(&session);
            db.setLogin(login);
            if (!run->cancelled)
                db.Open();
            if (!run->cancelled)
                for (const QStringList& row : catalogueRows(db)) {
                    if (tables.isEmpty() || tables.last().schema != row[0] ||
                        tables.last().name != row[1])
                        tables.append({row[0], row[1], {}});
                    tables.last().columns.append(row[2]);
                }
            if (!run->cancelled)
                routines = CatalogueReader::routines(db);
            quote = db.capabilities().identifierQuote;
            dialect = db.capabilities().server;
        } catch (...) {
            // No catalogue: completion offers the keywords only.
        }
        // Indexed here, outside the lock the editor reads it under.
        auto read = std::make_shared<const SqlCatalogue>(std::move(tables), std::move(routines),
                                                         quote, dialect);
        {
            std::lock_guard lock(run->mutex);
            if (!run->cancelled)
                run->catalogue = std::move(read);
        }
        run->done = true;
        QMetaObject::invokeMethod(
            self, [self] { emit self->read(); }, Qt::QueuedConnection);
    });
}

void CatalogueReader::joinFinished() {
    for (auto r = m_readers.begin(); r != m_readers.end();) {
        if (!r->run->done) {
            ++r;
            continue;
        }
        r->thread.join(); // it has only its last step left, if any
        r = m_readers.erase(r);
    }
}

void CatalogueReader::stop() {
    if (!m_run)
        return;
    m_run->cancelled = true;
    m_run->database.cancel();
    m_run.reset();
}

bool CatalogueReader::waitUntilRead(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (m_run && !m_run->done && clock.elapsed() < milliseconds)
        QThread::msleep(10);
    return m_run && m_run->done;
}

std::shared_ptr<const SqlCatalogue> CatalogueReader::catalogue() const {
    if (!m_run)
        return {};
    std::lock_guard lock(m_run->mutex);
    return m_run->catalogue;
}

QList<CatalogueTable> CatalogueReader::tables() const {
    const std::shared_ptr<const SqlCatalogue> read = catalogue();
    return read ? read->tables() : QList<CatalogueTable>();
}
