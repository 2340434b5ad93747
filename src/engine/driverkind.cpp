/*
 * Holds the fixed table of supported driver kinds and looks rows up by enumerator or by the name
 * an alias file writes. Each row pairs a kind with its exact spelling, a factory function that
 * builds a new connection object, and a query that lists (schema, table, column) from that
 * server's catalogue. For Oracle the factory decides at call time which connection class to build.
 */
#include "engine/driverkind.h"

#include "engine/odbcdriver.h"
#include "engine/pgdriver.h"
#include "engine/qtsqldriver.h"

#include <array>

namespace {

// A single template gives each connection class a plain factory function, whose address fits the
// table's make pointer.
template <typename Connection> std::unique_ptr<DriverConnection> make() {
    return std::make_unique<Connection>();
}

// Oracle through Qt's own client plugin where it is installed, otherwise
// through the vendor's ODBC driver.
std::unique_ptr<DriverConnection> makeOracle() {
    // The check runs on every call, so the choice follows whatever client plugin is installed when
    // a connection is made.
    if (QtSqlConnection::hasOracleClient())
        return make<QtSqlConnection>();
    return make<OdbcConnection>();
}

// The standard's information schema, which most servers behind ODBC have.
constexpr QLatin1StringView kInformationSchema(
    "SELECT table_schema, table_name, column_name FROM information_schema.columns "
    "ORDER BY 1, 2, ordinal_position");

// One row per DriverKind enumerator; driverKindInfo relies on every enumerator having a row here.
const std::array<DriverKindInfo, 4> kKinds{{
    {DriverKind::PostgreSQL, QLatin1StringView("PostgreSQL"), make<PgConnection>,
     QLatin1StringView(
         "SELECT n.nspname, c.relname, a.attname FROM pg_catalog.pg_class c "
         "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
         "JOIN pg_catalog.pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT "
         "a.attisdropped WHERE c.relkind IN ('r', 'v', 'm', 'p', 'f') AND n.nspname NOT IN "
         "('pg_catalog', 'information_schema') AND n.nspname NOT LIKE 'pg\\_%' "
         "ORDER BY 1, 2, a.attnum")},
    {DriverKind::SQLite, QLatin1StringView("SQLITE"), make<QtSqlConnection>,
     QLatin1StringView("SELECT 'main', m.name, p.name FROM sqlite_master m "
                       "JOIN pragma_table_info(m.name) p WHERE m.type IN ('table', 'view') "
                       "ORDER BY m.name, p.cid")},
    {DriverKind::Odbc, QLatin1StringView("ODBC"), make<OdbcConnection>, kInformationSchema},
    {DriverKind::Oracle, QLatin1StringView("ORACLE"), makeOracle,
     QLatin1StringView("SELECT owner, table_name, column_name FROM all_tab_columns "
                       "ORDER BY owner, table_name, column_id")},
}};

} // namespace

std::span<const DriverKindInfo> driverKinds() { return kKinds; }

// Linear scan over four rows; the fallback to the first row is reached only if an enumerator has
// no row.
const DriverKindInfo& driverKindInfo(DriverKind kind) {
    for (const DriverKindInfo& k : kKinds)
        if (k.kind == kind)
            return k;
    return kKinds.front(); // every enumerator has its row
}

// The comparison is exact and case-sensitive, so "SQLITE" is found but "sqlite" gives nothing.
std::optional<DriverKind> driverKindNamed(const QString& name) {
    for (const DriverKindInfo& k : kKinds)
        if (name == k.name)
            return k.kind;
    return std::nullopt;
}
