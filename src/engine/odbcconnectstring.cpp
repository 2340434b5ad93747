#include "engine/odbcconnectstring.h"

#include "engine/engineerror.h"
#include "engine/odbcapi.h"

#include <QFileInfo>
#include <QRegularExpression>

// A connection string's key=value pairs; braced values lose their braces.
OdbcConnectString::Pairs OdbcConnectString::parsePairs(const QString& text) {
    QList<QPair<QString, QString>> out;
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype eq = text.indexOf(QLatin1Char('='), i);
        if (eq < 0)
            break;
        const QString key = text.mid(i, eq - i).trimmed();
        i = eq + 1;
        while (i < n && text[i] == u' ')
            ++i;
        QString value;
        if (i < n && text[i] == u'{') {
            ++i;
            while (i < n) {
                if (text[i] == u'}') {
                    if (i + 1 < n && text[i + 1] == u'}') {
                        value += u'}';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                value += text[i++];
            }
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            i = semi < 0 ? n : semi + 1;
        } else {
            const qsizetype semi = text.indexOf(QLatin1Char(';'), i);
            value = text.mid(i, (semi < 0 ? n : semi) - i).trimmed();
            i = semi < 0 ? n : semi + 1;
        }
        if (!key.isEmpty())
            out.append({key, value});
    }
    return out;
}

QString OdbcConnectString::pairValue(const Pairs& pairs, const char* key) {
    for (const auto& [k, v] : pairs)
        if (k.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool OdbcConnectString::hasKey(const Pairs& pairs, const char* key) {
    for (const auto& p : pairs)
        if (p.first.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A value of a data source as odbc.ini (the file ODBCINI names, or the
// user's and the system's) holds it.
QString OdbcConnectString::dsnValue(const QString& dsn, const char* key) {
    char buffer[1024] = {};
    const QByteArray section = dsn.toLocal8Bit();
    SQLGetPrivateProfileString(section.constData(), key, "", buffer, int(sizeof buffer),
                               "odbc.ini");
    return QString::fromLocal8Bit(buffer);
}

// The driver a connection string names, directly or through its DSN.
QString OdbcConnectString::driverOf(const Pairs& pairs) {
    const QString driver = pairValue(pairs, "DRIVER");
    if (!driver.isEmpty())
        return driver;
    const QString dsn = pairValue(pairs, "DSN");
    return dsn.isEmpty() ? QString() : dsnValue(dsn, "Driver");
}

bool OdbcConnectString::isSqliteDriver(const QString& driver) {
    return driver.contains(QLatin1String("sqlite"), Qt::CaseInsensitive);
}

bool OdbcConnectString::isPsqlOdbc(const QString& driver) {
    return driver.contains(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("psqlodbc"), Qt::CaseInsensitive);
}

// SQLite's ODBC driver creates a missing database file; an alias pointing at
// a mistyped name must fail instead.
void OdbcConnectString::requireSqliteFile(const Pairs& pairs) {
    QString file = pairValue(pairs, "Database");
    if (file.isEmpty() && !pairValue(pairs, "DSN").isEmpty())
        file = dsnValue(pairValue(pairs, "DSN"), "Database");
    if (file == u":memory:")
        return;
    if (file.isEmpty() || !QFileInfo::exists(file))
        throw EngineError(
            QStringLiteral("Arquivo de banco de dados não encontrado: %1")
                .arg(file.isEmpty() ? QStringLiteral("(nenhum arquivo indicado)") : file));
}

QString OdbcConnectString::braced(const QString& v) {
    static const QRegularExpression special(QStringLiteral("[;{}=\\[\\]]|^\\s|\\s$"));
    if (!v.contains(special))
        return v;
    QString e = v;
    e.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + e + QLatin1Char('}');
}

QString OdbcConnectString::build(const ConnectSettings& s, bool oracle) {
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
    const QString options = s.key(QStringLiteral("ODBC OPTIONS"));
    if (!options.isEmpty())
        text += QLatin1Char(';') + options;
    const auto pairs = parsePairs(text);
    // SQLite's ODBC driver reports INTEGER columns as 32-bit unless asked,
    // and creates a missing database file unless told not to.
    if (isSqliteDriver(driverOf(pairs))) {
        if (!hasKey(pairs, "BigInt"))
            text += QStringLiteral(";BigInt=1");
        if (!hasKey(pairs, "NoCreat"))
            text += QStringLiteral(";NoCreat=1");
    }
    // psqlODBC reads a whole result into its memory before the first row
    // unless it fetches through a server cursor, block by block.
    if (isPsqlOdbc(driverOf(pairs)) && !hasKey(pairs, "UseDeclareFetch")) {
        text += QStringLiteral(";UseDeclareFetch=1");
        if (!hasKey(pairs, "Fetch"))
            text += QStringLiteral(";Fetch=2000");
    }
    // psqlODBC's communication log, which a DSN or the driver's registration
    // may switch on, writes every statement, and after a failed connect the
    // password, into a file under /tmp; it is off unless the alias asks for
    // it. Other drivers ignore keys they do not know.
    if (!hasKey(pairs, "CommLog") && !hasKey(pairs, "Debug"))
        text += QStringLiteral(";CommLog=0;Debug=0");
    if (!s.userName.isEmpty())
        text += QStringLiteral(";UID=") + braced(s.userName);
    if (!s.password.isEmpty())
        text += QStringLiteral(";PWD=") + braced(s.password);
    return text;
}
