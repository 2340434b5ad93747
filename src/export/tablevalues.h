#pragma once

#include "export/tablewriter.h"

#include <QByteArray>
#include <QDate>
#include <optional>

// Reading a record's values the way the local table writers store them:
// text in Windows-1252, numbers as plain decimal digits.
namespace TableValues {

bool isNull(const TableRecord& record, int column);
QByteArrayView canonical(const TableRecord& record, int column);
// Text converted to Windows-1252 (characters outside it become '?').
QByteArray text(const TableRecord& record, int column);
// The same conversion of UTF-8 text.
QByteArray windows1252(QByteArrayView utf8);
bool boolean(const TableRecord& record, int column);
// An integer as the field reads it (a fraction rounded); an error when the
// text is no number.
qlonglong integer(const TableRecord& record, int column);

// A number as sign and plain digits: "-12.50" -> negative, "12", "50".
struct Digits {
    bool negative = false;
    QByteArray integer; // at least "0"
    QByteArray fraction;
    // Rendered with exactly this many decimals (rounded half away from zero
    // when cut), e.g. "-12.5" with 2 -> "-12.50".
    QByteArray fixed(int decimals) const;
};
// The digits of a numeric field's value; nothing for NaN, infinities and
// text that is no number.
std::optional<Digits> digits(TFieldType type, QByteArrayView canonical);
// A floating-point value in the same digits (shortest exact form).
std::optional<Digits> digits(double value);
// The value of a money text in whatever regional form the server sent it.
std::optional<double> moneyValue(QByteArrayView text);

// A date of the canonical form yyyy-mm-dd (also the date part of a timestamp).
QDate date(QByteArrayView canonical);

bool isExactType(TFieldType type);   // ftBCD, ftFMTBcd
bool isIntegerType(TFieldType type); // smallint .. largeint, autoinc, word
bool isMemoType(TFieldType type);    // memo, formatted memo, character large object
bool isCharType(TFieldType type);    // string, fixed char, wide string, guid

} // namespace TableValues
