/*
 * Builds the session manager's own database connection and its three queries, all bound to the
 * same database name. The session list and the NDKILL check are fixed statements. The kill query's
 * statement is replaced before each run with killSessionSql, which accepts only digit strings for
 * both parts of the session key.
 */
#include "sessions/tdmgerenciador.h"

#include "engine/database.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/settings.h"

#include <QRegularExpression>

namespace {

// The connection and every query use this name, which ties the queries to the connection.
const QString kDatabaseName = QStringLiteral("ZELMAR");

// Oracle's dictionary names are upper case, so the quoted "SERIAL#" names the
// same column there; quoting keeps the '#' out of the lexers of servers that
// read it as an operator.
const char* const kSessionList[] = {"SELECT ",
                                    "     SID, OSUSER, \"SERIAL#\", USERNAME ,PROGRAM,STATUS",
                                    "FROM V$SESSION",
                                    "WHERE",
                                    "      USERNAME IS NOT NULL",
                                    "      AND USERNAME <> 'NDKILL'",
                                    "    --AND STATUS = 'ACTIVE'",
                                    "      ORDER BY USERNAME"};

// Queries are children of the data module, so they live and die with it.
Query* boundQuery(QObject* parent, const char* name, Database* db, const QString& sql) {
    auto* q = new Query(parent);
    q->setObjectName(QLatin1String(name));
    q->setDatabaseName(kDatabaseName);
    q->setDatabase(db);
    q->setSQL(sql);
    return q;
}

// Digits only: no sign, blank, decimal point or quote can reach the statement.
bool isSessionNumber(const QString& text) {
    // The anchored pattern must match the whole text: one to 18 digits. "123" passes; "", "-1", "1
    // 2" and "1.0" raise.
    static const QRegularExpression digits(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{1,18}")));
    return digits.match(text).hasMatch();
}

} // namespace

TDMGerenciador::TDMGerenciador(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("DMGerenciador"));
    DBGerenciador = new Database(this);
    DBGerenciador->setObjectName(QStringLiteral("DBGerenciador"));
    DBGerenciador->setDatabaseName(kDatabaseName);
    DBGerenciador->setLoginPrompt(false);
    // Declared only: every login replaces it before it connects.
    DBGerenciador->setLogin(LoginParams::forAlias(
        QStringLiteral("ZELMAR"), QStringLiteral("NDKILL"), Settings::managerPassword.value()));

    qrProcesso = boundQuery(this, "qrProcesso", DBGerenciador, sessionListSql());
    qrusuario = boundQuery(this, "qrusuario", DBGerenciador, ndkillCheckSql());
    // This placeholder statement is never run as it stands: the window sets the real kill
    // statement before each ExecSQL.
    qrGerenciador = boundQuery(this, "qrGerenciador", DBGerenciador,
                               QStringLiteral("ALTER SYSTEM KILL SESSION"));
}

QString TDMGerenciador::sessionListSql() {
    QStringList lines;
    for (const char* line : kSessionList)
        lines << QLatin1String(line);
    // Lines are joined with CR LF. The commented-out STATUS condition stays in the text as an SQL
    // comment.
    return lines.join(QLatin1String("\r\n"));
}

QString TDMGerenciador::ndkillCheckSql() {
    return QStringLiteral("select * from zm_usu where apeusu='NDKILL'");
}

QString TDMGerenciador::killSessionSql(const QString& sid, const QString& serial) {
    // Both parts are checked before any text is put together. The message quotes the values as
    // received.
    if (!isSessionNumber(sid) || !isSessionNumber(serial))
        throw AppError(QStringLiteral("SID e SERIAL# da sessão não são números inteiros: '%1,%2'")
                           .arg(sid, serial));
    // For example, sid "12" and serial "345" give ALTER SYSTEM KILL SESSION '12,345'.
    return QStringLiteral("ALTER SYSTEM KILL SESSION '%1,%2'").arg(sid, serial);
}
