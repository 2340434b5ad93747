#pragma once

// Lets GoogleTest print the program's own enumerations by name in failure
// messages ("ftBCD", "dsEdit"), not as numbers.
#include "engine/driver.h"
#include "engine/fieldtype.h"
#include "engine/query.h"
#include "sql/databasekind.h"

#include <ostream>

inline void PrintTo(TFieldType t, std::ostream* os) { *os << fieldTypeName(t).toStdString(); }

inline void PrintTo(DataSetState s, std::ostream* os) {
    static const char* const names[] = {"dsInactive", "dsBrowse", "dsEdit", "dsInsert"};
    *os << names[s];
}

inline void PrintTo(TTransIsolation i, std::ostream* os) {
    static const char* const names[] = {"tiDirtyRead", "tiReadCommitted", "tiRepeatableRead"};
    *os << names[i];
}

inline void PrintTo(DatabaseKind k, std::ostream* os) {
    static const char* const names[] = {"kindOracle", "kindPostgreSQL", "kindOutros"};
    *os << names[k];
}
