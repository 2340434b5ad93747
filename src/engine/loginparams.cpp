#include "engine/loginparams.h"

LoginParams LoginParams::forAlias(const QString& alias, const QString& user,
                                  const QString& password) {
    return {alias, QString(), user, password, Kind::Alias};
}

LoginParams LoginParams::forServer(const QString& alias, const QString& server, const QString& user,
                                   const QString& password) {
    return {alias, server, user, password, Kind::Server};
}

QStringList LoginParams::lines() const {
    QStringList out;
    if (kind == Kind::Server)
        out << QStringLiteral("SERVER NAME=") + server;
    out << QStringLiteral("USER NAME=") + user << QStringLiteral("PASSWORD=") + password;
    return out;
}
