/*
 * Fills a QTableWidget with one row per field definition of a query, holding its name, engine type
 * name and size; it can then copy the names to the clipboard or sort the rows by name. The sort
 * compares names by their Windows-1252 byte codes and moves whole rows by swapping items, so every
 * column moves with its name. An optional callback runs after each fill.
 */
#include "results/structureview.h"

#include "engine/fieldtype.h"
#include "engine/query.h"
#include "platform/cp1252.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTableWidget>

namespace {
// A character's single-byte code; one the code page lacks sorts after them all.
int code(QChar c) {
    const QString one(c);
    // A character the code page cannot encode gets 256 plus its UTF-16 code, above any byte, so at
    // that position it sorts after every encodable character.
    if (!Cp1252::canEncode(one))
        return 256 + c.unicode();
    return uchar(Cp1252::encode(one).at(0));
}
} // namespace

QString StructureView::cell(int row, int column) const {
    const QTableWidgetItem* item = m_grid.item(row, column);
    return item ? item->text() : QString();
}

void StructureView::setCell(int row, int column, const QString& text) {
    if (QTableWidgetItem* item = m_grid.item(row, column))
        item->setText(text);
    else
        m_grid.setItem(row, column, new QTableWidgetItem(text));
}

void StructureView::fill(Query& query) {
    TFieldDefs& defs = query.FieldDefs();
    defs.Update();
    const int count = defs.Count();
    // At least one row stays even without fields; with count 0 that row's cells are cleared below.
    m_grid.setRowCount(std::max(1, count));
    for (int i = 0; i < count; ++i) {
        const TFieldDef& def = defs[i];
        setCell(i, 0, def.Name());
        setCell(i, 1, fieldTypeName(def.DataType()));
        setCell(i, 2, QString::number(def.Size()));
    }
    if (count == 0) // a result without columns: no stale name in the one row left
        for (int c = 0; c < m_grid.columnCount(); ++c)
            setCell(0, c, QString());
    if (m_afterFill)
        m_afterFill(query);
}

QString StructureView::namesText() const {
    QString text;
    for (int r = 0; r < m_grid.rowCount(); ++r)
        text += cell(r, 0) + QLatin1String("\r\n");
    return text;
}

void StructureView::btClipboardClick() { QGuiApplication::clipboard()->setText(namesText()); }

int StructureView::compareNames(const QString& a, const QString& b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const int d = code(a[i]) - code(b[i]);
        if (d != 0)
            return d;
    }
    // When the names are equal up to the shorter length, the shorter comes first: "ab" against
    // "abc" gives -1.
    return int(a.size() - b.size());
}

void StructureView::swapRows(int a, int b) {
    for (int c = 0; c < m_grid.columnCount(); ++c) {
        // takeItem leaves both cells empty without deleting the items, so each item is set into
        // the other row, and an empty cell stays empty after the move.
        QTableWidgetItem* first = m_grid.takeItem(a, c);
        QTableWidgetItem* second = m_grid.takeItem(b, c);
        if (second)
            m_grid.setItem(a, c, second);
        if (first)
            m_grid.setItem(b, c, first);
    }
}

void StructureView::btOrdenaClick() {
    bool swapped = true;
    // Repeats passes until one makes no swap; only a strictly greater name moves down, so equal
    // names keep their order.
    while (swapped) {
        swapped = false;
        for (int r = 0; r + 1 < m_grid.rowCount(); ++r) {
            if (compareNames(cell(r, 0), cell(r + 1, 0)) > 0) {
                swapRows(r, r + 1);
                swapped = true;
            }
        }
    }
}
