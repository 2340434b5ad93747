/*
 * Maps column types reported by PostgreSQL, ODBC and declared SQL type strings onto the engine's
 * TFieldType values and sizes, and classifies those types. Each mapper returns a FieldShape of
 * type, size and, for exact numbers, precision. Exact decimals from every source go through
 * decimalShape, so all of them split between BCD and FMTBcd by the same rule. Types no mapper
 * recognises become 255-character strings, except that knownDeclaredShape returns nothing so a
 * caller can tell that a type went unrecognised.
 */
#include "engine/fieldtype.h"

#include <QRegularExpression>
#include <array>

namespace {
// The names follow the enumerator order exactly, since fieldTypeName indexes this array by the
// enum's value.
const std::array<const char*, fieldTypeCount> typeNames = {
    "ftUnknown",    "ftString",     "ftSmallint", "ftInteger",     "ftWord",      "ftBoolean",
    "ftFloat",      "ftCurrency",   "ftBCD",      "ftDate",        "ftTime",      "ftDateTime",
    "ftBytes",      "ftVarBytes",   "ftAutoInc",  "ftBlob",        "ftMemo",      "ftGraphic",
    "ftFmtMemo",    "ftParadoxOle", "ftDBaseOle", "ftTypedBinary", "ftCursor",    "ftFixedChar",
    "ftWideString", "ftLargeint",   "ftADT",      "ftArray",       "ftReference", "ftDataSet",
    "ftOraBlob",    "ftOraClob",    "ftVariant",  "ftInterface",   "ftIDispatch", "ftGuid",
    "ftTimeStamp",  "ftFMTBcd"};

// Types without a size of their own and anything unknown: plain text of up to 255.
constexpr int defaultTextSize = 255;
} // namespace

QString fieldTypeName(TFieldType type) {
    const int i = int(type);
    // A value outside 0 to fieldTypeCount-1, for example from a cast int, gives the first name
    // instead of reading past the array.
    if (i < 0 || i >= fieldTypeCount)
        return QString::fromLatin1(typeNames[0]);
    return QString::fromLatin1(typeNames[size_t(i)]);
}

// Size carries the scale and precision the digit count. For example (10,2) gives ftBCD with size 2
// and precision 10, (20,4) gives ftFMTBcd, and a negative scale becomes 0.
FieldShape decimalShape(int precision, int scale) {
    // With no usable precision the width is unknown, so the wide type is chosen and precision
    // stays 0.
    if (precision <= 0)
        return {ftFMTBcd, scale > 0 ? scale : 0, 0};
    return {precision <= 18 ? ftBCD : ftFMTBcd, scale > 0 ? scale : 0, precision};
}

FieldShape pgFieldShape(unsigned oid, int typmod) {
    // clang-format off
    switch (oid) {
    case 16: return {ftBoolean, 0};                 // bool
    case 17: return {ftBlob, 0};                    // bytea
    case 18: return {ftFixedChar, 1};               // "char"
    case 19: return {ftString, 63};                 // name
    case 20: return {ftLargeint, 0};                // int8
    case 21: return {ftSmallint, 0};                // int2
    case 23: return {ftInteger, 0};                 // int4
    case 25: return {ftMemo, 0};                    // text
    case 26: return {ftLargeint, 0};                // oid (unsigned 32 bits)
    case 114: case 142: case 3802: return {ftMemo, 0}; // json, xml, jsonb
    case 700: case 701: return {ftFloat, 0};        // float4, float8
    case 790: return {ftCurrency, 0};               // money
    case 1042:                                      // bpchar
        // A bpchar or varchar typmod is the declared length plus 4, so char(5) arrives as 9 and
        // gives size 5. A typmod of -1 (no length) gives 1 for bpchar.
        return {ftFixedChar, typmod >= 4 ? typmod - 4 : 1};
    case 1043:                                      // varchar
        // A varchar without a length has no upper bound, so it becomes a memo.
        return typmod >= 4 ? FieldShape{ftString, typmod - 4} : FieldShape{ftMemo, 0};
    case 1082: return {ftDate, 0};
    case 1083: case 1266: return {ftTime, 0};       // time, timetz
    case 1114: return {ftDateTime, 0};              // timestamp
    case 1184: return {ftTimeStamp, 0};             // timestamptz
    case 1700:                                      // numeric
        if (typmod < 4)
            return {ftFMTBcd, 0};
        // Numeric typmod is ((precision << 16) | scale) + 4. For example numeric(10,2) arrives as
        // 655366; 655362 >> 16 gives precision 10 and the low 16 bits give scale 2, so the result
        // is ftBCD with size 2.
        return decimalShape(((typmod - 4) >> 16) & 0xffff, (typmod - 4) & 0xffff);
    case 2950: return {ftGuid, 38};                 // uuid
    default: return {ftString, defaultTextSize};
    }
    // clang-format on
}

FieldShape declaredFieldShape(const QString& declaredType) {
    return knownDeclaredShape(declaredType).value_or(FieldShape{ftString, defaultTextSize});
}

