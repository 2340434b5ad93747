#pragma once

#include "engine/aliasstore.h"
#include "engine/driver.h"

#include <QStringList>
#include <optional>

// The engine's session: the alias store, read once.
class Session {
public:
    explicit Session(AliasStore store) : m_store(std::move(store)) {}

    // The default session, reading AliasStore::defaultPath() on first use.
    static Session& defaultSession();
    // Drops the default session so the next use reads the store again (tests).
    static void resetDefault();

    QStringList GetAliasNames() const;
    // Raises EngineError naming the alias when it does not exist.
    QString GetAliasDriverName(const QString& aliasName) const;
    // The driver the alias names; nothing for a DRIVER no driver answers to.
    std::optional<DriverKind> aliasDriverKind(const QString& aliasName) const;
    const Alias& alias(const QString& aliasName) const;
    bool hasAlias(const QString& aliasName) const { return m_store.find(aliasName) != nullptr; }

private:
    AliasStore m_store;
};
