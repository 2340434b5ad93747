/*
 * Adds not-null, default and primary-key columns to a structure grid for the columns of a query
 * result. update hands the lookup to the reader, which runs details on a Database and passes the
 * answer back to a callback. details either reads PostgreSQL's catalogue by table oid and column
 * number or finds the single table of a plain SELECT and matches its columns by name. A generation
 * counter drops answers that arrive after a newer update, and showColumns widens the grid and
 * shifts the buttons only when some detail was found.
 */
#include "browser/structuredetails.h"

#include "browser/browserquoting.h"
#include "browser/browserreader.h"
#include "browser/objectcatalogue.h"
#include "engine/database.h"
#include "engine/liveselect.h"
#include "engine/query.h"

#include <QHeaderView>
#include <QPointer>
#include <QTableWidget>

namespace {

// These are the not-null, default and key columns, placed after the grid's three base columns.
constexpr int kDetailColumns = 3;

// The parts of a name as written (schema.table, quotes kept), unquoted and
// folded as the server folds an unquoted name.
QStringList nameParts(const QString& written, SqlDialect server) {
    QStringList parts;
    QString part;
    bool quoted = false, wasQuoted = false;
    const auto close = [&] {
        if (!wasQuoted)
            part = server == SqlDialect::PostgreSQL ? part.toLower()
                   : server == SqlDialect::Oracle   ? part.toUpper()
                                                    : part;
        parts << part;
        part.clear();
        wasQuoted = false;
    };
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        if (c == QLatin1Char('"')) {
            // Inside quotes, a doubled quote stands for one literal quote character.
            if (quoted && i + 1 < written.size() && written[i + 1] == QLatin1Char('"')) {
                part += c;
                ++i;
            } else {
                quoted = !quoted;
                wasQuoted = true;
            }
        } else if (c == QLatin1Char('.') && !quoted) {
            close();
        } else {
            part += c;
        }
    }
    // The last part is closed after the loop, so an empty input still yields one empty part.
    close();
    return parts;
}

// What the server tells of each result column: (not null S/N, default, in
// the key S/N), or an empty row.
QList<QStringList> details(Database& db, const QList<ColumnInfo>& columns, const QString& sql) {
    const SqlDialect server = db.capabilities().server;
    QList<QStringList> out(columns.size());
    QStringList pairs;
    // Only result columns that come straight from a table column, with a non-zero oid and a number
    // above zero, can be looked up in the catalogue.
    for (const ColumnInfo& c : columns)
        if (c.tableOid != 0 && c.tableColumn > 0)
            pairs << QStringLiteral("(%1, %2)").arg(c.tableOid).arg(c.tableColumn);
    if (server == SqlDialect::PostgreSQL && !pairs.isEmpty()) {
        // Each row is keyed as oid:attnum text so it can be matched back to the result columns.
        // The other cells are S or N for not null, the default expression (empty when there is
        // none), and S or N for membership in the primary key.
        const QString query = QStringLiteral(
            "SELECT a.attrelid::text || ':' || a.attnum::text, CASE WHEN a.attnotnull THEN 'S' "
            "ELSE 'N' END, COALESCE(pg_catalog.pg_get_expr(d.adbin, d.adrelid), ''), CASE WHEN "
            "EXISTS (SELECT 1 FROM pg_catalog.pg_constraint k WHERE k.conrelid = a.attrelid AND "
            "k.contype = 'p' AND a.attnum = ANY (k.conkey)) THEN 'S' ELSE 'N' END FROM "
            "pg_catalog.pg_attribute a LEFT JOIN pg_catalog.pg_attrdef d ON d.adrelid = "
            "a.attrelid AND d.adnum = a.attnum WHERE (a.attrelid::bigint, a.attnum::bigint) IN "
            "(%1)");
        QHash<QString, QStringList> found;
        for (const QStringList& row : ObjectCatalogue::rows(db, query.arg(pairs.join(u", "))))
            found.insert(row.value(0), row.mid(1));
        // Result columns with no catalogue row keep an empty entry.
        for (qsizetype i = 0; i < columns.size(); ++i)
            out[i] = found.value(
                QStringLiteral("%1:%2").arg(columns[i].tableOid).arg(columns[i].tableColumn));
        return out;
    }
    // Elsewhere the one table of a plain SELECT, its columns by name.
    const LiveSelect select = LiveSelect::parse(sql);
    if (!select.ok)
        return out;
    QStringList parts = nameParts(select.table, server);
    // An unqualified name takes the current schema: main on SQLite, current_schema() on
    // PostgreSQL, the session's CURRENT_SCHEMA on Oracle, and empty elsewhere.
    if (parts.size() == 1) {
        QString schema;
        if (server == SqlDialect::SQLite)
            schema = QStringLiteral("main");
        else if (server == SqlDialect::PostgreSQL)
            schema = ObjectCatalogue::rows(db, QStringLiteral("SELECT current_schema()"))
                         .value(0)
                         .value(0);
        else if (server == SqlDialect::Oracle)
            schema = ObjectCatalogue::rows(
                         db, QStringLiteral("SELECT SYS_CONTEXT('USERENV', 'CURRENT_SCHEMA') "
                                            "FROM dual"))
                         .value(0)
                         .value(0);
        parts.prepend(schema);
    }
    const QList<ColumnDetail> table = ObjectCatalogue::columns(db, parts.value(0), parts.value(1));
    // Names match case-insensitively, and a later match overwrites an earlier one, but an exact
    // match stops the search, so of Id and ID the exact spelling wins.
    for (qsizetype i = 0; i < columns.size(); ++i)
        for (const ColumnDetail& d : table)
            if (d.name.compare(columns[i].name, Qt::CaseInsensitive) == 0) {
                out[i] = {d.notNull ? QStringLiteral("S") : QStringLiteral("N"), d.defaultValue,
                          d.primaryKey ? QStringLiteral("S") : QStringLiteral("N")};
                if (d.name == columns[i].name)
                    break;
            }
    return out;
}

} // namespace

