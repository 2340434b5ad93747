/*
 * Connects to a database over ODBC from an alias's settings, runs statements directly or with
 * bound parameters, manages transactions and cancelling, and reads catalogue metadata for tables.
 * Every statement handle comes from newStatement and goes back through freeStatement. While a
 * statement runs, it is recorded under a lock, so a cancel from another thread reaches it only
 * during that time. Each operation first calls drainOthers. Driver failures become EngineError
 * carrying the driver's diagnostics, with vendor tags and the password removed, and results are
 * handed to OdbcCursor.
 */
#include "engine/odbcdriver.h"

#include "engine/clientcopy.h"
#include "engine/engineerror.h"
#include "engine/odbcapi.h"
#include "engine/odbcconnectstring.h"
#include "engine/odbccursor.h"
#include "engine/odbcvalues.h"
#include "engine/valuetext.h"
#include "sql/sqllexer.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstring>
#include <functional>
#include <vector>

using namespace OdbcValues;

// wide() and fromWide treat SQLWCHAR buffers as QChar UTF-16 text, which needs the two widths to
// match.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "ODBC wide characters are UTF-16");

namespace {

// One environment for the process, ODBC 3 behaviour.
SQLHENV environment() {
    // Allocated on first use and never freed. The version attribute must be set before any
    // connection handle is allocated from this environment.
    static SQLHENV env = [] {
        SQLHENV e = SQL_NULL_HENV;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &e);
        SQLSetEnvAttr(e, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return e;
    }();
    return env;
}

// Points the driver at the QString's own UTF-16 storage without copying it. The string must
// outlive the call unchanged, which is why callers pass a named local rather than a temporary.
SQLWCHAR* wide(const QString& s) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<QChar*>(s.constData()));
}

struct Diagnostic {
    QString state;
    QString text;
};

// Every diagnostic record of a handle. The driver manager's and the driver's
// bracketed names ("[unixODBC][Driver Manager]") are left out of the text.
QList<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    static const QRegularExpression vendorTags(QStringLiteral("^(\\[[^\\]]*\\])+\\s*"));
    QList<Diagnostic> out;
    if (!handle)
        return out;
    // Reads at most 19 records and stops at the first one the driver does not return.
    for (SQLSMALLINT i = 1; i < 20; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[4096];
        SQLSMALLINT length = 0;
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, i, state, &native, text,
                                            SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(rc))
            break;
        // The length counts characters, and it is capped at 4095 so a cut-off message still fits
        // inside the buffer.
        QString message = fromWide(text, std::min<qsizetype>(length, std::size(text) - 1));
        // For example, "[unixODBC][Driver Manager]Data source name not found" becomes "Data source
        // name not found".
        message.remove(vendorTags);
        out.append({fromWide(state, 5), message.trimmed()});
    }
    return out;
}

QString diagnosticText(SQLSMALLINT type, SQLHANDLE handle) {
    QStringList lines;
    // A text repeated across several records appears once, and empty texts are skipped.
    for (const Diagnostic& d : diagnostics(type, handle))
        if (!d.text.isEmpty() && !lines.contains(d.text))
            lines.append(d.text);
    return lines.join(QLatin1Char('\n'));
}

// A numeric SQLGetInfo value, read as 32 bits. When the driver does not answer, the result is 0,
// so callers see an empty option mask.
SQLULEN infoNumber(SQLHDBC dbc, SQLUSMALLINT what) {
    SQLUINTEGER v = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, &v, sizeof v, nullptr)))
        return 0;
    return v;
}

// A string SQLGetInfo value. The driver reports its length in bytes, hence the halving, capped at
// 255 characters. A failed call gives an empty string.
QString infoText(SQLHDBC dbc, SQLUSMALLINT what) {
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!SQL_SUCCEEDED(SQLGetInfoW(dbc, what, buffer, sizeof buffer, &length)))
        return {};
    return fromWide(buffer, std::min<qsizetype>(length / 2, 255));
}

