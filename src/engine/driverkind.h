#pragma once

#include "engine/driver.h"

#include <QLatin1StringView>
#include <QString>
#include <memory>
#include <optional>
#include <span>

// One driver an alias may name: how the alias file writes it, how its
// connection is made, and how its server's catalogue is read.
struct DriverKindInfo {
    DriverKind kind;
    QLatin1StringView name;
    std::unique_ptr<DriverConnection> (*make)();
    // Every table's and view's columns as (schema, table, column), in column
    // order, for a connection without catalogue functions.
    QLatin1StringView catalogueQuery;
};

std::span<const DriverKindInfo> driverKinds();
const DriverKindInfo& driverKindInfo(DriverKind kind);
// The kind an alias's DRIVER value names, written as the alias file has it.
std::optional<DriverKind> driverKindNamed(const QString& name);
