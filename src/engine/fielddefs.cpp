#include "engine/fielddefs.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"

void TFieldDefs::Update() {
    if (m_query->Active())
        return; // kept current by Open
    // Closed: describe the statement's result without keeping it open.
    m_defs.clear();
    Database& db = m_query->requireDatabase();
    const std::unique_ptr<Cursor> cursor = db.connection().openCursor(m_query->SQL());
    for (const ColumnInfo& c : cursor->columns())
        m_defs.append(TFieldDef(c.name, c.shape.type, c.shape.size));
}