// What the source behind the driver is and can do, asked of the driver.
DriverCapabilities capabilitiesOf(SQLHDBC dbc, bool oracleAlias) {
    DriverCapabilities can;
    const QString dbms = infoText(dbc, SQL_DBMS_NAME);
    const auto named = [&](const char* name) {
        return dbms.contains(QLatin1String(name), Qt::CaseInsensitive);
    };
    // The DBMS name decides first. An alias of the Oracle kind counts as Oracle unless the driver
    // reports SQLite or PostgreSQL.
    if (named("SQLite"))
        can.server = SqlDialect::SQLite;
    else if (named("PostgreSQL"))
        can.server = SqlDialect::PostgreSQL;
    else if (oracleAlias || named("Oracle"))
        can.server = SqlDialect::Oracle;
    // A blank means the source quotes no identifiers; they then go as they are
    // written, which the double quote of the standard does not change.
    const QString quote = infoText(dbc, SQL_IDENTIFIER_QUOTE_CHAR);
    // A reply of one double quote sets that quote. A blank or an empty reply leaves
    // identifierQuote as DriverCapabilities sets it.
    if (quote.size() == 1 && quote != u" ")
        can.identifierQuote = quote.front();
    can.cancel = true;
    can.catalogueFunctions = true;
    // Oracle has no RELEASE SAVEPOINT statement.
    can.releasesSavepoints = can.server != SqlDialect::Oracle;
    can.detectsLoss = true;
    return can;
}

// A driver may add its own text after the statement (psqlODBC appends
// ";fetch ... in ..." for its cursors): a closing "--" comment would swallow
// it, so the text ends with a line break after one.
QString textForDriver(const QString& sql) {
    const QList<SqlLexer::Token> tokens = SqlLexer::tokens(sql, SqlLexer::Dialect::Generic);
    if (tokens.isEmpty())
        return sql;
    const SqlLexer::Token& last = tokens.last();
    if (last.kind == SqlLexer::TokenKind::Comment && QStringView(sql).mid(last.start, 2) == u"--")
        return sql + QLatin1Char('\n');
    return sql;
}

} // namespace

OdbcConnection::~OdbcConnection() { close(); }

DriverCapabilities OdbcConnection::open(const ConnectSettings& s) {
    // Any connection already open is closed first, so open can be called again on the same object.
    close();
    const bool oracleAlias = s.kind == DriverKind::Oracle;
    // Fails before the driver manager is involved when the alias names no source at all.
    if (s.key(QStringLiteral("CONNECT STRING")).isEmpty() &&
        s.key(QStringLiteral("DSN")).isEmpty() && s.key(QStringLiteral("ODBC DRIVER")).isEmpty())
        throw EngineError(QStringLiteral("Alias %1 names no ODBC driver, DSN or connection string.")
                              .arg(s.aliasName));
    const QString text = OdbcConnectString::build(s, oracleAlias);
    const auto pairs = OdbcConnectString::parsePairs(text);
    // For an SQLite driver, the database file is checked here, before any handle is made.
    if (OdbcConnectString::isSqliteDriver(OdbcConnectString::driverOf(pairs)))
        OdbcConnectString::requireSqliteFile(pairs);

    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &dbc)))
        throw EngineError(QStringLiteral("The ODBC driver manager could not be started."));
    // The return value is ignored, so a driver without this attribute still connects.
    SQLSetConnectAttr(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(15), 0);
    // A named copy, because wide() needs storage that lives through the call.
    QString in = text;
    SQLWCHAR out[2048];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnectW(dbc, nullptr, wide(in), SQL_NTS, out, SQLSMALLINT(std::size(out)),
                          &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        QString message = diagnosticText(SQL_HANDLE_DBC, dbc);
        // Diagnostics are read before the handle is freed, because they go away with it.
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (message.isEmpty())
            message = QStringLiteral("The ODBC connection of alias %1 failed.").arg(s.aliasName);
        throw EngineError(withoutSecret(message, s.password));
    }
    m_dbc = dbc;
    // Kept only so later error texts can have it removed; close() clears it.
    m_password = s.password;
    m_inTransaction = false;
    m_can = capabilitiesOf(dbc, oracleAlias);
    m_psqlodbc =
        infoText(dbc, SQL_DRIVER_NAME).contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
    // Must come right after connecting, because it reads the LC_CTYPE locale that psqlODBC set
    // during the connect.
    m_narrowTextUtf8 = driverTextIsUtf8();
    const SQLULEN getData = infoNumber(dbc, SQL_GETDATA_EXTENSIONS);
    // OdbcCursor reads a long value again from a row of a multi-row block only when all four
    // extensions are present. Without them, a cursor with a possibly longer column fetches one row
    // at a time.
    m_blockGetData = (getData & SQL_GD_BLOCK) && (getData & SQL_GD_BOUND) &&
                     (getData & SQL_GD_ANY_COLUMN) && (getData & SQL_GD_ANY_ORDER);
    if (onSqlite())
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    return m_can;
}