StructureDetails::StructureDetails(BrowserReader& reader, QTableWidget& grid,
                                   QList<QWidget*> buttons, QObject* parent)
    : QObject(parent), m_reader(reader), m_grid(grid), m_buttons(std::move(buttons)),
      m_baseWidth(grid.width()) {
    for (QWidget* b : m_buttons)
        m_buttonLefts << b->x();
}

// The page as designed, or widened by the detail columns.
void StructureDetails::showColumns(bool shown) {
    const int base = 3;
    m_grid.setColumnCount(shown ? base + kDetailColumns : base);
    // With a default section size of 100, the grid grows by 300 and each button moves 300 to the
    // right; hiding the columns restores the saved width and positions.
    const int extra = shown ? kDetailColumns * m_grid.horizontalHeader()->defaultSectionSize() : 0;
    m_grid.setFixedWidth(m_baseWidth + extra);
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->move(m_buttonLefts[i] + extra, m_buttons[i]->y());
}

void StructureDetails::update(const Query& query) {
    // Each call bumps the generation and hides the detail columns first, so a new result never
    // shows the previous result's details.
    ++m_generation;
    showColumns(false);
    if (!m_reader.started() || query.columnInfo().isEmpty())
        return;
    const QList<ColumnInfo> columns = query.columnInfo();
    const QString sql = query.SQL();
    const quint64 generation = m_generation;
    // m_pending counts lookups not yet answered; the callback decrements it even when the answer
    // turns out to be stale.
    ++m_pending;
    // The QPointer lets the callback tell whether this object was destroyed before the answer
    // arrived.
    QPointer<StructureDetails> self(this);
    m_reader.post(
        [columns, sql](Database& db) { return QVariant::fromValue(details(db, columns, sql)); },
        [self, generation, columns](const QVariant& value, const QString&) {
            if (!self)
                return;
            --self->m_pending;
            if (generation != self->m_generation)
                return; // another result came meanwhile
            const auto found = value.value<QList<QStringList>>();
            // If no column got any detail, the grid stays at its base width.
            if (std::all_of(found.begin(), found.end(), [](const auto& d) { return d.isEmpty(); }))
                return;
            self->showColumns(true);
            QTableWidget& grid = self->m_grid;
            // By name, as the user may have sorted the rows meanwhile.
            QList<bool> used(grid.rowCount());
            for (qsizetype i = 0; i < columns.size() && i < found.size(); ++i) {
                if (found[i].isEmpty())
                    continue;
                for (int r = 0; r < grid.rowCount(); ++r) {
                    const QTableWidgetItem* name = grid.item(r, 0);
                    if (used[r] || !name || name->text() != columns[i].name)
                        continue;
                    used[r] = true;
                    // S or N becomes NOT NULL or NULL, a key S becomes PK, and the default is
                    // shown as the server wrote it.
                    const QStringList cells = {
                        found[i].value(0) == QLatin1String("S") ? QStringLiteral("NOT NULL")
                                                                : QStringLiteral("NULL"),
                        found[i].value(1),
                        found[i].value(2) == QLatin1String("S") ? QStringLiteral("PK") : QString()};
                    for (int c = 0; c < kDetailColumns; ++c)
                        grid.setItem(r, 3 + c, new QTableWidgetItem(cells[c]));
                    break;
                }
            }
        });
}
