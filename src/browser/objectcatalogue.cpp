/*
 * Builds the browser's tree of schemas, folders and objects, and the CREATE text for objects, by
 * querying each server's own catalogue. Each public function wraps a short-lived Catalogue for one
 * item. children dispatches on the item's kind to schemas, fixed folders, or a group's objects and
 * parts, and definition assembles DDL from further queries. Every query is chosen per SqlDialect,
 * filled with literals quoted for that server, and read back through rows as lists of strings.
 * Column details feed column nodes, SQLite keys and generated table text alike.
 */
#include "browser/objectcatalogue.h"

#include "browser/browserquoting.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/rowstore.h"

namespace ObjectCatalogue {

// Runs sql, fetches into a store sized to the cursor's column count, then converts each stored
// cell through its byte form from UTF-8, so every value reaches callers as text.
QList<QStringList> rows(Database& db, const QString& sql) {
    auto cursor = db.connection().openCursor(sql);
    const int columns = int(cursor->columns().size());
    RowStore store(columns);
    cursor->fetch(-1, store);
    QList<QStringList> out;
    out.reserve(store.rowCount());
    for (int r = 0; r < store.rowCount(); ++r) {
        QStringList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row.append(QString::fromUtf8(store.cell(r, c).toByteArray()));
        out.append(row);
    }
    return out;
}

} // namespace ObjectCatalogue

namespace {

using ObjectCatalogue::rows;
using Item = BrowserItem;

// The catalogue's words for one server.
class Catalogue {
public:
    // Holds references to db and item, so a Catalogue must not outlive either; the public wrappers
    // below build one for a single call.
    Catalogue(Database& db, const Item& item)
        : m_db(db), m_server(db.capabilities().server), m_item(item) {}

    QList<Item> children();
    QString definition();
    QList<ColumnDetail> columns();

private:
    // Every value placed into SQL goes through browserLiteral for the connection's server.
    QString lit(const QString& text) const { return browserLiteral(text, m_server); }
    QString s() const { return lit(m_item.schema); }
    // A part node (column, key, index) names its table in table, while an object names itself in
    // name, so t() picks whichever applies.
    QString t() const { return lit(m_item.table.isEmpty() ? m_item.name : m_item.table); }
    // The PostgreSQL relation the item names.
    QString pgRelation() const {
        // A scalar subquery giving the relation's oid, or null when nothing matches, so queries
        // comparing against it return no rows for a missing relation.
        return QStringLiteral("(SELECT c.oid FROM pg_catalog.pg_class c JOIN "
                              "pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                              "n.nspname = %1 AND c.relname = %2)")
            .arg(s(), t());
    }
    QString quotedSchema() const { return browserQuotedName(m_item.schema, m_server); }
    // Uses the same table-or-name choice as t(), but as a quoted identifier for generated DDL.
    QString qualified() const {
        return browserQualifiedName(m_item.schema,
                                    m_item.table.isEmpty() ? m_item.name : m_item.table, m_server);
    }

    QList<Item> schemas();
    QList<Item> schemaFolders() const;
    QList<Item> objectFolders() const;
    QList<Item> group();
    QList<Item> objects(Item::Kind kind, const QString& sql, bool expandable);
    QList<Item> parts(Item::Kind kind, const QString& sql);
    QString objectsSql() const;
    QString partsSql() const;
    QList<Item> columnItems();
    QList<Item> sqliteKeys();
    QString pgTableDefinition();
    QString sqliteDefinition();

