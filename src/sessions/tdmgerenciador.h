#pragma once

#include <QObject>
#include <QString>

class Database;
class Query;

// The session manager's data module: its own connection, independent of the
// main one, and the queries of the session window. Created at start-up;
// nothing in it connects until a manager login.
class TDMGerenciador : public QObject {
    Q_OBJECT
public:
    explicit TDMGerenciador(QObject* parent = nullptr);

    // The session list: every session with a user name except NDKILL's,
    // ordered by user name.
    static QString sessionListSql();
    // The NDKILL check against the application's user table.
    static QString ndkillCheckSql();
    // ALTER SYSTEM KILL SESSION 'sid,serial'. Both values come from the
    // server, so each must be a plain unsigned integer before it goes into
    // the statement; anything else raises AppError.
    static QString killSessionSql(const QString& sid, const QString& serial);

    Database* DBGerenciador;
    Query* qrProcesso;
    Query* qrusuario;
    Query* qrGerenciador;
};
