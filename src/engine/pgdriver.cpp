#include "engine/pgdriver.h"

#include "engine/clientcopy.h"
#include "engine/engineerror.h"
#include "sql/sqllexer.h"

#include <libpq-fe.h>

#include <utility>
#include <vector>

namespace {

QString errorText(const char* message) { return QString::fromUtf8(message).trimmed(); }

// The character of the statement the server's error points at (0: none).
int errorPosition(const PGresult* res) {
    const char* at = res ? PQresultErrorField(res, PG_DIAG_STATEMENT_POSITION) : nullptr;
    return at ? QByteArray(at).toInt() : 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

// bytea arrives in hex ("\x0a0b"); the store keeps the raw bytes.
void decodeBytea(const char* text, int length, QByteArray& out) {
    out.clear();
    if (length >= 2 && text[0] == '\\' && text[1] == 'x') {
        out.resize((length - 2) / 2);
        for (int i = 0; i < out.size(); ++i)
            out[i] = char(hexValue(text[2 + 2 * i]) << 4 | hexValue(text[3 + 2 * i]));
        return;
    }
    size_t n = 0;
    unsigned char* raw = PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
    out = QByteArray(reinterpret_cast<const char*>(raw), qsizetype(n));
    PQfreemem(raw);
}

// Copies the rows of a result into the store; bytea columns are decoded.
void storeRows(PGresult* res, const std::vector<bool>& binary, RowStore& into) {
    const int cols = PQnfields(res);
    std::vector<CellRef> cells(static_cast<size_t>(cols));
    std::vector<QByteArray> decoded(static_cast<size_t>(cols));
    for (int r = 0, n = PQntuples(res); r < n; ++r) {
        for (int c = 0; c < cols; ++c) {
            if (PQgetisnull(res, r, c)) {
                cells[size_t(c)] = CellRef::null();
            } else if (binary[size_t(c)]) {
                decodeBytea(PQgetvalue(res, r, c), PQgetlength(res, r, c), decoded[size_t(c)]);
                cells[size_t(c)] = CellRef::of(decoded[size_t(c)]);
            } else {
                cells[size_t(c)] = {PQgetvalue(res, r, c), PQgetlength(res, r, c), false};
            }
        }
        into.appendRow(cells.data());
    }
}

// True when nothing in the text can change data, so that stopping it halfway
// and rolling back to the statement's savepoint loses nothing the user asked
// for. Functions with side effects are not seen; they are undone as they are
// outside a transaction, where the rest of a closed result is cancelled too.
bool onlyReads(const QString& sql) {
    static const QStringList readers = {QStringLiteral("SELECT"), QStringLiteral("WITH"),
                                        QStringLiteral("VALUES"), QStringLiteral("TABLE")};
    static const QStringList writers = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"), QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("INTO"),   QStringLiteral("CALL"),
        QStringLiteral("COPY"),   QStringLiteral("LOCK"),   QStringLiteral("SHARE")};
    bool first = true;
    for (const SqlLexer::Token& t : SqlLexer::tokens(sql, SqlLexer::Dialect::PostgreSQL)) {
        if (t.kind == SqlLexer::TokenKind::Space || t.kind == SqlLexer::TokenKind::Comment)
            continue;
        const QStringView text = QStringView(sql).mid(t.start, t.length);
        if (first) {
            first = false;
            if (t.kind == SqlLexer::TokenKind::Other && text == u"(")
                continue;
            if (t.kind != SqlLexer::TokenKind::Word ||
                !readers.contains(text.toString(), Qt::CaseInsensitive))
                return false;
        } else if (t.kind == SqlLexer::TokenKind::Word &&
                   writers.contains(text.toString(), Qt::CaseInsensitive)) {
            return false;
        }
    }
    return !first;
}

bool isCopy(ExecStatusType st) {
    return st == PGRES_COPY_IN || st == PGRES_COPY_OUT || st == PGRES_COPY_BOTH;
}

std::vector<bool> binaryColumns(PGresult* res) {
    std::vector<bool> b(size_t(PQnfields(res)));
    for (int c = 0; c < PQnfields(res); ++c)
        b[size_t(c)] = PQftype(res, c) == 17;
    return b;
}

} // namespace

QList<ColumnInfo> columnsOf(PGresult* res) {
    QList<ColumnInfo> columns;
    for (int c = 0; c < PQnfields(res); ++c) {
        ColumnInfo col;
        col.name = QString::fromUtf8(PQfname(res, c));
        col.shape = pgFieldShape(PQftype(res, c), PQfmod(res, c));
        col.tableOid = PQftable(res, c);
        col.tableColumn = PQftablecol(res, c);
        columns.append(col);
    }
    return columns;
}