QTimeZone OdbcConnection::sessionZone() {
    // If the query fails, zone stays empty, and the QTimeZone built from it is invalid.
    SQLHSTMT stmt = newStatement();
    QString zone;
    QString sql = QStringLiteral("SELECT current_setting('TimeZone')");
    if (SQL_SUCCEEDED(SQLExecDirectW(stmt, wide(sql), SQL_NTS))) {
        const auto rows = catalogRows(stmt, 1);
        if (!rows.isEmpty())
            zone = rows[0][0];
    }
    freeStatement(stmt);
    // UTC and GMT map to QTimeZone::utc(). Any other name is passed to QTimeZone as a zone id, and
    // an unknown name gives an invalid zone.
    if (zone.compare(QLatin1String("UTC"), Qt::CaseInsensitive) == 0 ||
        zone.compare(QLatin1String("GMT"), Qt::CaseInsensitive) == 0)
        return QTimeZone::utc();
    return QTimeZone(zone.toUtf8());
}

namespace {
// An encoding's name as PostgreSQL matches it: letters and digits, any case.
bool namesUtf8(const char* name) {
    QByteArray clean;
    for (; *name; ++name)
        if (std::isalnum(static_cast<unsigned char>(*name)))
            clean += char(std::tolower(static_cast<unsigned char>(*name)));
    // For example, "UTF-8" cleans to "utf8" and matches, "UNICODE" matches, and "LATIN1" does not.
    return clean == "utf8" || clean == "unicode";
}
} // namespace

// psqlODBC hands SQL_C_CHAR text over in the encoding of the locale it set
// with setlocale(LC_CTYPE, "") at connecting (PGCLIENTENCODING first), which
// is the server's UTF-8 untouched only when that encoding is UTF-8 too. Asked
// right after connecting, while that locale holds.
bool OdbcConnection::driverTextIsUtf8() const {
#ifdef Q_OS_WIN
    // On Windows, text is never read as narrow UTF-8.
    return false;
#else
    if (!m_psqlodbc)
        return false;
    // PGCLIENTENCODING, when set, decides instead of the locale.
    const QByteArray forced = qgetenv("PGCLIENTENCODING");
    if (!forced.isEmpty())
        return namesUtf8(forced.constData());
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    // The encoding is the part after the dot of the locale name. "en_US.UTF-8" gives "UTF-8",
    // while "C" has no dot and counts as not UTF-8.
    const char* dot = locale ? std::strchr(locale, '.') : nullptr;
    return dot && namesUtf8(dot + 1);
#endif
}

void OdbcConnection::close() {
    if (m_dbc) {
        // An open transaction is rolled back first, because ODBC refuses to disconnect while a
        // manual-commit transaction is in progress.
        if (m_inTransaction)
            SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLDisconnect(m_dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    }
    // With no connection open, a second call only resets these fields.
    m_dbc = nullptr;
    m_password.clear();
    m_inTransaction = false;
}

bool OdbcConnection::isOpen() const { return m_dbc != nullptr; }

bool OdbcConnection::lost() const {
    // A failed attribute query counts as alive; only SQL_CD_TRUE counts as lost.
    if (!m_dbc)
        return false;
    SQLUINTEGER dead = SQL_CD_FALSE;
    if (!SQL_SUCCEEDED(SQLGetConnectAttr(m_dbc, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr)))
        return false;
    return dead == SQL_CD_TRUE;
}

QString OdbcConnection::errorText(short handleType, void* handle, const QString& fallback) const {
    const QString message = diagnosticText(handleType, handle);
    // The fallback is used only when the handle yields no diagnostic text, and the password is
    // removed from the message in both cases.
    return withoutSecret(message.isEmpty() ? fallback : message, m_password);
}

void OdbcConnection::fail(short handleType, void* handle, const QString& fallback) const {
    throw EngineError(errorText(handleType, handle, fallback));
}

void OdbcConnection::check(short rc, short handleType, void* handle) const {
    // SQL_SUCCESS_WITH_INFO and SQL_NO_DATA both pass, so callers that must tell SQL_NO_DATA apart
    // test for it themselves, as the fetch loops do.
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA)
        return;
    fail(handleType, handle, QStringLiteral("The ODBC driver reported an error (%1).").arg(rc));
}

void* OdbcConnection::newStatement() {
    // Throws rather than allocating from a null connection handle.
    if (!m_dbc)
        throw EngineError(QStringLiteral("The database is not connected."));
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    check(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt), SQL_HANDLE_DBC, m_dbc);
    return stmt;
}

