#include "sql/catalogue.h"

#include <QSet>

SqlCatalogue::SqlCatalogue(QList<CatalogueTable> tables, QList<CatalogueRoutine> routines,
                           QChar quote)
    : m_tables(std::move(tables)), m_routines(std::move(routines)), m_quote(quote) {
    m_byName.reserve(m_tables.size());
    QSet<QString> schemas;
    for (qsizetype i = 0; i < m_tables.size(); ++i) {
        const CatalogueTable& t = m_tables[i];
        m_byName[t.name.toLower()].append(i);
        if (!t.schema.isEmpty() && !schemas.contains(t.schema)) {
            schemas.insert(t.schema);
            m_schemas.append(t.schema);
        }
    }
}

QList<const CatalogueTable*> SqlCatalogue::find(const QString& name, const QString& schema) const {
    QList<const CatalogueTable*> exact, loose;
    const auto found = m_byName.constFind(name.toLower());
    if (found == m_byName.cend())
        return {};
    for (qsizetype index : *found) {
        const CatalogueTable& t = m_tables[index];
        if (!schema.isEmpty() && t.schema.compare(schema, Qt::CaseInsensitive) != 0)
            continue;
        (t.name == name && (schema.isEmpty() || t.schema == schema) ? exact : loose).append(&t);
    }
    return exact.isEmpty() ? loose : exact;
}

bool SqlCatalogue::hasSchema(const QString& name) const {
    for (const QString& s : m_schemas)
        if (s.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
