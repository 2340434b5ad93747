/*
 * Builds the writer that matches a local table type, and provides the digit-widening step that
 * writers call for each value of a numeric column sized from the data.
 */
#include "engine/tablewriter.h"

#include "engine/asciiwriter.h"
#include "engine/dbfwriter.h"
#include "engine/engineerror.h"
#include "engine/paradoxwriter.h"
#include "engine/tablevalues.h"

std::unique_ptr<TableWriter> makeTableWriter(TTableType type, const QString& path) {
    switch (type) {
    case ttParadox: return std::make_unique<ParadoxWriter>(path);
    case ttDBase: return std::make_unique<DbfWriter>(DbfWriter::Flavour::DBase, path);
    case ttFoxPro: return std::make_unique<DbfWriter>(DbfWriter::Flavour::FoxPro, path);
    case ttASCII: return std::make_unique<AsciiWriter>(path);
    // ttDefault names no format, so it leaves the switch and reaches the error below, as any value
    // the switch does not list would.
    case ttDefault: break;
    }
    throw EngineError(QStringLiteral("No table type chosen for %1.").arg(path));
}

void widenDigits(const TableField& field, const QByteArray& value, int& intDigits,
                 int& fracDigits) {
    const auto d = TableValues::digits(field.type, value);
    if (!d)
        fieldError(field, QStringLiteral("the value %1 is not a number a table can hold.")
                              .arg(QString::fromUtf8(value)));
    // The widths only grow: after "12.5" and "3.125", intDigits is 2 and fracDigits is 3.
    intDigits = std::max(intDigits, int(d->integer.size()));
    fracDigits = std::max(fracDigits, int(d->fraction.size()));
}