void OdbcConnection::freeStatement(void* stmt) {
    {
        // cancel() must not reach a statement being freed.
        std::lock_guard lock(m_runningLock);
        // The running pointer is cleared under the lock before the handle is freed. A concurrent
        // cancel therefore either finishes its SQLCancel first or finds nothing to cancel.
        if (m_running == stmt)
            m_running = nullptr;
    }
    if (stmt)
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

// Called with the statement just before a blocking driver call and with null right after it.
// cancel acts only in between.
void OdbcConnection::setRunning(void* stmt) {
    std::lock_guard lock(m_runningLock);
    m_running = stmt;
}

void OdbcConnection::cancel() {
    // The lock keeps freeStatement from releasing the handle while SQLCancel is using it. With no
    // statement running, this does nothing.
    std::lock_guard lock(m_runningLock);
    if (m_running)
        SQLCancel(m_running);
}

void OdbcConnection::setAutocommit(bool on) {
    check(SQLSetConnectAttr(
              m_dbc, SQL_ATTR_AUTOCOMMIT,
              reinterpret_cast<SQLPOINTER>(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF), 0),
          SQL_HANDLE_DBC, m_dbc);
}

void OdbcConnection::startTransaction(TTransIsolation isolation) {
    drainOthers();
    // Indexed by the isolation value, which must be 0, 1 or 2.
    static const SQLULEN levels[] = {SQL_TXN_READ_UNCOMMITTED, SQL_TXN_READ_COMMITTED,
                                     SQL_TXN_REPEATABLE_READ};
    // A driver without the level asked for keeps its own (each server's
    // default is at least as strict).
    const SQLULEN supported = infoNumber(m_dbc, SQL_TXN_ISOLATION_OPTION);
    // supported is a bit mask of SQL_TXN levels. When the driver does not answer it is 0, and no
    // level is set.
    if (supported & levels[isolation])
        SQLSetConnectAttr(m_dbc, SQL_ATTR_TXN_ISOLATION,
                          reinterpret_cast<SQLPOINTER>(levels[isolation]), 0);
    // In ODBC, switching autocommit off is what starts the transaction, and commit or rollback
    // ends it.
    setAutocommit(false);
    m_inTransaction = true;
}

void OdbcConnection::commit() {
    drainOthers();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_COMMIT);
    if (!SQL_SUCCEEDED(rc)) {
        // Diagnostics are read before the rollback below, which would replace them.
        const QString message = diagnosticText(SQL_HANDLE_DBC, m_dbc);
        // The transaction is over either way: the server rolled it back.
        SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        m_inTransaction = false;
        // Autocommit is restored before the throw, so the connection leaves transaction mode
        // whatever the outcome.
        setAutocommit(true);
        throw EngineError(withoutSecret(
            message.isEmpty() ? QStringLiteral("The commit failed.") : message, m_password));
    }
    m_inTransaction = false;
    setAutocommit(true);
}

void OdbcConnection::rollback() {
    drainOthers();
    const SQLRETURN rc = SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
    // State is reset before check can throw, so a failed rollback still leaves the connection in
    // autocommit.
    m_inTransaction = false;
    setAutocommit(true);
    check(rc, SQL_HANDLE_DBC, m_dbc);
}

// psqlODBC cannot serve a COPY through the client either: it waits for ever
// once the server has begun one. Such a text is not sent.
void OdbcConnection::refuseClientCopy(const QString& sql) const {
    // Applies only to PostgreSQL; other servers accept any text.
    if (m_can.server != SqlDialect::PostgreSQL)
        return;
    if (const auto direction = ClientCopy::find(sql); direction != ClientCopy::Direction::None)
        throw EngineError(ClientCopy::refusal(direction, false));
}

// Runs a statement on a new handle; on failure the handle is freed and the
// driver's message raised.
void* OdbcConnection::executeDirect(const QString& sql, short& rc) {
    // rc is passed back so callers can tell SQL_NO_DATA, a statement that touched no rows, from
    // plain success.
    refuseClientCopy(sql);
    drainOthers();
    SQLHSTMT stmt = newStatement();
    // Kept in a local so the storage wide() points at stays valid through the call.
    QString text = textForDriver(sql);
    setRunning(stmt);
    rc = SQLExecDirectW(stmt, wide(text), SQL_NTS);
    setRunning(nullptr);
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA) {
        const QString message =
            errorText(SQL_HANDLE_STMT, stmt, QStringLiteral("The statement failed."));
        freeStatement(stmt);
        throw EngineError(message);
    }
    // The caller owns the returned handle and must free it.
    return stmt;
}

