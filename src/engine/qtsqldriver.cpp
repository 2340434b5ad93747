/*
 * Runs SQLite and Oracle through Qt's SQL module, turning Qt's values into the row store's
 * canonical text and back. open registers a QSqlDatabase under a name of its own, every later call
 * finds it again by that name through database(), and close removes it. QtSqlCursor wraps a
 * forward-only QSqlQuery; for SQLite it reads column names and declared types from the statement
 * handle, and fetch converts each value with canonical, while bindValue does the reverse for
 * parameters. The raw sqlite3 handle, guarded by m_cancelMutex, serves cancel, error positions and
 * returnsRows.
 */
#include "engine/qtsqldriver.h"

#include "engine/engineerror.h"
#include "engine/valuetext.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLibrary>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <sqlite3.h>

#include <vector>

namespace {

// Gives each open a distinct connection name, so several connections can live side by side in Qt's
// global registry.
QAtomicInt connectionCounter;

// Prefers the database's own wording and falls back to Qt's text only when the database gave none.
QString errorMessage(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// sqlite3_column_decltype from the SQLite library Qt's plugin uses; the
// declared type ("numeric(10,2)") is not exposed by Qt.
using DeclType = const char* (*)(void*, int);
// Resolved once and kept in a static; a null pointer (library or symbol not found) makes the
// cursor fall back to Qt's field metadata.
DeclType sqliteDeclType() {
    static DeclType fn = [] {
        QLibrary lib(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<DeclType>(lib.resolve("sqlite3_column_decltype"));
    }();
    return fn;
}

// sqlite3_column_name from the same library: Qt drops every double quote
// from a column's name ("a""b" would read ab).
DeclType sqliteColumnName() {
    static DeclType fn = [] {
        QLibrary lib(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<DeclType>(lib.resolve("sqlite3_column_name"));
    }();
    return fn;
}

// A Double with a precision becomes a decimal of that length and scale, otherwise a float. Any
// other type is a string of the reported length when it is 1 to 65534, else a memo: length 40
// gives ftString 40, while 0 (unknown) gives ftMemo.
FieldShape shapeFromMetaType(const QSqlField& f) {
    switch (f.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt: return {ftInteger, 0};
    case QMetaType::LongLong:
    case QMetaType::ULongLong: return {ftLargeint, 0};
    case QMetaType::Double:
        return f.precision() > 0 ? decimalShape(f.length(), f.precision()) : FieldShape{ftFloat, 0};
    case QMetaType::Bool: return {ftBoolean, 0};
    case QMetaType::QDate: return {ftDate, 0};
    case QMetaType::QTime: return {ftTime, 0};
    case QMetaType::QDateTime: return {ftDateTime, 0};
    case QMetaType::QByteArray: return {ftBlob, 0};
    default:
        return f.length() > 0 && f.length() < 65535 ? FieldShape{ftString, f.length()}
                                                    : FieldShape{ftMemo, 0};
    }
}

// Canonical text of a value Qt returns (see valuetext.h).
QByteArray canonical(const QVariant& v, TFieldType type, bool sqlite) {
    if (isBinaryType(type))
        return v.toByteArray();
    switch (v.metaType().id()) {
    case QMetaType::Double: return formatDouble(v.toDouble());
    case QMetaType::Float: return formatDouble(double(v.toFloat()));
    case QMetaType::QDate: return v.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QTime: return timeText(v.toTime());
    case QMetaType::QDateTime: return dateTimeText(v.toDateTime());
    // Booleans Qt returns typed become the store's "t"/"f".
    case QMetaType::Bool: return v.toBool() ? "t" : "f";
    default: break;
    }
    // A server may hand a boolean column back as text or a number; parseBoolean folds it to
    // "t"/"f". SQLite's stored value is kept as it is, for example "1".
    if (type == ftBoolean && !sqlite)
        return parseBoolean(v.toString()) ? "t" : "f";
    return v.toString().toUtf8();
}

// A null is bound typed, as bytes for binary types and as text otherwise, so the driver binds a
// null of the matching kind. Integer types go as 64-bit numbers, and SQLite, lacking a boolean
// type, gets 0 or 1.
QVariant bindValue(const Param& p, bool sqlite) {
    if (!p.value) {
        if (isBinaryType(p.type))
            return QVariant(QMetaType::fromType<QByteArray>());
        return QVariant(QMetaType::fromType<QString>());
    }
    const QByteArray& v = *p.value;
    switch (p.type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftLargeint:
    case ftAutoInc: return v.toLongLong();
    case ftFloat: return v.toDouble();
    case ftBoolean:
        return sqlite ? QVariant(qlonglong(parseBoolean(QString::fromUtf8(v)) ? 1 : 0))
                      : QVariant(parseBoolean(QString::fromUtf8(v)));
    default: break;
    }
    if (isBinaryType(p.type))
        return v;
    // SQLite compares dates and times as the text it keeps; a server takes
    // them typed.
    if (!sqlite) {
        if (p.type == ftDate)
            return QDate::fromString(QString::fromLatin1(v), Qt::ISODate);
        if (p.type == ftTime)
            return parseTimeText(v);
        if (p.type == ftDateTime || p.type == ftTimeStamp)
            return parseDateTimeText(v);
    }
    return QString::fromUtf8(v);
}

class QtSqlCursor : public Cursor {
public:
    QtSqlCursor(QtSqlConnection& conn, QSqlQuery&& query, bool sqlite)
        : m_conn(conn), m_query(std::move(query)), m_sqlite(sqlite) {
        const QSqlRecord rec = m_query.record();
        DeclType decl = sqlite ? sqliteDeclType() : nullptr;
        DeclType name = sqlite ? sqliteColumnName() : nullptr;
        void* stmt = nullptr;
        const QVariant h = m_query.result()->handle();
        // The statement handle is used only when Qt's result reports it as a sqlite3_stmt*, so
        // under Oracle both name and shape come from the QSqlRecord.
        if (h.isValid() && QByteArray(h.typeName()) == "sqlite3_stmt*")
            stmt = *static_cast<void* const*>(h.constData());

        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnInfo c;
            // SQLite's own name keeps the double quotes Qt would drop.
            const char* named = stmt && name ? name(stmt, i) : nullptr;
            c.name = named ? QString::fromUtf8(named) : f.name();
            const char* declared = stmt && decl ? decl(stmt, i) : nullptr;
            if (declared)
                c.shape = declaredFieldShape(QString::fromUtf8(declared));
            else
                c.shape = shapeFromMetaType(f);
            m_columns.append(c);
        }
        m_conn.registerCursor(this);
    }
    ~QtSqlCursor() override { m_conn.unregisterCursor(this); }

    const QList<ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end; }

    // Reads until maxRows rows or the end; a negative maxRows reads everything. hold keeps each
    // converted value alive until appendRow has taken the row's CellRefs, and is reused for the
    // next row.
    int fetch(int maxRows, RowStore& into) override {
        const int n = int(m_columns.size());
        std::vector<QByteArray> hold(static_cast<size_t>(n));
        std::vector<CellRef> cells(static_cast<size_t>(n));
        int got = 0;
        while (!m_end && (maxRows < 0 || got < maxRows)) {
            if (!m_query.next()) {
                // Set before any throw, so a call after an error returns 0 instead of stepping the
                // query again.
                m_end = true;
                if (m_query.lastError().isValid())
                    throw EngineError(errorMessage(m_query.lastError()));
                // Releases the finished statement's resources.
                m_query.finish();
                break;
            }
            for (int c = 0; c < n; ++c) {
                const QVariant v = m_query.value(c);
                if (v.isNull()) {
                    cells[size_t(c)] = CellRef::null();
                    continue;
                }
                hold[size_t(c)] = canonical(v, m_columns[c].shape.type, m_sqlite);
                cells[size_t(c)] = CellRef::of(hold[size_t(c)]);
            }
            into.appendRow(cells.data());
            ++got;
        }
        return got;
    }

private:
    QtSqlConnection& m_conn;
    QSqlQuery m_query;
    QList<ColumnInfo> m_columns;
    bool m_sqlite;
    bool m_end = false;
};

} // namespace

QtSqlConnection::~QtSqlConnection() { close(); }

QSqlDatabase QtSqlConnection::database() const { return QSqlDatabase::database(m_name, false); }

void QtSqlConnection::fail(const QSqlError& error) const {
    throw EngineError(withoutSecret(errorMessage(error), m_password));
}

// SQLite tells the byte of its UTF-8 text where a statement went wrong
// (sqlite3_error_offset, SQLite 3.38 on); the error carries the character's
// place, counted from 1, as the servers that report one do.
void QtSqlConnection::failIn(const QSqlError& error, const QString& sql) const {
    // SQLite's offset counts UTF-8 bytes. For "SELECT ñ, FROM t" it points at FROM, byte 11; those
    // 11 bytes decode to 10 characters, giving position 11. An offset of -1 or one past the text
    // leaves 0, and without a SQLite handle (Oracle) the position is always 0.
    int position = 0;
    if (m_sqliteHandle) {
        const int offset = sqlite3_error_offset(m_sqliteHandle);
        const QByteArray text = sql.toUtf8();
        if (offset >= 0 && offset < text.size())
            position = int(QString::fromUtf8(text.left(offset)).size()) + 1;
    }
    throw EngineError(withoutSecret(errorMessage(error), m_password), position);
}

bool QtSqlConnection::hasOracleClient() {
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI"));
}

DriverCapabilities QtSqlConnection::open(const ConnectSettings& s) {
    // Closing first drops any earlier registration before a new name is taken.
    close();
    m_sqlite = s.kind == DriverKind::SQLite;
    const QString qtDriver = m_sqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QOCI");
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw EngineError(QStringLiteral("The database driver %1 is not installed.").arg(qtDriver));
    QString path;
    if (m_sqlite) {
        path = s.key(QStringLiteral("PATH"));
        // A missing file is refused here rather than letting SQLite open it as a new, empty
        // database.
        if (path.isEmpty() || !QFileInfo::exists(path))
            throw EngineError(
                QStringLiteral("Arquivo de banco de dados não encontrado: %1")
                    .arg(path.isEmpty() ? QStringLiteral("(nenhum arquivo indicado)") : path));
    }

    // Names run "vantelo-0", "vantelo-1" and so on.
    m_name = QStringLiteral("vantelo-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, m_name);
    // Keeps numerics as text so exact decimals do not pass through a double.
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (m_sqlite) {
        db.setDatabaseName(path);
    } else {
        db.setDatabaseName(s.serverName.isEmpty() ? s.key(QStringLiteral("SERVER")) : s.serverName);
        db.setUserName(s.userName);
        db.setPassword(s.password);
    }
    m_password = s.password;
    if (!db.open()) {
        const QSqlError err = db.lastError();
        // The local handle is let go and the password copied before close clears m_password, so
        // removeDatabase finds no copy still in use and the message can still be stripped of the
        // secret.
        db = QSqlDatabase();
        const QString pw = m_password;
        close();
        throw EngineError(withoutSecret(errorMessage(err), pw));
    }
    if (m_sqlite) {
        const QVariant h = db.driver()->handle();
        if (h.isValid() && QByteArray(h.typeName()) == "sqlite3*") {
            // Taken under the lock because cancel reads the handle from other threads.
            std::lock_guard lock(m_cancelMutex);
            m_sqliteHandle = *static_cast<sqlite3* const*>(h.constData());
        }
        // SQLite leaves foreign key enforcement off on each new connection unless asked.
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    }
    DriverCapabilities can;
    can.server = m_sqlite ? SqlDialect::SQLite : SqlDialect::Oracle;
    // Qt's Oracle driver offers no way to stop a statement.
    can.cancel = m_sqlite;
    can.releasesSavepoints = m_sqlite;
    return can;
}

// sqlite3_interrupt may be called from another thread; the lock keeps close from clearing the
// handle halfway through.
void QtSqlConnection::cancel() {
    std::lock_guard lock(m_cancelMutex);
    if (m_sqliteHandle)
        sqlite3_interrupt(m_sqliteHandle);
}

void QtSqlConnection::close() {
    {
        // Cleared first, so a cancel arriving during close finds no handle to interrupt.
        std::lock_guard lock(m_cancelMutex);
        m_sqliteHandle = nullptr;
    }
    if (!m_name.isEmpty()) {
        {
            // The inner scope ends this copy of the database before removeDatabase, which expects
            // no copies left.
            QSqlDatabase db = database();
            if (db.isOpen())
                db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_name.clear();
    m_password.clear();
    m_inTransaction = false;
}

bool QtSqlConnection::isOpen() const { return !m_name.isEmpty() && database().isOpen(); }

// The isolation argument is not passed on; Qt's transaction() gives no way to name one.
void QtSqlConnection::startTransaction(TTransIsolation) {
    // Each server's default level is its lowest one that Qt can ask for.
    drainOthers();
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(db.lastError());
    // Set only after the server accepted, so a failed BEGIN leaves the flag false.
    m_inTransaction = true;
}

void QtSqlConnection::commit() {
    drainOthers();
    QSqlDatabase db = database();
    if (!db.commit())
        fail(db.lastError());
    m_inTransaction = false;
}

void QtSqlConnection::rollback() {
    drainOthers();
    QSqlDatabase db = database();
    if (!db.rollback())
        fail(db.lastError());
    m_inTransaction = false;
}

std::unique_ptr<Cursor> QtSqlConnection::openCursor(const QString& sql) {
    drainOthers();
    QSqlQuery q(database());
    // Forward-only keeps Qt from caching rows already read.
    q.setForwardOnly(true);
    if (!q.exec(sql))
        failIn(q.lastError(), sql);
    // The statement has already run by this point; only its lack of rows is reported.
    if (!q.isSelect())
        throw EngineError(QStringLiteral("The statement returned no result set."));
    return std::make_unique<QtSqlCursor>(*this, std::move(q), m_sqlite);
}

// SQLite's own column count of the prepared statement; a text of several
// statements is left to the run.
std::optional<bool> QtSqlConnection::returnsRows(const QString& sql) {
    // Without a SQLite handle (Oracle) the answer is unknown, and the caller finds out by running
    // the text.
    if (!m_sqliteHandle)
        return {};
    drainOthers();
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(m_sqliteHandle, text.constData(), int(text.size()), &stmt, &tail) !=
        SQLITE_OK) {
        sqlite3_finalize(stmt);
        return {};
    }
    // A text of only blanks or comments prepares to a null statement and counts as returning no
    // rows.
    const bool rows = stmt && sqlite3_column_count(stmt) > 0;
    sqlite3_finalize(stmt);
    // Only blanks and comments may follow.
    sqlite3_stmt* next = nullptr;
    // Prepares what follows the first statement. "SELECT 1; -- done" yields no statement and
    // SQLITE_OK, so the answer stands; "SELECT 1; SELECT 2" yields one, and the answer becomes
    // unknown.
    const int rc =
        tail && *tail ? sqlite3_prepare_v2(m_sqliteHandle, tail, -1, &next, nullptr) : SQLITE_OK;
    const bool more = rc != SQLITE_OK || next;
    sqlite3_finalize(next);
    if (more)
        return {};
    return rows;
}

qint64 QtSqlConnection::execute(const QString& sql) {
    drainOthers();
    QSqlQuery q(database());
    if (!q.exec(sql))
        failIn(q.lastError(), sql);
    return q.numRowsAffected();
}

qint64 QtSqlConnection::executeParams(const QString& sql, const QList<Param>& params, RowStore*) {
    drainOthers();
    QSqlQuery q(database());
    // A prepare error goes through fail, so it carries no position.
    if (!q.prepare(sql))
        fail(q.lastError());
    for (const Param& p : params)
        q.addBindValue(bindValue(p, m_sqlite));
    if (!q.exec())
        fail(q.lastError());
    return q.numRowsAffected();
}

TableMeta QtSqlConnection::describeTable(const QString& tableText, unsigned) {
    drainOthers();
    TableMeta meta;
    QSqlDatabase db = database();
    QString name = tableText;
    // Qt looks tables up unquoted, so "main"."T" is searched as main.T; the oid argument is not
    // used.
    name.remove(QLatin1Char('"'));
    const QSqlRecord rec = db.record(name);
    if (rec.isEmpty())
        return meta;
    meta.exists = true;
    // The name is reported as the caller wrote it, quotes included.
    meta.qualifiedName = tableText;
    for (int i = 0; i < rec.count(); ++i)
        meta.columns.append(rec.fieldName(i));
    const QString bare = name.section(QLatin1Char('.'), -1);
    meta.isBaseTable = true;
    // A view whose last dotted part matches the bare name, in any case, marks the object as not a
    // base table.
    for (const QString& view : db.tables(QSql::Views))
        if (view.section(QLatin1Char('.'), -1).compare(bare, Qt::CaseInsensitive) == 0)
            meta.isBaseTable = false;
    const QSqlIndex pk = db.primaryIndex(name);
    for (int i = 0; i < pk.count(); ++i)
        meta.primaryKey.append(pk.fieldName(i));
    return meta;
}
