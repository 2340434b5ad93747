/*
 * Holds the engine's alias store and answers lookups of aliases and their drivers by name. The
 * default session is built from the store at its default path on the first defaultSession call and
 * kept in a function-local static until resetDefault drops it, after which the next call reads the
 * store again.
 */
#include "engine/session.h"

#include "engine/driverkind.h"
#include "engine/engineerror.h"

#include <memory>

namespace {
std::unique_ptr<Session>& defaultInstance() {
    static std::unique_ptr<Session> s;
    return s;
}
} // namespace

Session& Session::defaultSession() {
    auto& s = defaultInstance();
    if (!s)
        s = std::make_unique<Session>(AliasStore::load(AliasStore::defaultPath()));
    return *s;
}

void Session::resetDefault() { defaultInstance().reset(); }

QStringList Session::GetAliasNames() const {
    QStringList names;
    for (const Alias& a : m_store.aliases())
        names.append(a.name);
    return names;
}

const Alias& Session::alias(const QString& aliasName) const {
    const Alias* a = m_store.find(aliasName);
    if (!a)
        throw EngineError(aliasName.trimmed().isEmpty()
                              ? QStringLiteral("Nenhum alias foi informado.")
                              : QStringLiteral("O alias %1 não está configurado.").arg(aliasName));
    return *a;
}

QString Session::GetAliasDriverName(const QString& aliasName) const {
    return alias(aliasName).driverName();
}

std::optional<DriverKind> Session::aliasDriverKind(const QString& aliasName) const {
    return driverKindNamed(GetAliasDriverName(aliasName));
}
