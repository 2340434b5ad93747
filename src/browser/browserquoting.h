#pragma once

#include "engine/driver.h"

#include <QString>

// A name as the server reads it back unchanged: quoted when it is not a
// plain lower-case name (upper-case on Oracle) or is a keyword. This is the
// one place the browser quotes names.
QString browserQuotedName(const QString& name, ServerKind server);
// schema.name, without the schema where the server has none to name.
QString browserQualifiedName(const QString& schema, const QString& name, ServerKind server);
// A string literal of the server's SQL.
QString browserLiteral(const QString& text, ServerKind server);
