#include "engine/qtsqldriver.h"

#include "engine/engineerror.h"
#include "engine/valuetext.h"

#include <QAtomicInt>
#include <QDate>
#include <QDateTime>
#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QSqlIndex>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QTime>

#include <cstdint>
#include <vector>

namespace {

QAtomicInt connectionCounter;

QString errorMessage(const QSqlError& e) {
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    return text;
}

// sqlite3_column_decltype from the SQLite library Qt's plugin uses; the
// declared type ("numeric(10,2)") is not exposed by Qt.
using DeclType = const char* (*)(void*, int);
DeclType sqliteDeclType() {
    static DeclType fn = [] {
        QLibrary lib(QStringLiteral("sqlite3"), 0);
        return reinterpret_cast<DeclType>(lib.resolve("sqlite3_column_decltype"));
    }();
    return fn;
}

// Braces only where the value needs them: some drivers (psqlODBC) keep the
// braces of a plain value as part of it.
// SQL_DESC_TYPE_NAME of an ODBC column: SQLite's ODBC driver gives the
// declared type there ("numeric(10,2)") while its type code says double.
using ColAttribute = short (*)(void*, unsigned short, unsigned short, void*, short, short*,
                               std::int64_t*);
QString odbcTypeName(void* stmt, int column) {
    static ColAttribute fn = [] {
        QLibrary lib(QStringLiteral("odbc"), 2);
        return reinterpret_cast<ColAttribute>(lib.resolve("SQLColAttribute"));
    }();
    if (!fn || !stmt)
        return {};
    char buf[128] = {};
    short len = 0;
    std::int64_t num = 0;
    const short rc =
        fn(stmt, static_cast<unsigned short>(column + 1), 14, buf, sizeof buf, &len, &num);
    return rc == 0 || rc == 1 ? QString::fromUtf8(buf) : QString();
}

// An ODBC column by its type name when the type table knows the name (the
// type code of SQLite's ODBC driver says double for numeric and varchar for
// char), with the length and scale the driver reports.
std::optional<FieldShape> odbcShape(const QString& typeName, const QSqlField& f) {
    QString decl = typeName;
    const QString base = typeName.toLower();
    if (!decl.contains(QLatin1Char('(')) && f.length() > 0) {
        if (base == u"numeric" || base == u"decimal" || base == u"number")
            decl += QStringLiteral("(%1,%2)").arg(f.length()).arg(qMax(f.precision(), 0));
        else if (base.contains(QLatin1String("char")))
            decl += QStringLiteral("(%1)").arg(f.length());
    }
    if (base.contains(QLatin1String("char")) && f.length() >= 65535)
        return FieldShape{ftMemo, 0};
    return knownDeclaredShape(decl);
}

QString braced(const QString& v) {
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]]|^\\s|\\s$"));
    if (!v.contains(special))
        return v;
    QString e = v;
    e.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + e + QLatin1Char('}');
}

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
    case QMetaType::Bool: return v.toBool() ? "t" : "f";
    default: break;
    }
    if (type == ftBoolean && !sqlite)
        return parseBoolean(v.toString()) ? "t" : "f";
    return v.toString().toUtf8();
}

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
        void* stmt = nullptr;
        const QVariant h = m_query.result()->handle();
        if (h.isValid() &&
            (QByteArray(h.typeName()) == "sqlite3_stmt*" || QByteArray(h.typeName()) == "void*"))
            stmt = *static_cast<void* const*>(h.constData());

        for (int i = 0; i < rec.count(); ++i) {
            const QSqlField f = rec.field(i);
            ColumnInfo c;
            c.name = f.name();
            const char* declared = stmt && decl ? decl(stmt, i) : nullptr;
            const QString odbcName = sqlite ? QString() : odbcTypeName(stmt, i);
            const auto byName = odbcName.isEmpty() ? std::nullopt : odbcShape(odbcName, f);
            if (byName)
                c.shape = *byName;
            else if (declared)
                c.shape = declaredFieldShape(QString::fromUtf8(declared));
            else if (!sqlite && f.typeID() != 0)
                c.shape = odbcFieldShape(f.typeID(), f.length(), f.precision());
            else
                c.shape = shapeFromMetaType(f);
            m_columns.append(c);
        }
        m_conn.registerCursor(this);
    }
    ~QtSqlCursor() override { m_conn.unregisterCursor(this); }

    const QList<ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_end; }

    int fetch(int maxRows, RowStore& into) override {
        const int n = int(m_columns.size());
        std::vector<QByteArray> hold(static_cast<size_t>(n));
        std::vector<CellRef> cells(static_cast<size_t>(n));
        int got = 0;
        while (!m_end && (maxRows < 0 || got < maxRows)) {
            if (!m_query.next()) {
                m_end = true;
                if (m_query.lastError().isValid())
                    throw EngineError(errorMessage(m_query.lastError()));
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

QString QtSqlConnection::odbcConnectionString(const ConnectSettings& s, bool oracle) {
    QString text;
    if (!s.key(QStringLiteral("CONNECT STRING")).isEmpty())
        text = s.key(QStringLiteral("CONNECT STRING"));
    else if (!s.key(QStringLiteral("DSN")).isEmpty())
        text = QStringLiteral("DSN=") + braced(s.key(QStringLiteral("DSN")));
    else
        text = QStringLiteral("DRIVER=") + braced(s.key(QStringLiteral("ODBC DRIVER")));
    if (oracle) {
        const QString server =
            s.serverName.isEmpty() ? s.key(QStringLiteral("SERVER")) : s.serverName;
        QString key = s.key(QStringLiteral("ODBC SERVER KEY"));
        if (key.isEmpty())
            key = QStringLiteral("DBQ");
        if (!server.isEmpty())
            text += QLatin1Char(';') + key + QLatin1Char('=') + braced(server);
    }
    // SQLite's ODBC driver reports INTEGER columns as 32-bit unless asked,
    // and 64-bit values would come back cut; an alias may still say otherwise.
    if (s.key(QStringLiteral("ODBC DRIVER"))
            .contains(QLatin1String("SQLite"), Qt::CaseInsensitive) &&
        !s.key(QStringLiteral("ODBC OPTIONS"))
             .contains(QLatin1String("BigInt"), Qt::CaseInsensitive))
        text += QStringLiteral(";BigInt=1");
    const QString options = s.key(QStringLiteral("ODBC OPTIONS"));
    if (!options.isEmpty())
        text += QLatin1Char(';') + options;
    // psqlODBC's communication log, which a DSN or the driver's registration
    // may switch on, writes every statement, and after a failed connect the
    // password, into a file under /tmp. Whatever driver the DSN or the
    // connection string names, the log is off unless the alias asks for it;
    // other drivers ignore keys they do not know.
    static const QRegularExpression logKey(QStringLiteral("(^|;)\\s*(CommLog|Debug)\\s*="),
                                           QRegularExpression::CaseInsensitiveOption);
    if (!text.contains(logKey))
        text += QStringLiteral(";CommLog=0;Debug=0");
    if (!s.userName.isEmpty())
        text += QStringLiteral(";UID=") + braced(s.userName);
    if (!s.password.isEmpty())
        text += QStringLiteral(";PWD=") + braced(s.password);
    return text;
}

QString QtSqlConnection::qodbcDatabaseName(const QString& connectionString) {
    // Qt's ODBC driver passes a text naming DRIVER= or SERVER= on as it is
    // and puts "DSN=" before any other; a text that starts with its own DSN=
    // would then name a source called "DSN=...".
    const auto has = [&](const char* key) {
        return connectionString.contains(QLatin1String(key), Qt::CaseInsensitive);
    };
    if (has("DRIVER=") || has("SERVER=") || has(".dsn") ||
        !connectionString.startsWith(QLatin1String("DSN="), Qt::CaseInsensitive))
        return connectionString;
    return connectionString.mid(4);
}

void QtSqlConnection::open(const ConnectSettings& s) {
    close();
    const QString driver = s.driverName.toUpper();
    m_sqlite = driver == u"SQLITE";
    m_oracle = driver == u"ORACLE";
    QString qtDriver = QStringLiteral("QODBC");
    if (m_sqlite)
        qtDriver = QStringLiteral("QSQLITE");
    else if (m_oracle && QSqlDatabase::isDriverAvailable(QStringLiteral("QOCI")))
        qtDriver = QStringLiteral("QOCI");
    if (!QSqlDatabase::isDriverAvailable(qtDriver))
        throw EngineError(QStringLiteral("The database driver %1 is not installed.").arg(qtDriver));
    if (qtDriver == u"QODBC" && s.key(QStringLiteral("CONNECT STRING")).isEmpty() &&
        s.key(QStringLiteral("DSN")).isEmpty() && s.key(QStringLiteral("ODBC DRIVER")).isEmpty())
        throw EngineError(QStringLiteral("Alias %1 names no ODBC driver, DSN or connection string.")
                              .arg(s.aliasName));

    m_name = QStringLiteral("vantelo-%1").arg(connectionCounter.fetchAndAddRelaxed(1));
    QSqlDatabase db = QSqlDatabase::addDatabase(qtDriver, m_name);
    db.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (m_sqlite) {
        const QString path = s.key(QStringLiteral("PATH"));
        if (path.isEmpty() || !QFileInfo::exists(path)) {
            close();
            throw EngineError(QStringLiteral("Database file not found: %1").arg(path));
        }
        db.setDatabaseName(path);
    } else if (qtDriver == u"QOCI") {
        db.setDatabaseName(s.serverName.isEmpty() ? s.key(QStringLiteral("SERVER")) : s.serverName);
        db.setUserName(s.userName);
        db.setPassword(s.password);
    } else {
        db.setDatabaseName(qodbcDatabaseName(odbcConnectionString(s, m_oracle)));
    }
    m_password = s.password;
    if (!db.open()) {
        const QSqlError err = db.lastError();
        db = QSqlDatabase();
        const QString pw = m_password;
        close();
        throw EngineError(withoutSecret(errorMessage(err), pw));
    }
    if (m_sqlite)
        execute(QStringLiteral("PRAGMA foreign_keys = ON"));
}

void QtSqlConnection::close() {
    if (!m_name.isEmpty()) {
        {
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

void QtSqlConnection::startTransaction(TTransIsolation) {
    // Each server's default level is its lowest one that Qt can ask for.
    drainOthers();
    QSqlDatabase db = database();
    if (!db.transaction())
        fail(db.lastError());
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
    q.setForwardOnly(true);
    if (!q.exec(sql))
        fail(q.lastError());
    if (!q.isSelect())
        throw EngineError(QStringLiteral("The statement returned no result set."));
    return std::make_unique<QtSqlCursor>(*this, std::move(q), m_sqlite);
}

qint64 QtSqlConnection::execute(const QString& sql) {
    drainOthers();
    QSqlQuery q(database());
    if (!q.exec(sql))
        fail(q.lastError());
    return q.numRowsAffected();
}

qint64 QtSqlConnection::executeParams(const QString& sql, const QList<Param>& params, RowStore*) {
    drainOthers();
    QSqlQuery q(database());
    if (!q.prepare(sql))
        fail(q.lastError());
    for (const Param& p : params)
        q.addBindValue(bindValue(p, m_sqlite));
    if (!q.exec())
        fail(q.lastError());
    return q.numRowsAffected();
}

QString QtSqlConnection::placeholder(int) const { return QStringLiteral("?"); }

QString QtSqlConnection::quoteIdentifier(const QString& name) const {
    QString q = name;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

TableMeta QtSqlConnection::describeTable(const QString& tableText, unsigned) {
    drainOthers();
    TableMeta meta;
    QSqlDatabase db = database();
    QString name = tableText;
    name.remove(QLatin1Char('"'));
    const QSqlRecord rec = db.record(name);
    if (rec.isEmpty())
        return meta;
    meta.exists = true;
    meta.qualifiedName = tableText;
    for (int i = 0; i < rec.count(); ++i)
        meta.columns.append(rec.fieldName(i));
    const QString bare = name.section(QLatin1Char('.'), -1);
    meta.isBaseTable = true;
    for (const QString& view : db.tables(QSql::Views))
        if (view.section(QLatin1Char('.'), -1).compare(bare, Qt::CaseInsensitive) == 0)
            meta.isBaseTable = false;
    const QSqlIndex pk = db.primaryIndex(name);
    for (int i = 0; i < pk.count(); ++i)
        meta.primaryKey.append(pk.fieldName(i));
    return meta;
}
