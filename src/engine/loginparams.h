#pragma once

#include <QString>
#include <QStringList>

// What a login hands a connection: the alias, the server under it, the user
// and the password. The password lives in memory only: no file, log or
// history entry is made from it.
struct LoginParams {
    // Whether the login names a server under the alias (a TNS name, a
    // database) or the alias alone, whose keys say where the database is.
    enum class Kind { Alias, Server };

    QString alias;
    QString server; // with Kind::Server only
    QString user;
    QString password;
    Kind kind = Kind::Alias;

    // A login naming the alias alone, or a server under it.
    static LoginParams forAlias(const QString& alias, const QString& user, const QString& password);
    static LoginParams forServer(const QString& alias, const QString& server, const QString& user,
                                 const QString& password);

    // The server the drivers get: none unless the login names one.
    QString serverName() const { return kind == Kind::Server ? server : QString(); }
    // The connection's parameter lines: "SERVER NAME=" (a server login
    // only, even an empty one), "USER NAME=", "PASSWORD=".
    QStringList lines() const;
};
