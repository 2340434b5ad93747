#pragma once

#include <QStringView>
#include <Qt>
#include <atomic>
#include <vector>

class Query;

// The order of a result's rows by one column, by the column's type: numbers
// as numbers (exact decimals past a double's precision included), dates and
// times as such, truth values, binary by its bytes and text by the
// language's collation. NULL sorts after every value, as PostgreSQL does:
// last ascending, first descending. Equal values keep their order.
namespace ColumnSort {

// Thrown when stop becomes true during a sort.
struct Stopped {};

// rows (stored rows of query) in the order of column.
std::vector<int> sorted(const Query& query, std::vector<int> rows, int column, Qt::SortOrder order,
                        const std::atomic<bool>* stop = nullptr);

// Compares two decimal numbers written in plain digits (sign, digits, point,
// digits); numbers a double cannot tell apart compare exactly.
int compareDecimal(QStringView a, QStringView b);

} // namespace ColumnSort