std::unique_ptr<Cursor> OdbcConnection::openCursor(const QString& sql) {
    SQLRETURN rc = SQL_SUCCESS;
    SQLHSTMT stmt = executeDirect(sql, rc);
    SQLSMALLINT columns = 0;
    SQLNumResultCols(stmt, &columns);
    // The statement has already run by the time a missing result set is refused here.
    if (columns <= 0) {
        freeStatement(stmt);
        throw EngineError(QStringLiteral("The statement returned no result set."));
    }
    // OdbcCursor takes over the handle. If its constructor throws, it frees the statement itself.
    return std::make_unique<OdbcCursor>(*this, stmt);
}

// The driver's column count of the prepared statement.
std::optional<bool> OdbcConnection::returnsRows(const QString& sql) {
    // On PostgreSQL a COPY is never prepared, since psqlODBC would wait for ever. false matches
    // the run, which refuses it.
    if (m_can.server == SqlDialect::PostgreSQL &&
        ClientCopy::find(sql) != ClientCopy::Direction::None)
        return false; // the run refuses it
    drainOthers();
    SQLHSTMT stmt = newStatement();
    QString text = textForDriver(sql);
    SQLSMALLINT columns = 0;
    // Preparing does not run the statement. An empty optional means the driver could not tell.
    const bool known = SQL_SUCCEEDED(SQLPrepareW(stmt, wide(text), SQL_NTS)) &&
                       SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns));
    freeStatement(stmt);
    if (!known)
        return {};
    return columns > 0;
}

// SQLTables names what the user sees as tables and views (not the system's
// own); SQLColumns, asked once for every table, gives their columns in order.
std::optional<QList<QStringList>> OdbcConnection::catalogueColumns() {
    drainOthers();
    // Runs one catalogue call on its own handle and returns the first columns of each row as text.
    // The handle is freed whether the call succeeds or throws.
    const auto rowsOf = [this](const std::function<SQLRETURN(SQLHSTMT)>& ask, int columns) {
        SQLHSTMT stmt = newStatement();
        QList<QStringList> rows;
        try {
            check(ask(stmt), SQL_HANDLE_STMT, stmt);
            rows = catalogRows(stmt, columns);
        } catch (...) {
            freeStatement(stmt);
            throw;
        }
        freeStatement(stmt);
        return rows;
    };
    // psqlODBC reads a missing schema as the search path's; "%" is every one.
    QString types = QStringLiteral("TABLE,VIEW"), all = QStringLiteral("%");
    QSet<QPair<QString, QString>> shown;
    for (const QStringList& t : rowsOf(
             [&](SQLHSTMT s) {
                 return SQLTablesW(s, nullptr, 0, nullptr, 0, nullptr, 0, wide(types), SQL_NTS);
             },
             3))
        shown.insert({t[1], t[2]});
    QList<QStringList> out;
    // One call lists every column of every schema. A column is kept only when its table was among
    // the listed tables and views, and each output row holds schema, table and column.
    for (const QStringList& c : rowsOf(
             [&](SQLHSTMT s) {
                 return SQLColumnsW(s, nullptr, 0, wide(all), SQL_NTS, wide(all), SQL_NTS, nullptr,
                                    0);
             },
             4))
        if (shown.contains({c[1], c[2]}))
            out.append({c[1], c[2], c[3]});
    return out;
}

qint64 OdbcConnection::execute(const QString& sql) {
    SQLRETURN rc = SQL_SUCCESS;
    SQLHSTMT stmt = executeDirect(sql, rc);
    // Returns 0 for SQL_NO_DATA, the driver's row count otherwise, and -1 when the driver gives no
    // count.
    SQLLEN rows = -1;
    if (rc == SQL_NO_DATA)
        rows = 0;
    else if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)))
        rows = -1;
    freeStatement(stmt);
    return rows;
}

