#pragma once

#include <QString>

#include <functional>

class QTableWidget;
class Query;

// The structure page's grid: one row per result column with its name, its
// engine field-type name and its size; copy of the names and sort by name.
class StructureView {
public:
    explicit StructureView(QTableWidget& grid) : m_grid(grid) {}

    // Refills the grid from the open query's field definitions.
    void fill(Query& query);
    // Told after every fill (the table details of the result's columns).
    void setAfterFill(std::function<void(Query&)> afterFill) { m_afterFill = std::move(afterFill); }
    // Column 0 of every row, each followed by CR LF.
    QString namesText() const;
    void btClipboardClick();
    // Stable adjacent-swap sort by name, ordinal on the Windows-1252 bytes.
    void btOrdenaClick();

    // Ordinal order of two names on their single-byte codes (a prefix first).
    static int compareNames(const QString& a, const QString& b);

private:
    QString cell(int row, int column) const;
    void setCell(int row, int column, const QString& text);
    void swapRows(int a, int b);

    QTableWidget& m_grid;
    std::function<void(Query&)> m_afterFill;
};
