#pragma once

#include <QString>

// COPY ... FROM STDIN and COPY ... TO STDOUT move their data through the
// client, which has none to send and nowhere to put it.
namespace ClientCopy {

enum class Direction { None, In, Out };

// The first such COPY among the statements of a PostgreSQL text.
Direction find(const QString& sql);

// Why such a COPY is not served, for the user; ended says the server began
// it and it was ended there.
QString refusal(Direction direction, bool ended);

} // namespace ClientCopy