qint64 OdbcConnection::executeParams(const QString& sql, const QList<Param>& params,
                                     RowStore* returned) {
    refuseClientCopy(sql);
    drainOthers();
    SQLHSTMT stmt = newStatement();
    // One holder per parameter. SQLBindParameter keeps pointers to these buffers and indicators,
    // and the driver reads them only when the statement runs.
    struct Bound {
        QString text;
        QByteArray bytes;
        SQL_TIMESTAMP_STRUCT stamp{};
        SQL_DATE_STRUCT date{};
        SQLLEN indicator = 0;
    };
    // Sized once and never resized, so the bound addresses never move.
    std::vector<Bound> hold(size_t(params.size()));
    try {
        for (qsizetype i = 0; i < params.size(); ++i) {
            const Param& p = params[i];
            Bound& b = hold[size_t(i)];
            const auto number = SQLUSMALLINT(i + 1);
            SQLRETURN rc = SQL_SUCCESS;
            if (isBinaryType(p.type)) {
                if (p.value)
                    b.bytes = *p.value;
                // A null binary value binds an empty buffer with SQL_NULL_DATA. The column size is
                // kept at 1 or more.
                b.indicator = p.value ? SQLLEN(b.bytes.size()) : SQL_NULL_DATA;
                rc =
                    SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_BINARY, SQL_LONGVARBINARY,
                                     SQLULEN(std::max<qsizetype>(b.bytes.size(), 1)), 0,
                                     b.bytes.data(), SQLLEN(b.bytes.size()), &b.indicator);
            } else if (p.value && (p.type == ftDateTime) && parseStamp(*p.value, b.stamp, false)) {
                // The whole fraction travels: nanoseconds, nothing rounded.
                b.indicator = sizeof b.stamp;
                // A column size of 29 with 9 digits describes a timestamp to the nanosecond:
                // "YYYY-MM-DD HH:MM:SS.fffffffff" is 29 characters.
                rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                      SQL_TYPE_TIMESTAMP, 29, 9, &b.stamp, sizeof b.stamp,
                                      &b.indicator);
            } else if (p.value && p.type == ftDate && !onSqlite() &&
                       parseStamp(*p.value, b.stamp, true)) {
                // Only the date parts of the parsed stamp are sent, and a column size of 10 is
                // "YYYY-MM-DD". A date on SQLite, or one that does not parse, falls through to
                // text.
                b.date.year = b.stamp.year;
                b.date.month = b.stamp.month;
                b.date.day = b.stamp.day;
                b.indicator = sizeof b.date;
                rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_TYPE_DATE, SQL_TYPE_DATE,
                                      10, 0, &b.date, sizeof b.date, &b.indicator);
            } else {
                // Everything else as text: exact, and each server casts it.
                if (p.value) {
                    // Also reached by a datetime that fails to parse and by every null non-binary
                    // value, which binds an empty string with SQL_NULL_DATA. A boolean goes as "1"
                    // or "0".
                    b.text = p.type == ftBoolean
                                 ? QString::fromLatin1(
                                       parseBoolean(QString::fromUtf8(*p.value)) ? "1" : "0")
                                 : QString::fromUtf8(*p.value);
                }
                // The length is in bytes, two per character. For example, 4001 characters give
                // 8002 bytes and bind as SQL_WLONGVARCHAR.
                const SQLLEN bytes = SQLLEN(b.text.size() * qsizetype(sizeof(SQLWCHAR)));
                b.indicator = p.value ? bytes : SQL_NULL_DATA;
                const bool longText = b.text.size() > 4000;
                rc = SQLBindParameter(stmt, number, SQL_PARAM_INPUT, SQL_C_WCHAR,
                                      longText ? SQL_WLONGVARCHAR : SQL_WVARCHAR,
                                      SQLULEN(std::max<qsizetype>(b.text.size(), 1)), 0,
                                      wide(b.text), bytes, &b.indicator);
            }
            check(rc, SQL_HANDLE_STMT, stmt);
        }
        QString text = textForDriver(sql);
        setRunning(stmt);
        const SQLRETURN rc = SQLExecDirectW(stmt, wide(text), SQL_NTS);
        setRunning(nullptr);
        // SQL_NO_DATA, such as an UPDATE that matches no rows, returns 0 without asking for the
        // row count.
        if (rc == SQL_NO_DATA) {
            freeStatement(stmt);
            return 0;
        }
        check(rc, SQL_HANDLE_STMT, stmt);
        SQLLEN rows = -1;
        if (!SQL_SUCCEEDED(SQLRowCount(stmt, &rows)))
            rows = -1;
        SQLSMALLINT columns = 0;
        // Rows are read back only when the caller passes a store and the statement produced result
        // columns.
        if (returned && SQL_SUCCEEDED(SQLNumResultCols(stmt, &columns)) && columns > 0) {
            // Ownership moves to the cursor, and stmt is set to null so neither later path frees
            // it a second time.
            OdbcCursor rowsBack(*this, stmt); // frees the statement
            stmt = nullptr;
            rowsBack.fetch(-1, *returned);
        }
        if (stmt)
            freeStatement(stmt);
        return rows;
    } catch (...) {
        if (stmt)
            freeStatement(stmt);
        throw;
    }
}