// A SELECT in single-row mode. Rows not yet read stay in the socket, so the
// memory grows only with what was fetched.
class PgCursor : public Cursor {
public:
    PgCursor(PgConnection& conn, PGresult* first, bool cancelInTransaction)
        : m_conn(conn), m_pending(first), m_cancelInTransaction(cancelInTransaction) {
        m_columns = columnsOf(first);
        m_binary = binaryColumns(first);
        if (PQresultStatus(first) == PGRES_TUPLES_OK)
            finish();
        m_conn.registerCursor(this);
    }

    ~PgCursor() override {
        m_conn.unregisterCursor(this);
        if (!m_end)
            discard();
        if (m_pending)
            PQclear(m_pending);
    }

    const QList<ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end && !m_pending; }

    int fetch(int maxRows, RowStore& into) override {
        int got = 0;
        while (maxRows < 0 || got < maxRows) {
            PGresult* res = m_pending ? m_pending : next();
            m_pending = nullptr;
            if (!res)
                break;
            const ExecStatusType st = PQresultStatus(res);
            if (st == PGRES_SINGLE_TUPLE) {
                storeRows(res, m_binary, into);
                ++got;
                PQclear(res);
            } else if (st == PGRES_TUPLES_OK) {
                storeRows(res, m_binary, into); // empty in single-row mode
                PQclear(res);
                finish();
            } else {
                const QString msg = errorText(PQresultErrorMessage(res));
                const int position = errorPosition(res);
                PQclear(res);
                finish();
                throw EngineError(msg, position);
            }
        }
        return got;
    }

private:
    PGresult* next() {
        if (m_end)
            return nullptr;
        return PQgetResult(m_conn.handle());
    }

    // Reads the results up to the end of the statement.
    void finish() {
        if (m_end)
            return;
        while (PGresult* r = PQgetResult(m_conn.handle()))
            PQclear(r);
        m_end = true;
        m_conn.cursorFinished();
        m_conn.endStatementQuietly();
    }

    // Drops the rows not read by cancelling the statement, so the server
    // stops at once. Inside a transaction the statement's savepoint takes
    // the cancel back and the transaction goes on; a statement that changes
    // data there is read to its end instead, so that all of it happens.
    void discard() {
        if (!m_conn.m_txBeforeStream || m_cancelInTransaction) {
            if (PGcancel* cancel = PQgetCancel(m_conn.handle())) {
                char err[256];
                PQcancel(cancel, err, sizeof err);
                PQfreeCancel(cancel);
            }
        }
        finish();
    }

    PgConnection& m_conn;
    PGresult* m_pending = nullptr;
    QList<ColumnInfo> m_columns;
    std::vector<bool> m_binary;
    bool m_cancelInTransaction; // a statement that only reads, under its savepoint
    bool m_end = false;
};

PgConnection::~PgConnection() { close(); }

DriverCapabilities PgConnection::open(const ConnectSettings& s) {
    close();
    QString database = s.key(QStringLiteral("DATABASE"));
    // The login fills SERVER NAME with the alias itself; only an alias without
    // a database takes it as the database name.
    if (database.isEmpty())
        database = s.serverName;
    const QString user = s.userName.isEmpty() ? s.key(QStringLiteral("USER")) : s.userName;
    const auto connectAs = [&](const QString& role) {
        const QList<QPair<QByteArray, QByteArray>> values = {
            {"host", s.key(QStringLiteral("HOST")).toUtf8()},
            {"port", s.key(QStringLiteral("PORT")).toUtf8()},
            {"dbname", database.toUtf8()},
            {"user", role.toUtf8()},
            {"password", s.password.toUtf8()},
            {"sslmode", s.key(QStringLiteral("SSLMODE")).toUtf8()},
            {"connect_timeout", "15"},
            {"client_encoding", "UTF8"},
            {"application_name", "Vantelo"},
        };
        std::vector<const char*> keys, vals;
        for (const auto& [k, v] : values) {
            if (v.isEmpty())
                continue;
            keys.push_back(k.constData());
            vals.push_back(v.constData());
        }
        keys.push_back(nullptr);
        vals.push_back(nullptr);
        return PQconnectdbParams(keys.data(), vals.data(), 0);
    };
    // The database tries the other spellings of a refused name.
    m_conn = connectAs(user);
    if (PQstatus(m_conn) != CONNECTION_OK) {
        const QString msg = withoutSecret(errorText(PQerrorMessage(m_conn)), s.password);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw EngineError(msg);
    }
    m_password = s.password;
    if (PGcancel* cancel = PQgetCancel(m_conn)) {
        std::lock_guard lock(m_cancelMutex);
        m_cancel.reset(cancel, PQfreeCancel);
    }
    // Server notices (a ROLLBACK outside a transaction, RAISE NOTICE) are not
    // errors; keep them off the terminal.
    PQsetNoticeProcessor(
        m_conn, [](void*, const char*) {}, nullptr);
    // Dates in ISO order and floats in their shortest exact form, whatever the
    // server's defaults.
    PQclear(check(PQexec(m_conn, "SET DateStyle = ISO, YMD; SET extra_float_digits = 1; "
                                 "SET IntervalStyle = postgres")));
    DriverCapabilities can;
    can.server = SqlDialect::PostgreSQL;
    can.placeholders = PlaceholderStyle::Numbered;
    can.cancel = true;
    can.describe = true;
    can.returning = true;
    can.detectsLoss = true;
    return can;
}

