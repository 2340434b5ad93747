#pragma once

#include <QString>
#include <optional>

// The engine's field data types, in the engine's numbering (0 to 37).
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFmtMemo,
    ftParadoxOle,
    ftDBaseOle,
    ftTypedBinary,
    ftCursor,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftADT,
    ftArray,
    ftReference,
    ftDataSet,
    ftOraBlob,
    ftOraClob,
    ftVariant,
    ftInterface,
    ftIDispatch,
    ftGuid,
    ftTimeStamp,
    ftFMTBcd
};

constexpr int fieldTypeCount = ftFMTBcd + 1;

// "ftUnknown" ... "ftFMTBcd"; an out-of-range value gives "ftUnknown".
QString fieldTypeName(TFieldType type);

// A column's engine type and size, as the type table of README.md gives them.
struct FieldShape {
    TFieldType type = ftUnknown;
    int size = 0;
    // Exact numbers: the declared number of digits, 0 when the server gives none.
    int precision = 0;
};

// PostgreSQL column: type oid and type modifier from the row description.
FieldShape pgFieldShape(unsigned oid, int typmod);
// A declared SQL type as SQLite keeps it ("numeric(10,2)", "varchar(30)", ...).
FieldShape declaredFieldShape(const QString& declaredType);
// The same, or nothing when the type name is not one the table knows.
std::optional<FieldShape> knownDeclaredShape(const QString& declaredType);
// An ODBC column: SQL data type, column size and decimal digits.
FieldShape odbcFieldShape(int sqlType, int columnSize, int decimalDigits);

// Exact numbers of up to 18 digits fit a BCD; wider ones are FMTBcd. Size is the scale.
FieldShape decimalShape(int precision, int scale);

bool isNumericType(TFieldType type);
bool isTextType(TFieldType type);
bool isBinaryType(TFieldType type);
