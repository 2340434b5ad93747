#pragma once

#include "engine/driver.h"

#include <QString>

// A name as the server reads it back unchanged (the SQL reader's rules).
QString browserQuotedName(const QString& name, SqlDialect server);
// schema.name, without the schema where the server has none to name.
QString browserQualifiedName(const QString& schema, const QString& name, SqlDialect server);
// A string literal of the server's SQL.
QString browserLiteral(const QString& text, SqlDialect server);
