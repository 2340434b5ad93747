/*
 * Derives once, in the constructor, what completion reads on every keystroke: each table, column
 * and routine name in its written form for the dialect, a lower-cased name index, first-of-name
 * flags and the distinct schemas in order of first appearance. find and hasSchema then answer from
 * these lists.
 */
#include "sql/catalogue.h"

#include "sql/identifiers.h"

#include <QSet>

#include <algorithm>

SqlCatalogue::SqlCatalogue(QList<CatalogueTable> tables, QList<CatalogueRoutine> routines,
                           QChar quote, SqlDialect dialect)
    : m_tables(std::move(tables)), m_routines(std::move(routines)), m_quote(quote),
      m_dialect(dialect) {
    const auto written = [this](const QString& name) {
        return SqlIdentifiers::quoteIdentifierIfNeeded(name, m_dialect, m_quote);
    };
    m_byName.reserve(m_tables.size());
    m_writtenTables.reserve(m_tables.size());
    m_writtenColumns.reserve(m_tables.size());
    for (const CatalogueTable& t : m_tables) {
        m_writtenTables.append(written(t.name));
        QStringList columns;
        columns.reserve(t.columns.size());
        for (const QString& c : t.columns)
            columns.append(written(c));
        m_writtenColumns.append(columns);
    }
    for (const CatalogueRoutine& r : m_routines)
        m_writtenRoutines.append(written(r.name));
    QSet<QString> schemas;
    m_firstOfName.reserve(m_tables.size());
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        const CatalogueTable& t = m_tables[i];
        // A table is first of its name only if no earlier table in its lowered-name bucket is
        // spelled exactly the same: HR.EMP then SCOTT.EMP gives true, false, while Emp and EMP are
        // both first.
        QList<qsizetype>& same = m_byName[t.name.toLower()];
        m_firstOfName.append(std::none_of(same.begin(), same.end(),
                                          [&](qsizetype j) { return m_tables[j].name == t.name; }));
        same.append(i);
        // The set keeps schemas unique while m_schemas keeps their first order; empty schemas are
        // skipped, so SQLite contributes none.
        if (!t.schema.isEmpty() && !schemas.contains(t.schema)) {
            schemas.insert(t.schema);
            m_schemas.append(t.schema);
        }
    }
}

QList<const CatalogueTable*> SqlCatalogue::find(const QString& name, const QString& schema) const {
    QList<const CatalogueTable*> exact, loose;
    const auto found = m_byName.constFind(name.toLower());
    // A name not in the index returns empty without scanning the tables.
    if (found == m_byName.cend())
        return {};
    for (qsizetype index : *found) {
        const CatalogueTable& t = m_tables[index];
        // A given schema filters ignoring case; exact then needs name and schema spelled as asked.
        // With tables EMP and emp, find("emp") returns only emp, find("Emp") both.
        if (!schema.isEmpty() && t.schema.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        (t.name == name && (schema.isEmpty() || t.schema == schema) ? exact : loose).append(&t);
    }
    return exact.isEmpty() ? loose : exact;
}

bool SqlCatalogue::hasSchema(const QString& name) const {
    // A linear, case-insensitive pass over the distinct schemas.
    for (const QString& s : m_schemas)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