void PgConnection::close() {
    {
        std::lock_guard lock(m_cancelMutex);
        m_cancel.reset();
    }
    if (m_conn)
        PQfinish(m_conn);
    m_conn = nullptr;
    m_password.clear();
    m_streaming = false;
}

void PgConnection::cancel() {
    if (const auto request = cancelRequest())
        request();
}

// libpq's cancel opens a connection of its own to the server's host; the
// request keeps what it needs, so the connection may close meanwhile.
std::function<void()> PgConnection::cancelRequest() {
    std::lock_guard lock(m_cancelMutex);
    if (!m_cancel)
        return {};
    return [cancel = m_cancel] {
        char error[256] = {};
        PQcancel(cancel.get(), error, sizeof error);
    };
}

bool PgConnection::isOpen() const { return m_conn && PQstatus(m_conn) == CONNECTION_OK; }

bool PgConnection::lost() const { return m_conn && PQstatus(m_conn) != CONNECTION_OK; }

// Remembered after every command, as a connection that is gone no longer
// tells whether it had a transaction.
void PgConnection::noteTransactionStatus() {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) {
        const auto st = PQtransactionStatus(m_conn);
        m_lastTxOpen = st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    }
}

// The program has no data to give a COPY FROM STDIN nor a place for what a
// COPY TO STDOUT sends. Left open, the copy holds the connection: every
// later command, COMMIT included, would be refused. So the copy is ended on
// the server at once (an input copy fails there and its savepoint takes it
// back; an output copy is read to its end and dropped), and the user is told.
void PgConnection::endCopy(PGresult* res) {
    bool input = false;
    while (res) {
        const ExecStatusType st = PQresultStatus(res);
        PQclear(res);
        if (st == PGRES_COPY_OUT) {
            char* data = nullptr;
            int got = 0;
            while ((got = PQgetCopyData(m_conn, &data, 0)) > 0)
                PQfreemem(data);
            if (got == -2)
                break; // the connection failed; lost() tells
        } else if (st == PGRES_COPY_IN || st == PGRES_COPY_BOTH) {
            input = true;
            if (PQputCopyEnd(m_conn, "o Vantelo não envia dados a COPY FROM STDIN") != 1)
                break;
        }
        res = PQgetResult(m_conn);
    }
    noteTransactionStatus();
    if (PQstatus(m_conn) != CONNECTION_OK)
        throw EngineError(errorText(PQerrorMessage(m_conn)));
    throw EngineError(
        ClientCopy::refusal(input ? ClientCopy::Direction::In : ClientCopy::Direction::Out, true));
}

PGresult* PgConnection::check(PGresult* res) {
    noteTransactionStatus();
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY)
        return res;
    if (isCopy(st))
        endCopy(res);
    const QString msg =
        res ? errorText(PQresultErrorMessage(res)) : errorText(PQerrorMessage(m_conn));
    const int position = errorPosition(res);
    if (res)
        PQclear(res);
    throw EngineError(
        withoutSecret(msg.isEmpty() ? errorText(PQerrorMessage(m_conn)) : msg, m_password),
        position);
}

void PgConnection::startTransaction(TTransIsolation isolation) {
    // READ UNCOMMITTED is the lowest level the server accepts (it reads as
    // READ COMMITTED).
    static const char* levels[] = {"READ UNCOMMITTED", "READ COMMITTED", "REPEATABLE READ"};
    execute(QStringLiteral("BEGIN ISOLATION LEVEL %1").arg(QLatin1String(levels[isolation])));
}