// Reads every remaining row of an executed catalogue statement as text, one list of the first
// columns per row. Null or failed cells become empty strings, and values are cut to 511
// characters.
QList<QStringList> OdbcConnection::catalogRows(void* stmt, int columns) {
    QList<QStringList> out;
    while (true) {
        const SQLRETURN rc = SQLFetch(stmt);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, stmt);
        QStringList row;
        for (int c = 1; c <= columns; ++c) {
            SQLWCHAR buffer[512];
            SQLLEN length = 0;
            const SQLRETURN g =
                SQLGetData(stmt, SQLUSMALLINT(c), SQL_C_WCHAR, buffer, sizeof buffer, &length);
            if (!SQL_SUCCEEDED(g) || length == SQL_NULL_DATA)
                row.append(QString());
            else
                row.append(fromWide(buffer, std::min<qsizetype>(length / 2, 511)));
        }
        out.append(row);
    }
    return out;
}

namespace {

// schema.table as typed: quoted parts keep their case, plain ones follow the
// server's folding.
QStringList nameParts(const QString& text, SQLUSMALLINT identifierCase) {
    // On an upper-folding server, sales."Order" gives SALES and Order. a."b.c" gives A and b.c,
    // because a dot inside quotes does not split. "x""y" keeps a single quote, giving x"y.
    QStringList parts;
    QString current;
    bool quoted = false, wasQuoted = false;
    auto push = [&] {
        // Plain parts are trimmed and folded to the server's case; quoted parts keep their spaces
        // and case.
        QString p = wasQuoted ? current : current.trimmed();
        if (!wasQuoted) {
            if (identifierCase == SQL_IC_UPPER)
                p = p.toUpper();
            else if (identifierCase == SQL_IC_LOWER)
                p = p.toLower();
        }
        parts.append(p);
        current.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                current += ch;
                ++i;
            } else if (ch == u'"') {
                quoted = false;
            } else {
                current += ch;
            }
        } else if (ch == u'"') {
            quoted = true;
            wasQuoted = true;
        } else if (ch == u'.') {
            push();
        } else {
            current += ch;
        }
    }
    // The last part is pushed after the loop, so an empty text or a trailing dot leaves an empty
    // last part.
    push();
    return parts;
}

QString escapedPattern(QString name, const QString& escape) {
    // Turns a name into a search pattern that matches only that name. With no escape, _ and %
    // still match any character. The escape is doubled first so the escapes added next are not
    // doubled again; with escape \, my_tab becomes my\_tab.
    if (escape.isEmpty())
        return name;
    name.replace(escape, escape + escape);
    name.replace(QLatin1Char('_'), escape + QLatin1Char('_'));
    name.replace(QLatin1Char('%'), escape + QLatin1Char('%'));
    return name;
}

} // namespace

