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
    // The user name as typed, before an upper-case field changed it; empty
    // when the user is the name as typed (a command line, a setting).
    QString typedUser;

    // A login naming the alias alone, or a server under it.
    static LoginParams forAlias(const QString& alias, const QString& user, const QString& password);
    static LoginParams forServer(const QString& alias, const QString& server, const QString& user,
                                 const QString& password);

    // The server the drivers get: none unless the login names one.
    QString serverName() const { return kind == Kind::Server ? server : QString(); }
    // The connection's parameter lines: "SERVER NAME=" (a server login
    // only, even an empty one), "USER NAME=", "PASSWORD=".
    QStringList lines() const;

    // The role names a connection tries, in order, for the name the user
    // typed: as typed, in upper case (as the login shows it), and as the
    // server folds an unquoted name (ASCII letters to lower case), then all
    // in lower case. The next is tried only when the server refused the one
    // before by name.
    QStringList userCandidates() const;
    static QStringList userCandidates(const QString& typed);
};