void PgConnection::commit() {
    drainOthers();
    // A transaction in which a statement failed can only end: the server
    // answers COMMIT with ROLLBACK, and nothing of it is kept.
    const bool failed = PQtransactionStatus(m_conn) == PQTRANS_INERROR;
    PGresult* res = check(PQexec(m_conn, "COMMIT"));
    const bool rolledBack = failed || qstrcmp(PQcmdStatus(res), "ROLLBACK") == 0;
    PQclear(res);
    if (rolledBack)
        throw EngineError(QStringLiteral("O servidor desfez a transação (ROLLBACK) em vez de "
                                         "confirmá-la; nenhuma alteração dela foi gravada"));
}
void PgConnection::rollback() { execute(QStringLiteral("ROLLBACK")); }

bool PgConnection::inTransaction() const {
    if (!m_conn)
        return false;
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_INTRANS:
    case PQTRANS_INERROR: return true;
    case PQTRANS_ACTIVE: return m_txBeforeStream;
    default: return false;
    }
}

void PgConnection::cursorStarted() {
    m_txBeforeStream = PQtransactionStatus(m_conn) != PQTRANS_IDLE;
    m_streaming = true;
}

void PgConnection::cursorFinished() { m_streaming = false; }

bool PgConnection::beginStatement() {
    m_statementSavepoint = PQtransactionStatus(m_conn) == PQTRANS_INTRANS;
    if (m_statementSavepoint)
        PQclear(check(PQexec(m_conn, "SAVEPOINT vantelo_statement")));
    return m_statementSavepoint;
}

void PgConnection::endStatement() {
    if (!m_statementSavepoint)
        return;
    m_statementSavepoint = false;
    // A statement that ended the transaction itself (COMMIT, ROLLBACK) leaves
    // nothing to release.
    const char* sql = nullptr;
    switch (PQtransactionStatus(m_conn)) {
    case PQTRANS_INERROR: sql = "ROLLBACK TO SAVEPOINT vantelo_statement"; break;
    case PQTRANS_INTRANS: sql = "RELEASE SAVEPOINT vantelo_statement"; break;
    default: return;
    }
    PQclear(check(PQexec(m_conn, sql)));
    noteTransactionStatus();
}

// Where the statement's own error (or a destructor) is what matters, a
// failure to settle the savepoint is not reported; the next command meets it.
void PgConnection::endStatementQuietly() noexcept {
    try {
        endStatement();
    } catch (...) {
    }
}

std::unique_ptr<Cursor> PgConnection::openCursor(const QString& sql) {
    drainOthers();
    const QByteArray text = sql.toUtf8();
    beginStatement();
    cursorStarted();
    if (!PQsendQueryParams(m_conn, text.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0)) {
        m_streaming = false;
        const QString msg = errorText(PQerrorMessage(m_conn));
        endStatementQuietly();
        throw EngineError(msg);
    }
    PQsetSingleRowMode(m_conn);
    PGresult* first = PQgetResult(m_conn);
    const ExecStatusType st = first ? PQresultStatus(first) : PGRES_FATAL_ERROR;
    if (isCopy(st)) {
        m_streaming = false;
        try {
            endCopy(first);
        } catch (...) {
            endStatementQuietly();
            throw;
        }
    }
    if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
        const QString msg =
            first ? errorText(PQresultErrorMessage(first)) : errorText(PQerrorMessage(m_conn));
        const int position = errorPosition(first);
        if (first)
            PQclear(first);
        while (PGresult* r = PQgetResult(m_conn))
            PQclear(r);
        m_streaming = false;
        endStatementQuietly();
        if (st == PGRES_COMMAND_OK)
            throw EngineError(QStringLiteral("The statement returned no result set."));
        throw EngineError(msg, position);
    }
    // The text is read only where a transaction makes it matter.
    return std::make_unique<PgCursor>(*this, first, m_statementSavepoint && onlyReads(sql));
}

// The unnamed prepared statement, described: its columns with their tables,
// and nothing run. Inside a transaction a failure stays in a savepoint.
std::optional<QList<ColumnInfo>> PgConnection::describeColumns(const QString& sql) {
    drainOthers();
    beginStatement();
    QList<ColumnInfo> columns;
    try {
        PQclear(check(PQprepare(m_conn, "", sql.toUtf8().constData(), 0, nullptr)));
        PGresult* res = check(PQdescribePrepared(m_conn, ""));
        columns = columnsOf(res);
        PQclear(res);
    } catch (...) {
        endStatementQuietly();
        throw;
    }
    endStatement();
    return columns;
}