TableMeta OdbcConnection::describeTable(const QString& tableText, unsigned) {
    drainOthers();
    TableMeta meta;
    // Only the low 16 bits are kept, the width of this info value.
    QStringList parts =
        nameParts(tableText, SQLUSMALLINT(infoNumber(m_dbc, SQL_IDENTIFIER_CASE) & 0xffff));
    // More than three parts, or an empty table name, returns meta as default-constructed.
    if (parts.isEmpty() || parts.last().isEmpty() || parts.size() > 3)
        return meta;
    // Parts are taken from the right: table, then schema, then catalog.
    QString table = parts.takeLast();
    QString schema = parts.isEmpty() ? QString() : parts.takeLast();
    const QString catalog = parts.isEmpty() ? QString() : parts.takeLast();
    // PostgreSQL: an unqualified name is the first table of the search path.
    if (onPostgres() && schema.isEmpty()) {
        // to_regclass resolves the name through the search path and gives null for an unknown one,
        // so no row matches. The name is quoted as an identifier, then its single quotes are
        // doubled for the string literal.
        std::unique_ptr<Cursor> c = openCursor(
            QStringLiteral("SELECT n.nspname, c.relname FROM pg_class c JOIN pg_namespace n ON "
                           "n.oid = c.relnamespace WHERE c.oid = to_regclass('%1')")
                .arg(m_can.quoteIdentifier(table).replace(QLatin1Char('\''), QLatin1String("''"))));
        RowStore rows(2);
        c->fetch(-1, rows);
        if (rows.rowCount() != 1)
            return meta;
        schema = QString::fromUtf8(rows.cell(0, 0).toByteArray());
    }
    QString escape;
    {
        SQLWCHAR buffer[8] = {};
        SQLSMALLINT length = 0;
        if (SQL_SUCCEEDED(
                SQLGetInfoW(m_dbc, SQL_SEARCH_PATTERN_ESCAPE, buffer, sizeof buffer, &length)))
            escape = fromWide(buffer, std::min<qsizetype>(length / 2, 7));
    }
    // Servers with mixed-case identifiers, and SQLite, compare names without case; other servers
    // compare them exactly.
    const bool caseless =
        (infoNumber(m_dbc, SQL_IDENTIFIER_CASE) & 0xffff) == SQL_IC_MIXED || onSqlite();
    auto same = [&](const QString& a, const QString& b) {
        return a.compare(b, caseless ? Qt::CaseInsensitive : Qt::CaseSensitive) == 0;
    };
    QString cat = catalog, sch = schema, pattern = escapedPattern(table, escape);
    // An empty catalog or schema goes as a null pointer with length 0, which puts no limit on that
    // part. Because arg takes a reference, it needs named strings that outlive the call.
    auto arg = [](QString& s) { return s.isEmpty() ? nullptr : wide(s); };
    auto len = [](const QString& s) { return s.isEmpty() ? SQLSMALLINT(0) : SQLSMALLINT(SQL_NTS); };

    // The table itself and whether it is a view.
    SQLHSTMT stmt = newStatement();
    QList<QStringList> tables;
    try {
        QString schemaPattern = escapedPattern(sch, escape);
        check(SQLTablesW(stmt, arg(cat), len(cat), arg(schemaPattern), len(schemaPattern),
                         wide(pattern), SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, stmt);
        tables = catalogRows(stmt, 4);
    } catch (...) {
        freeStatement(stmt);
        throw;
    }
    freeStatement(stmt);
    const QStringList* found = nullptr;
    // Rows are matched by name again, since a pattern without an escape can match other names
    // through _ or %. Without a schema, the first match stands unless a later one sits in the
    // connecting user's schema.
    for (const QStringList& row : tables)
        if (same(row[2], table) && (sch.isEmpty() || same(row[1], sch))) {
            // Without a schema, the user's own comes first (Oracle's rule).
            if (!found || (sch.isEmpty() && same(row[1], infoText(m_dbc, SQL_USER_NAME))))
                found = &row;
        }
    if (!found)
        return meta;
    // The catalogue's spelling replaces the typed one for the calls that follow.
    table = (*found)[2];
    sch = (*found)[1];
    cat = (*found)[0];
    meta.exists = true;
    // Any table type containing VIEW counts as not a base table.
    meta.isBaseTable = (*found)[3].compare(QLatin1String("VIEW"), Qt::CaseInsensitive) != 0 &&
                       !(*found)[3].contains(QLatin1String("VIEW"), Qt::CaseInsensitive);
    // The catalog is left out of the qualified name.
    meta.qualifiedName =
        (sch.isEmpty() ? QString() : m_can.quoteIdentifier(sch) + QLatin1Char('.')) +
        m_can.quoteIdentifier(table);

    stmt = newStatement();
    try {
        QString exact = escapedPattern(table, escape), schemaPattern = escapedPattern(sch, escape);
        check(SQLColumnsW(stmt, arg(cat), len(cat), arg(schemaPattern), len(schemaPattern),
                          wide(exact), SQL_NTS, nullptr, 0),
              SQL_HANDLE_STMT, stmt);
        QList<QPair<int, QString>> columns;
        // Column 17 of SQLColumns is ORDINAL_POSITION. Columns sort by it, and the stable sort
        // keeps the driver's order for equal positions.
        for (const QStringList& row : catalogRows(stmt, 17))
            if (same(row[2], table) && (sch.isEmpty() || same(row[1], sch)))
                columns.append({row[16].toInt(), row[3]});
        std::stable_sort(columns.begin(), columns.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& c : columns)
            meta.columns.append(c.second);
        // The cursor is closed so the same handle can run SQLPrimaryKeys. That call takes plain
        // names rather than patterns, so the schema and table go unescaped.
        SQLFreeStmt(stmt, SQL_CLOSE);
        check(SQLPrimaryKeysW(stmt, arg(cat), len(cat), arg(sch), len(sch), wide(table), SQL_NTS),
              SQL_HANDLE_STMT, stmt);
        QList<QPair<int, QString>> key;
        // Column 5 is KEY_SEQ and column 4 is COLUMN_NAME; sorting by KEY_SEQ gives the key's
        // column order.
        for (const QStringList& row : catalogRows(stmt, 5))
            key.append({row[4].toInt(), row[3]});
        std::stable_sort(key.begin(), key.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& k : key)
            meta.primaryKey.append(k.second);
    } catch (...) {
        freeStatement(stmt);
        throw;
    }
    freeStatement(stmt);
    return meta;
}