std::optional<FieldShape> knownDeclaredShape(const QString& declaredType) {
    // The pattern captures a base name of letters and spaces, then an optional (length) or
    // (length, scale). For example "Numeric( 10 , 2 )" gives base "numeric", length 10 and scale
    // 2.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([a-z ]+?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(declaredType);
    if (!m.hasMatch())
        return std::nullopt;
    // Lower-casing and collapsing inner spaces let "DOUBLE   PRECISION" match "double precision"
    // below.
    const QString base = m.captured(1).toLower().simplified();
    // hasLen separates an absent length from an explicit one; an absent length makes toInt give 0.
    const bool hasLen = !m.captured(2).isEmpty();
    const int len = m.captured(2).toInt();
    const int scale = m.captured(3).toInt();
    if (base == u"smallint" || base == u"int2" || base == u"tinyint")
        return FieldShape{ftSmallint, 0};
    if (base == u"int" || base == u"integer" || base == u"int4" || base == u"mediumint")
        return FieldShape{ftInteger, 0};
    if (base == u"bigint" || base == u"int8")
        return FieldShape{ftLargeint, 0};
    if (base == u"numeric" || base == u"decimal" || base == u"number")
        return decimalShape(hasLen ? len : 0, scale);
    if (base == u"real" || base == u"float" || base == u"double" || base == u"double precision" ||
        base == u"float4" || base == u"float8")
        return FieldShape{ftFloat, 0};
    if (base == u"money" || base == u"currency")
        return FieldShape{ftCurrency, 0};
    if (base == u"varchar" || base == u"character varying" || base == u"nvarchar" ||
        base == u"varchar2" || base == u"nvarchar2")
        return hasLen ? FieldShape{ftString, len} : FieldShape{ftMemo, 0};
    if (base == u"char" || base == u"character" || base == u"nchar" || base == u"bpchar")
        return FieldShape{ftFixedChar, hasLen ? len : 1};
    if (base == u"text" || base == u"clob" || base == u"long" || base == u"json")
        return FieldShape{ftMemo, 0};
    if (base == u"date")
        return FieldShape{ftDate, 0};
    if (base == u"time")
        return FieldShape{ftTime, 0};
    if (base == u"timestamp" || base == u"datetime")
        return FieldShape{ftDateTime, 0};
    if (base == u"boolean" || base == u"bool")
        return FieldShape{ftBoolean, 0};
    if (base == u"blob" || base == u"bytea" || base == u"binary" || base == u"varbinary")
        return FieldShape{ftBlob, 0};
    if (base == u"uuid" || base == u"guid")
        return FieldShape{ftGuid, 38};
    return std::nullopt;
}

FieldShape odbcFieldShape(int sqlType, int columnSize, int decimalDigits) {
    // clang-format off
    switch (sqlType) {
    case 1: case -8: return {ftFixedChar, columnSize > 0 ? columnSize : 1};       // CHAR, WCHAR
    case 12: case -9:                                                            // VARCHAR, WVARCHAR
        // A size of 0 or one of 65535 and up counts as unbounded and gives a memo.
        return columnSize > 0 && columnSize < 65535 ? FieldShape{ftString, columnSize}
                                                    : FieldShape{ftMemo, 0};
    case -1: case -10: return {ftMemo, 0};                                       // LONGVARCHAR
    // For NUMERIC and DECIMAL the ODBC column size is the precision and the decimal digits are the
    // scale.
    case 2: case 3: return decimalShape(columnSize, decimalDigits);              // NUMERIC, DECIMAL
    case -6: case 5: return {ftSmallint, 0};                                     // TINYINT, SMALLINT
    case 4: return {ftInteger, 0};
    case -5: return {ftLargeint, 0};
    case 6: case 7: case 8: return {ftFloat, 0};                                 // FLOAT, REAL, DOUBLE
    case -7: case 16: return {ftBoolean, 0};                                     // BIT, BOOLEAN
    case 9: case 91: return {ftDate, 0};
    case 10: case 92: return {ftTime, 0};
    case 11: case 93: return {ftDateTime, 0};
    case -2: return {ftBytes, columnSize};                                       // BINARY
    case -3:                                                                     // VARBINARY
        // Sizes up to 8000 stay variable-length bytes; zero, negative or larger sizes become a
        // blob.
        return columnSize > 0 && columnSize <= 8000 ? FieldShape{ftVarBytes, columnSize}
                                                    : FieldShape{ftBlob, 0};
    case -4: return {ftBlob, 0};                                                 // LONGVARBINARY
    case -11: return {ftGuid, 38};
    default: return {ftString, defaultTextSize};
    }
    // clang-format on
}

// Field::Alignment right-aligns exactly these types.
bool isNumericType(TFieldType t) {
    switch (t) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftAutoInc:
    case ftLargeint:
    case ftFMTBcd: return true;
    default: return false;
    }
}

// ftGuid counts as text here, so Field::setAsString stores an empty string for a GUID column
// instead of null.
bool isTextType(TFieldType t) {
    return t == ftString || t == ftFixedChar || t == ftWideString || t == ftMemo ||
           t == ftFmtMemo || t == ftOraClob || t == ftGuid;
}

bool isBinaryType(TFieldType t) {
    switch (t) {
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: return true;
    default: return false;
    }
}