    Database& m_db;
    SqlDialect m_server;
    const Item& m_item;
};

// Folder nodes copy the parent's schema, and part folders also carry the owning table's name so
// their queries can find it.
Item folder(const Item& parent, Item::Group group, const QString& table = {}) {
    Item f;
    f.kind = Item::Folder;
    f.group = group;
    f.schema = parent.schema;
    f.table = table;
    f.expandable = true;
    // Indexed by the group's value, so these names must stay in Item::Group's order.
    static const char* const names[] = {
        "",         "Tabelas",       "Views",   "Views materializadas", "Sequências",
        "Funções",  "Procedimentos", "Colunas", "Chaves e restrições",  "Índices",
        "Gatilhos", "Partições"};
    f.name = QString::fromUtf8(names[group]);
    return f;
}

// Root lists schemas, a schema lists its fixed folders, a folder runs its group's query, and any
// other node, such as a table or view, lists its part folders.
QList<Item> Catalogue::children() {
    switch (m_item.kind) {
    case Item::Root: return schemas();
    case Item::Schema: return schemaFolders();
    case Item::Folder: return group();
    default: return objectFolders();
    }
}

QList<Item> Catalogue::schemas() {
    QString sql;
    switch (m_server) {
    case SqlDialect::PostgreSQL:
        // The backslash keeps the underscore literal in LIKE, so only names starting with pg_ are
        // hidden, not one like pgx.
        sql = QStringLiteral("SELECT nspname FROM pg_catalog.pg_namespace WHERE nspname NOT LIKE "
                             "'pg\\_%' AND nspname <> 'information_schema' ORDER BY 1");
        break;
    case SqlDialect::SQLite:
        // In SQLite the attached databases serve as schemas, listed in their seq order.
        sql = QStringLiteral("SELECT name FROM pragma_database_list ORDER BY seq");
        break;
    case SqlDialect::Oracle:
        sql = QStringLiteral("SELECT username FROM all_users ORDER BY username");
        break;
    case SqlDialect::Generic:
        sql = QStringLiteral("SELECT DISTINCT table_schema FROM information_schema.tables "
                             "ORDER BY 1");
        break;
    }
    QList<Item> out;
    QList<QStringList> found;
    // If the catalogue query fails with an EngineError, the driver's own column list is tried
    // instead.
    try {
        found = rows(m_db, sql);
    } catch (const EngineError&) {
        // A source without the information schema: the driver's own list.
        auto columns = m_db.connection().catalogueColumns();
        // Without a driver list, the original error is rethrown.
        if (!columns)
            throw;
        // Only adjacent duplicates collapse: schema rows s1, s1, s2 give s1, s2, but s1, s2, s1
        // stays as three.
        for (const QStringList& row : *columns)
            if (found.isEmpty() || found.last().value(0) != row.value(0))
                found.append({row.value(0)});
    }
    for (const QStringList& row : found) {
        Item schema;
        schema.kind = Item::Schema;
        schema.schema = schema.name = row.value(0);
        schema.expandable = true;
        out.append(schema);
    }
    return out;
}

// Tables and views for every server; PostgreSQL and Oracle add materialized views, sequences,
// functions and procedures.
QList<Item> Catalogue::schemaFolders() const {
    QList<Item> out;
    out << folder(m_item, Item::Tables) << folder(m_item, Item::Views);
    if (m_server == SqlDialect::PostgreSQL || m_server == SqlDialect::Oracle)
        out << folder(m_item, Item::MaterializedViews) << folder(m_item, Item::Sequences)
            << folder(m_item, Item::Functions) << folder(m_item, Item::Procedures);
    return out;
}

QList<Item> Catalogue::objectFolders() const {
    // The object's own name becomes each folder's table, which t() then reads when the folder
    // expands.
    const QString table = m_item.name;
    QList<Item> out{folder(m_item, Item::Columns, table)};
    // Generic gets no index or trigger folders, only columns and keys.
    const bool indexed = m_server != SqlDialect::Generic;
    if (m_item.kind == Item::Table) {
        out << folder(m_item, Item::Keys, table);
        if (indexed)
            out << folder(m_item, Item::Indexes, table) << folder(m_item, Item::Triggers, table);
        // This is the detail text the PostgreSQL table query gives relkind 'p', so only
        // partitioned tables get a Partitions folder.
        if (m_item.detail == QLatin1String("particionada"))
            out << folder(m_item, Item::Partitions, table);
    } else if (m_item.kind == Item::MaterializedView && indexed) {
        out << folder(m_item, Item::Indexes, table);
    } else if (m_item.kind == Item::View && m_server == SqlDialect::SQLite) {
        // SQLite views can carry INSTEAD OF triggers, so they get a Triggers folder.
        out << folder(m_item, Item::Triggers, table);
    }
    return out;
}

QList<Item> Catalogue::group() {
    switch (m_item.group) {
    case Item::Tables: return objects(Item::Table, objectsSql(), true);
    // Partitions come back as expandable tables, so each shows its own columns, keys and further
    // partitions.
    case Item::Partitions: return objects(Item::Table, partsSql(), true);
    case Item::Views: return objects(Item::View, objectsSql(), true);
    case Item::MaterializedViews: return objects(Item::MaterializedView, objectsSql(), true);
    case Item::Sequences: return objects(Item::Sequence, objectsSql(), false);
    case Item::Functions: return objects(Item::Function, objectsSql(), false);
    case Item::Procedures: return objects(Item::Procedure, objectsSql(), false);
    case Item::Columns: return columnItems();
    case Item::Keys:
        if (m_server == SqlDialect::SQLite)
            return sqliteKeys();
        return parts(Item::Key, partsSql());
    case Item::Indexes: return parts(Item::Index, partsSql());
    case Item::Triggers: return parts(Item::Trigger, partsSql());
    // NoGroup, and a folder without a group, yields an empty list.
    case Item::NoGroup: break;
    }
    return {};
}

// Rows of (name, detail[, arguments, key][, schema]).
QList<Item> Catalogue::objects(Item::Kind kind, const QString& sql, bool expandable) {
    QList<Item> out;
    const QList<QStringList> found = rows(m_db, sql);
    out.reserve(found.size());
    for (const QStringList& row : found) {
        Item o;
        o.kind = kind;
        o.schema = m_item.schema;
        o.name = row.value(0);
        o.detail = row.value(1);
        // Functions and procedures keep their argument list and a key, the oid on PostgreSQL and
        // the name on Oracle, which definition later uses.
        if (kind == Item::Function || kind == Item::Procedure) {
            o.arguments = row.value(2);
            o.key = row.value(3);
        } else if (row.size() > 2) {
            o.schema = row.value(2); // a partition may live in another schema
        }
        o.expandable = expandable;
        out.append(o);
    }
    return out;
}

// Rows of (name, detail) become leaf items tied to the folder's schema and table.
QList<Item> Catalogue::parts(Item::Kind kind, const QString& sql) {
    QList<Item> out;
    for (const QStringList& row : rows(m_db, sql)) {
        Item p;
        p.kind = kind;
        p.schema = m_item.schema;
        p.table = m_item.table;
        p.name = row.value(0);
        p.detail = row.value(1);
        out.append(p);
    }
    return out;
}

QString Catalogue::objectsSql() const {
    const Item::Group g = m_item.group;
    switch (m_server) {
    case SqlDialect::PostgreSQL: {
        // prokind 'f' and 'w' (plain and window functions) go under Functions and 'p' under
        // Procedures; ordering by the arguments too keeps overloads apart.
        if (g == Item::Functions || g == Item::Procedures)
            return QStringLiteral(
                       "SELECT p.proname, COALESCE(pg_catalog.pg_get_function_result(p.oid), ''), "
                       "pg_catalog.pg_get_function_identity_arguments(p.oid), p.oid::text FROM "
                       "pg_catalog.pg_proc p JOIN pg_catalog.pg_namespace n ON n.oid = "
                       "p.pronamespace WHERE n.nspname = %1 AND p.prokind %2 ORDER BY 1, 3")
                .arg(s(), g == Item::Functions ? QStringLiteral("IN ('f', 'w')")
                                               : QStringLiteral("= 'p'"));
        // Tables gathers ordinary, partitioned and foreign tables; any group not named here falls
        // to sequences ('S').
        const QString kinds = g == Item::Tables              ? QStringLiteral("'r', 'p', 'f'")
                              : g == Item::Views             ? QStringLiteral("'v'")
                              : g == Item::MaterializedViews ? QStringLiteral("'m'")
                                                             : QStringLiteral("'S'");
        // Partitions are left out here and shown under their parent's Partitions folder; the CASE
        // fills the detail that objectFolders checks for 'particionada'.
        return QStringLiteral("SELECT c.relname, CASE c.relkind WHEN 'p' THEN 'particionada' "
                              "WHEN 'f' THEN 'externa' ELSE '' END FROM pg_catalog.pg_class c "
                              "JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace WHERE "
                              "n.nspname = %1 AND c.relkind IN (%2) AND NOT c.relispartition "
                              "ORDER BY 1")
            .arg(s(), kinds);
    }
    case SqlDialect::SQLite:
        // The schema here is the attached database's quoted name, not a literal; internal sqlite_
        // tables are hidden, and any group but Tables reads views.
        return QStringLiteral("SELECT name, '' FROM %1.sqlite_master WHERE type = '%2' AND name "
                              "NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name")
            .arg(quotedSchema(),
                 g == Item::Tables ? QStringLiteral("table") : QStringLiteral("view"));
    case SqlDialect::Oracle:
        switch (g) {
        case Item::Tables:
            return QStringLiteral("SELECT table_name, '' FROM all_tables WHERE owner = %1 "
                                  "ORDER BY 1")
                .arg(s());
        case Item::Views:
            return QStringLiteral("SELECT view_name, '' FROM all_views WHERE owner = %1 "
                                  "ORDER BY 1")
                .arg(s());
        case Item::MaterializedViews:
            return QStringLiteral("SELECT mview_name, '' FROM all_mviews WHERE owner = %1 "
                                  "ORDER BY 1")
                .arg(s());
        case Item::Sequences:
            return QStringLiteral("SELECT sequence_name, '' FROM all_sequences WHERE "
                                  "sequence_owner = %1 ORDER BY 1")
                .arg(s());
        default:
            // Oracle function and procedure rows give status as the detail, no arguments, and the
            // name again as the key.
            return QStringLiteral("SELECT object_name, status, '', object_name FROM all_objects "
                                  "WHERE owner = %1 AND object_type = '%2' ORDER BY 1")
                .arg(s(), g == Item::Functions ? QStringLiteral("FUNCTION")
                                               : QStringLiteral("PROCEDURE"));
        }
    case SqlDialect::Generic:
        // Any group other than Tables reads VIEW rows.
        return QStringLiteral("SELECT table_name, '' FROM information_schema.tables WHERE "
                              "table_schema = %1 AND table_type = '%2' ORDER BY 1")
            .arg(s(), g == Item::Tables ? QStringLiteral("BASE TABLE") : QStringLiteral("VIEW"));
    }
    return {};
}

QString Catalogue::partsSql() const {
    const Item::Group g = m_item.group;
    switch (m_server) {
    case SqlDialect::PostgreSQL: {
        const QString rel = pgRelation();
        switch (g) {
        case Item::Partitions:
            // The bound expression becomes the detail, and the third column gives the partition's
            // schema, read by objects.
            return QStringLiteral(
                       "SELECT c.relname, pg_catalog.pg_get_expr(c.relpartbound, c.oid), "
                       "n.nspname FROM pg_catalog.pg_inherits i JOIN pg_catalog.pg_class c ON "
                       "c.oid = i.inhrelid JOIN pg_catalog.pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE i.inhparent = %1 ORDER BY 1")
                .arg(rel);
        case Item::Keys:
            // Ordering on the two comparisons puts primary keys first, then foreign keys, then the
            // rest, each by name, since false sorts before true.
            return QStringLiteral("SELECT conname, pg_catalog.pg_get_constraintdef(oid, true) "
                                  "FROM pg_catalog.pg_constraint WHERE conrelid = %1 ORDER BY "
                                  "contype <> 'p', contype <> 'f', conname")
                .arg(rel);
        case Item::Indexes:
            return QStringLiteral("SELECT c.relname, pg_catalog.pg_get_indexdef(i.indexrelid) "
                                  "FROM pg_catalog.pg_index i JOIN pg_catalog.pg_class c ON "
                                  "c.oid = i.indexrelid WHERE i.indrelid = %1 ORDER BY 1")
                .arg(rel);
        default:
            // Triggers, and any group not named above, read pg_trigger; internal triggers such as
            // those enforcing foreign keys are left out.
            return QStringLiteral("SELECT tgname, pg_catalog.pg_get_triggerdef(oid) FROM "
                                  "pg_catalog.pg_trigger WHERE tgrelid = %1 AND NOT tgisinternal "
                                  "ORDER BY 1")
                .arg(rel);
        }
    }
    case SqlDialect::SQLite:
        // SQLite keys go to sqliteKeys instead, so here any group but Indexes reads triggers.
        return QStringLiteral("SELECT name, COALESCE(sql, '') FROM %1.sqlite_master WHERE type = "
                              "'%2' AND tbl_name = %3 ORDER BY name")
            .arg(quotedSchema(),
                 g == Item::Indexes ? QStringLiteral("index") : QStringLiteral("trigger"), t());
    case SqlDialect::Oracle:
        switch (g) {
        case Item::Keys:
            // DECODE spells out each constraint code and sorts primary keys, then foreign keys,
            // then the rest.
            return QStringLiteral(
                       "SELECT constraint_name, DECODE(constraint_type, 'P', 'PRIMARY KEY', 'R', "
                       "'FOREIGN KEY', 'U', 'UNIQUE', 'C', 'CHECK', constraint_type) FROM "
                       "all_constraints WHERE owner = %1 AND table_name = %2 ORDER BY "
                       "DECODE(constraint_type, 'P', 0, 'R', 1, 2), 1")
                .arg(s(), t());
        case Item::Indexes:
            return QStringLiteral("SELECT index_name, uniqueness FROM all_indexes WHERE "
                                  "table_owner = %1 AND table_name = %2 ORDER BY 1")
                .arg(s(), t());
        default:
            return QStringLiteral("SELECT trigger_name, triggering_event FROM all_triggers WHERE "
                                  "table_owner = %1 AND table_name = %2 ORDER BY 1")
                .arg(s(), t());
        }
    case SqlDialect::Generic:
        // Generic lists table constraints for whatever group asks.
        return QStringLiteral("SELECT constraint_name, constraint_type FROM "
                              "information_schema.table_constraints WHERE table_schema = %1 AND "
                              "table_name = %2 ORDER BY 1")
            .arg(s(), t());
    }
    return {};
}

QList<Item> Catalogue::columnItems() {
    QList<Item> out;
    for (const ColumnDetail& c : columns()) {
        Item i;
        i.kind = Item::Column;
        i.schema = m_item.schema;
        i.table = m_item.table;
        i.name = c.name;
        // Detail reads like "integer, NOT NULL, DEFAULT 0, PK", with each part present only when
        // it applies.
        QStringList detail{c.type};
        if (c.notNull)
            detail << QStringLiteral("NOT NULL");
        if (!c.defaultValue.isEmpty())
            detail << QStringLiteral("DEFAULT ") + c.defaultValue;
        if (c.primaryKey)
            detail << QStringLiteral("PK");
        i.detail = detail.join(QStringLiteral(", "));
        out.append(i);
    }
    return out;
}

// Rows of (name, type, not null S/N, default, in the primary key S/N).
QList<ColumnDetail> Catalogue::columns() {
    QString sql;
    switch (m_server) {
    case SqlDialect::PostgreSQL:
        sql = QStringLiteral(
                  "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), CASE WHEN "
                  "a.attnotnull THEN 'S' ELSE 'N' END, COALESCE(pg_catalog.pg_get_expr(d.adbin, "
                  "d.adrelid), ''), CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k "
                  "WHERE k.conrelid = a.attrelid AND k.contype = 'p' AND a.attnum = ANY "
                  "(k.conkey)) THEN 'S' ELSE 'N' END FROM pg_catalog.pg_attribute a LEFT JOIN "
                  "pg_catalog.pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
                  "WHERE a.attrelid = %1 AND a.attnum > 0 AND NOT a.attisdropped ORDER BY "
                  "a.attnum")
                  .arg(pgRelation());
        break;
    case SqlDialect::SQLite:
        sql = QStringLiteral("SELECT name, type, CASE WHEN \"notnull\" THEN 'S' ELSE 'N' END, "
                             "COALESCE(dflt_value, ''), CASE WHEN pk > 0 THEN 'S' ELSE 'N' END "
                             "FROM pragma_table_info(%2, %1) ORDER BY cid")
                  .arg(s(), t());
        break;
    case SqlDialect::Oracle:
        // Character types get their length and types with a precision get (precision,scale);
        // data_default is not coalesced here and is trimmed below.
        sql = QStringLiteral(
                  "SELECT c.column_name, c.data_type || CASE WHEN c.data_type IN ('VARCHAR2', "
                  "'CHAR', 'NVARCHAR2', 'NCHAR', 'RAW') THEN '(' || c.data_length || ')' WHEN "
                  "c.data_precision IS NOT NULL THEN '(' || c.data_precision || ',' || "
                  "c.data_scale || ')' END, CASE c.nullable WHEN 'N' THEN 'S' ELSE 'N' END, "
                  "c.data_default, CASE WHEN EXISTS (SELECT 1 FROM all_constraints k JOIN "
                  "all_cons_columns kc ON kc.owner = k.owner AND kc.constraint_name = "
                  "k.constraint_name WHERE k.owner = c.owner AND k.table_name = c.table_name AND "
                  "k.constraint_type = 'P' AND kc.column_name = c.column_name) THEN 'S' ELSE 'N' "
                  "END FROM all_tab_columns c WHERE c.owner = %1 AND c.table_name = %2 ORDER BY "
                  "c.column_id")
                  .arg(s(), t());
        break;
    case SqlDialect::Generic:
        // Generic never reports primary-key membership, so PK is always 'N'.
        sql = QStringLiteral("SELECT column_name, data_type, CASE WHEN is_nullable = 'NO' THEN "
                             "'S' ELSE 'N' END, COALESCE(column_default, ''), 'N' FROM "
                             "information_schema.columns WHERE table_schema = %1 AND table_name "
                             "= %2 ORDER BY ordinal_position")
                  .arg(s(), t());
        break;
    }
    QList<ColumnDetail> out;
    QList<QStringList> found;
    try {
        found = rows(m_db, sql);
    } catch (const EngineError&) {
        auto columns = m_db.connection().catalogueColumns();
        // The driver's list is only used for Generic; for other dialects, or when the driver has
        // no list, the original error is rethrown.
        if (!columns || m_server != SqlDialect::Generic)
            throw;
        const QString table = m_item.table.isEmpty() ? m_item.name : m_item.table;
        // Driver rows are matched as (schema, table, column); only the name is known, so type and
        // default stay empty and both flags are 'N'.
        for (const QStringList& row : *columns)
            if (row.value(0) == m_item.schema && row.value(1) == table)
                found.append(
                    {row.value(2), QString(), QStringLiteral("N"), QString(), QStringLiteral("N")});
    }
    // 'S' becomes true; type and default are trimmed, which removes the padding some catalogues
    // leave.
    for (const QStringList& row : found)
        out.append({row.value(0), row.value(1).trimmed(), row.value(2) == QLatin1String("S"),
                    row.value(3).trimmed(), row.value(4) == QLatin1String("S")});
    return out;
}

QList<Item> Catalogue::sqliteKeys() {
    QList<Item> out;
    QStringList primary;
    // Primary-key columns are gathered in column order, so a composite key gives one item such as
    // PRIMARY KEY ("a", "b").
    for (const ColumnDetail& c : columns())
        if (c.primaryKey)
            primary << browserQuotedName(c.name, m_server);
    const auto add = [&](const QString& name, const QString& detail) {
        Item k;
        k.kind = Item::Key;
        k.schema = m_item.schema;
        k.table = m_item.table;
        k.name = name;
        k.detail = detail;
        out.append(k);
    };
    if (!primary.isEmpty())
        add(QStringLiteral("PRIMARY KEY"),
            QStringLiteral("PRIMARY KEY (%1)").arg(primary.join(QStringLiteral(", "))));
    // Grouping by the foreign key id joins a multi-column key's columns: a and b referencing t(x,
    // y) gives FOREIGN KEY (a, b) REFERENCES t(x, y).
    const QString fks =
        QStringLiteral("SELECT \"table\", group_concat(\"from\", ', '), group_concat(\"to\", "
                       "', ') FROM pragma_foreign_key_list(%2, %1) GROUP BY id ORDER BY id")
            .arg(s(), t());
    for (const QStringList& row : rows(m_db, fks))
        add(QStringLiteral("FOREIGN KEY"), QStringLiteral("FOREIGN KEY (%1) REFERENCES %2(%3)")
                                               .arg(row.value(1), row.value(0), row.value(2)));
    return out;
}

QString Catalogue::definition() {
    const Item& i = m_item;
    switch (m_server) {
    case SqlDialect::PostgreSQL:
        switch (i.kind) {
        case Item::Table: return pgTableDefinition();
        case Item::View:
        case Item::MaterializedView: {
            // The view text comes back without a CREATE, so one is prefixed, and a semicolon is
            // added only when missing.
            QString text =
                (i.kind == Item::View ? QStringLiteral("CREATE OR REPLACE VIEW ")
                                      : QStringLiteral("CREATE MATERIALIZED VIEW ")) +
                qualified() + QStringLiteral(" AS\n") +
                rows(m_db,
                     QStringLiteral("SELECT pg_catalog.pg_get_viewdef(%1, true)").arg(pgRelation()))
                    .value(0)
                    .value(0)
                    .trimmed();
            if (!text.endsWith(QLatin1Char(';')))
                text += QLatin1Char(';');
            return text + QLatin1Char('\n');
        }
        case Item::Function:
        case Item::Procedure:
            // The key holds the function's oid as text, cast back in SQL, so overloads with the
            // same name stay distinct.
            return rows(m_db, QStringLiteral("SELECT pg_catalog.pg_get_functiondef(%1::oid)")
                                  .arg(lit(i.key)))
                       .value(0)
                       .value(0)
                       .trimmed() +
                   QStringLiteral(";\n");
        case Item::Sequence: {
            // If the sequence is gone, value(0) yields an empty list and every placeholder is
            // filled with empty text.
            const QStringList q =
                rows(m_db, QStringLiteral("SELECT data_type::text, start_value::text, "
                                          "increment_by::text, min_value::text, max_value::text, "
                                          "cache_size::text, CASE WHEN cycle THEN ' CYCLE' ELSE "
                                          "'' END FROM pg_catalog.pg_sequences WHERE schemaname "
                                          "= %1 AND sequencename = %2")
                               .arg(s(), t()))
                    .value(0);
            // The eighth value is either " CYCLE" or empty.
            return QStringLiteral("CREATE SEQUENCE %1 AS %2 START WITH %3 INCREMENT BY %4 "
                                  "MINVALUE %5 MAXVALUE %6 CACHE %7%8;\n")
                .arg(qualified(), q.value(0), q.value(1), q.value(2), q.value(3), q.value(4),
                     q.value(5), q.value(6));
        }
        default: break;
        }
        break;
    case SqlDialect::SQLite: return sqliteDefinition();
    case SqlDialect::Oracle: {
        // Indexed by the kind minus Item::Table, so these names must follow the kinds' order from
        // Table onward; only objects pass the check below.
        static const char* const types[] = {"TABLE",    "VIEW",     "MATERIALIZED_VIEW",
                                            "SEQUENCE", "FUNCTION", "PROCEDURE"};
        if (!i.isObject())
            break;
        // GET_DDL takes the object type, then the name, then the owner.
        return rows(m_db, QStringLiteral("SELECT DBMS_METADATA.GET_DDL('%1', %2, %3) FROM dual")
                              .arg(QLatin1String(types[i.kind - Item::Table]), t(), s()))
                   .value(0)
                   .value(0)
                   .trimmed() +
               QLatin1Char('\n');
    }
    case SqlDialect::Generic:
        if (i.kind == Item::View) {
            const QString text = rows(m_db, QStringLiteral("SELECT view_definition FROM "
                                                           "information_schema.views WHERE "
                                                           "table_schema = %1 AND table_name = %2")
                                                .arg(s(), t()))
                                     .value(0)
                                     .value(0);
            // The view's stored query is trimmed and wrapped in a CREATE VIEW.
            return QStringLiteral("CREATE VIEW %1 AS\n%2\n").arg(qualified(), text.trimmed());
        }
        if (i.kind == Item::Table) {
            // Generic tables are rebuilt from their columns alone, with no keys or indexes.
            QStringList lines;
            for (const ColumnDetail& c : columns())
                lines << QStringLiteral("    %1 %2%3%4")
                             .arg(browserQuotedName(c.name, m_server), c.type,
                                  c.notNull ? QStringLiteral(" NOT NULL") : QString(),
                                  c.defaultValue.isEmpty()
                                      ? QString()
                                      : QStringLiteral(" DEFAULT ") + c.defaultValue);
            return QStringLiteral("CREATE TABLE %1 (\n%2\n);\n")
                .arg(qualified(), lines.join(QStringLiteral(",\n")));
        }
        break;
    }
    // Any kind and server pair not handled above, such as a PostgreSQL column or an unknown
    // Generic object, ends here.
    throw EngineError(QStringLiteral("O servidor não descreve %1").arg(i.label()));
}

QString Catalogue::pgTableDefinition() {
    const QString rel = pgRelation();
    // One row: the partition key definition, the parent when this table is a partition, its bound,
    // and an UNLOGGED prefix.
    const QStringList part =
        rows(m_db, QStringLiteral("SELECT COALESCE(pg_catalog.pg_get_partkeydef(c.oid), ''), "
                                  "COALESCE((SELECT i.inhparent::regclass::text FROM "
                                  "pg_catalog.pg_inherits i WHERE i.inhrelid = c.oid AND "
                                  "c.relispartition), ''), COALESCE(pg_catalog.pg_get_expr("
                                  "c.relpartbound, c.oid), ''), CASE c.relpersistence WHEN 'u' "
                                  "THEN 'UNLOGGED ' ELSE '' END FROM pg_catalog.pg_class c WHERE "
                                  "c.oid = %1")
                       .arg(rel))
            .value(0);
    // An empty result means the relation lookup matched nothing.
    if (part.isEmpty())
        throw EngineError(QStringLiteral("A tabela %1 não existe mais").arg(qualified()));
    QString text = QStringLiteral("CREATE %1TABLE %2").arg(part.value(3), qualified());
    // A partition takes its columns from its parent, so only PARTITION OF the parent with its
    // bound is written.
    if (!part.value(1).isEmpty()) {
        text += QStringLiteral(" PARTITION OF %1\n    %2").arg(part.value(1), part.value(2));
    } else {
        QStringList lines;
        for (const ColumnDetail& c : columns())
            lines << QStringLiteral("    %1 %2%3%4")
                         .arg(browserQuotedName(c.name, m_server), c.type,
                              c.notNull ? QStringLiteral(" NOT NULL") : QString(),
                              c.defaultValue.isEmpty()
                                  ? QString()
                                  : QStringLiteral(" DEFAULT ") + c.defaultValue);
        // coninhcount = 0 keeps only constraints defined on this table, not ones inherited from a
        // parent.
        for (const Item& k : parts(Item::Key, QStringLiteral("SELECT conname, "
                                                             "pg_catalog.pg_get_constraintdef("
                                                             "oid, true) FROM "
                                                             "pg_catalog.pg_constraint WHERE "
                                                             "conrelid = %1 AND coninhcount = 0 "
                                                             "ORDER BY contype <> 'p', contype "
                                                             "<> 'f', conname")
                                                  .arg(rel)))
            lines << QStringLiteral("    CONSTRAINT %1 %2")
                         .arg(browserQuotedName(k.name, m_server), k.detail);
        text += QStringLiteral(" (\n%1\n)").arg(lines.join(QStringLiteral(",\n")));
    }
    // A table partitioned in turn, partition or not, ends with its PARTITION BY clause.
    if (!part.value(0).isEmpty())
        text += QStringLiteral(" PARTITION BY ") + part.value(0);
    text += QStringLiteral(";\n");
    // The indexes the keys do not make.
    for (const QStringList& row :
         rows(m_db, QStringLiteral("SELECT pg_catalog.pg_get_indexdef(i.indexrelid) FROM "
                                   "pg_catalog.pg_index i WHERE i.indrelid = %1 AND NOT EXISTS "
                                   "(SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conindid = "
                                   "i.indexrelid AND k.conrelid = i.indrelid) ORDER BY 1")
                        .arg(rel)))
        text += row.value(0) + QStringLiteral(";\n");
    // Triggers follow in name order, internal ones left out.
    for (const QStringList& row :
         rows(m_db, QStringLiteral("SELECT pg_catalog.pg_get_triggerdef(oid, true) FROM "
                                   "pg_catalog.pg_trigger WHERE tgrelid = %1 AND NOT tgisinternal "
                                   "ORDER BY tgname")
                        .arg(rel)))
        text += row.value(0) + QStringLiteral(";\n");
    return text;
}

QString Catalogue::sqliteDefinition() {
    // The object's own text, then the indexes and triggers made on it.
    QString text;
    // Sorting on name <> %2 puts the object itself first, since false sorts before true, then its
    // indexes and triggers by type and name; rows with null sql, like automatic indexes, are
    // skipped.
    for (const QStringList& row :
         rows(m_db, QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE sql IS NOT NULL AND "
                                   "(name = %2 OR tbl_name = %2) ORDER BY name <> %2, type, name")
                        .arg(quotedSchema(), t())))
        text += row.value(0).trimmed() + QStringLiteral(";\n");
    // An empty result means nothing with text matched the name.
    if (text.isEmpty())
        throw EngineError(QStringLiteral("O servidor não descreve %1").arg(m_item.label()));
    return text;
}

} // namespace

namespace ObjectCatalogue {

QList<BrowserItem> children(Database& db, const BrowserItem& parent) {
    return Catalogue(db, parent).children();
}

QString definition(Database& db, const BrowserItem& item) {
    return Catalogue(db, item).definition();
}

qint64 rowCount(Database& db, const BrowserItem& item) {
    const SqlDialect server = db.capabilities().server;
    // Counts with COUNT(*) on item.name, so it suits object items, not parts whose table is in
    // table.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") +
                        browserQualifiedName(item.schema, item.name, server);
    return rows(db, sql).value(0).value(0).toLongLong();
}

QList<ColumnDetail> columns(Database& db, const QString& schema, const QString& table) {
    // A throwaway Table item lets callers reuse the same per-server column queries as the tree.
    BrowserItem item;
    item.kind = BrowserItem::Table;
    item.schema = schema;
    item.name = table;
    return Catalogue(db, item).columns();
}

} // namespace ObjectCatalogue