// The describe of the unnamed statement; a text the server cannot prepare
// (several statements, a syntax error) is left to the run, which reports it.
std::optional<bool> PgConnection::returnsRows(const QString& sql) {
    try {
        return !describeColumns(sql)->isEmpty();
    } catch (const StatementCancelled&) {
        throw;
    } catch (const EngineError&) {
        if (lost())
            throw;
        return {};
    }
}

qint64 PgConnection::execute(const QString& sql) {
    drainOthers();
    PGresult* res = check(PQexec(m_conn, sql.toUtf8().constData()));
    const char* tuples = PQcmdTuples(res);
    const qint64 n = *tuples ? QByteArray(tuples).toLongLong() : -1;
    PQclear(res);
    return n;
}

qint64 PgConnection::executeStatement(const QString& sql) {
    drainOthers();
    beginStatement();
    qint64 n = 0;
    try {
        n = execute(sql);
    } catch (...) {
        endStatementQuietly();
        throw;
    }
    endStatement();
    return n;
}

qint64 PgConnection::executeParams(const QString& sql, const QList<Param>& params,
                                   RowStore* returned) {
    drainOthers();
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    QList<QByteArray> hold;
    for (const Param& p : params) {
        if (!p.value) {
            values.push_back(nullptr);
            lengths.push_back(0);
            formats.push_back(0);
            continue;
        }
        hold.append(*p.value);
        values.push_back(hold.last().constData());
        lengths.push_back(int(hold.last().size()));
        formats.push_back(isBinaryType(p.type) ? 1 : 0);
    }
    PGresult* res = check(PQexecParams(m_conn, sql.toUtf8().constData(), int(params.size()),
                                       nullptr, values.data(), lengths.data(), formats.data(), 0));
    const char* tuples = PQcmdTuples(res);
    const qint64 n = *tuples ? QByteArray(tuples).toLongLong() : -1;
    if (returned && PQresultStatus(res) == PGRES_TUPLES_OK)
        storeRows(res, binaryColumns(res), *returned);
    PQclear(res);
    return n;
}

QList<QStringList> PgConnection::queryRows(const QString& sql, const QStringList& params) {
    drainOthers();
    std::vector<QByteArray> hold;
    for (const QString& p : params)
        hold.push_back(p.toUtf8());
    std::vector<const char*> values;
    for (const auto& h : hold)
        values.push_back(h.constData());
    PGresult* res = check(PQexecParams(m_conn, sql.toUtf8().constData(), int(values.size()),
                                       nullptr, values.data(), nullptr, nullptr, 0));
    QList<QStringList> out;
    for (int r = 0; r < PQntuples(res); ++r) {
        QStringList row;
        for (int c = 0; c < PQnfields(res); ++c)
            row.append(QString::fromUtf8(PQgetvalue(res, r, c)));
        out.append(row);
    }
    PQclear(res);
    return out;
}

TableMeta PgConnection::describeTable(const QString& tableText, unsigned oid) {
    TableMeta meta;
    if (oid == 0) {
        const auto r = queryRows(QStringLiteral("SELECT to_regclass($1)::oid"), {tableText});
        oid = r.isEmpty() ? 0 : r[0][0].toUInt();
    }
    if (oid == 0)
        return meta;
    const QString o = QString::number(oid);
    const auto cls = queryRows(
        QStringLiteral("SELECT relkind, oid::regclass::text FROM pg_class WHERE oid = $1"), {o});
    if (cls.isEmpty())
        return meta;
    meta.exists = true;
    meta.oid = oid;
    meta.isBaseTable = cls[0][0] == u"r" || cls[0][0] == u"p";
    meta.qualifiedName = cls[0][1];
    for (const auto& row : queryRows(QStringLiteral("SELECT attname, attnum FROM pg_attribute "
                                                    "WHERE attrelid = $1 AND attnum > 0 AND NOT "
                                                    "attisdropped ORDER BY attnum"),
                                     {o})) {
        meta.columns.append(row[0]);
        meta.columnNumbers.append(row[1].toInt());
    }
    for (const auto& row :
         queryRows(QStringLiteral("SELECT a.attname FROM pg_index i JOIN pg_attribute a ON "
                                  "a.attrelid = i.indrelid AND a.attnum = ANY(i.indkey) WHERE "
                                  "i.indrelid = $1 AND i.indisprimary ORDER BY "
                                  "array_position(i.indkey::int2[], a.attnum)"),
                   {o}))
        meta.primaryKey.append(row[0]);
    return meta;
}
