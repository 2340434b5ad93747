/*
 * Builds the login handed to a connection, either for an alias alone or for a server under it,
 * renders it as the connection's parameter lines, and lists the user-name spellings a connection
 * tries in turn.
 */
#include "engine/loginparams.h"

#include "platform/textcase.h"

LoginParams LoginParams::forAlias(const QString& alias, const QString& user,
                                  const QString& password) {
    return {alias, QString(), user, password, Kind::Alias, QString()};
}

LoginParams LoginParams::forServer(const QString& alias, const QString& server, const QString& user,
                                   const QString& password) {
    return {alias, server, user, password, Kind::Server, QString()};
}

QStringList LoginParams::lines() const {
    QStringList out;
    if (kind == Kind::Server)
        out << QStringLiteral("SERVER NAME=") + server;
    out << QStringLiteral("USER NAME=") + user << QStringLiteral("PASSWORD=") + password;
    return out;
}

QStringList LoginParams::userCandidates() const {
    // Spellings come from the typed name when one was recorded. If the stored user is not among
    // them, it is inserted second, right after the name as typed.
    QStringList names = userCandidates(typedUser.isEmpty() ? user : typedUser);
    if (!names.contains(user))
        names.insert(1, user);
    return names;
}

QStringList LoginParams::userCandidates(const QString& typed) {
    QStringList names;
    // A spelling already in the list is skipped, so a name already in one case yields fewer than
    // four candidates.
    for (const QString& name :
         {typed, TextCase::localeUpper(typed), TextCase::asciiLower(typed), typed.toLower()})
        if (!names.contains(name))
            names << name;
    return names;
}
