/*
 * Writes a fixed-width text table with a companion .sch schema naming each field's type, width,
 * decimals and offset. define maps every source field to a Column, measure widens data-sized
 * columns from each scanned record, createFiles fixes the remaining widths and writes the schema,
 * write pads one record per CRLF line and finishFiles flushes and commits. Both files go to
 * reserved temporary names and only replace the table at commit.
 */
#include "export/asciiwriter.h"

#include "engine/engineerror.h"
#include "export/tablevalues.h"
#include "platform/cp1252.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <cerrno>

AsciiWriter::AsciiWriter(const QString& path) : m_path(path), m_schemaPath(schemaPath(path)) {}

QString AsciiWriter::schemaPath(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty()
                             ? info.fileName()
                             : info.fileName().left(info.fileName().size() - suffix.size() - 1);
    // The schema takes upper case only when the table's suffix is all capitals with at least one
    // letter: "data/Sales.TXT" gives "data/Sales.SCH", while "x.123" or a name without suffix
    // gives ".sch".
    const bool upper =
        !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    return info.dir().filePath(base + (upper ? QStringLiteral(".SCH") : QStringLiteral(".sch")));
}

void AsciiWriter::define(const QList<TableField>& fields) {
    using namespace TableValues;
    QSet<QString> used; // field names, unique without regard to case
    for (const TableField& f : fields) {
        Column c;
        c.field = f;
        // The schema separates its items by commas.
        QString name;
        // Commas and control characters become '_', as the schema separates its items by commas.
        for (const QChar ch : f.name)
            name += (ch == QLatin1Char(',') || ch.unicode() < 32) ? QLatin1Char('_') : ch;
        c.name = name;
        // A clashing name gets the first free suffix: fields "A", "a", "A" become "A", "a_1" and
        // "A_2".
        for (int i = 1; used.contains(c.name.toUpper()); ++i)
            c.name = name + QLatin1Char('_') + QString::number(i);
        used.insert(c.name.toUpper());
        const TFieldType t = f.type;
        // Text with a declared size keeps that width; text without one, memos, times and
        // timestamps are sized from the data and measured as text.
        if (isCharType(t) && f.size > 0) {
            c.type = QStringLiteral("CHAR");
            c.width = f.size;
        } else if (isCharType(t) || isMemoType(t) || t == ftTime || t == ftDateTime ||
                   t == ftTimeStamp) {
            c.type = t == ftTime                             ? QStringLiteral("TIME")
                     : (t == ftDateTime || t == ftTimeStamp) ? QStringLiteral("TIMESTAMP")
                                                             : QStringLiteral("CHAR");
            c.sizeFromData = true;
        } else if (t == ftSmallint) {
            c.type = QStringLiteral("SHORT");
            // These widths hold the sign and every digit of the type's most negative value: 6 for
            // 16-bit, 11 for 32-bit and 20 for 64-bit integers.
            c.width = 6;
            c.numeric = true;
        } else if (t == ftInteger || t == ftWord || t == ftAutoInc) {
            c.type = QStringLiteral("LONGINT");
            c.width = 11;
            c.numeric = true;
        } else if (t == ftLargeint) {
            c.type = QStringLiteral("NUMBER");
            c.width = 20;
            c.numeric = true;
        } else if (isExactType(t) || t == ftFloat || t == ftCurrency) {
            c.type = t == ftCurrency  ? QStringLiteral("CURRENCY")
                     : isExactType(t) ? QStringLiteral("NUMBER")
                                      : QStringLiteral("FLOAT");
            c.numeric = true;
            c.sizeFromData = true;
        } else if (t == ftBoolean) {
            c.type = QStringLiteral("BOOL");
            c.width = 1;
        } else if (t == ftDate) {
            c.type = QStringLiteral("DATE");
            c.width = 10;
        } else if (isBinaryType(t)) {
            fieldError(f, QStringLiteral("binary values (%1) cannot be stored in an ASCII table.")
                              .arg(fieldTypeName(t)));
        } else {
            fieldError(f, QStringLiteral("values of type %1 cannot be stored in a table.")
                              .arg(fieldTypeName(t)));
        }
        m_columns.append(c);
    }
}

bool AsciiWriter::sizesFromData() const { return anySizedFromData(m_columns); }

void AsciiWriter::measure(const TableRecord& record) {
    for (int i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        // Nulls never widen a column, since write fills them with spaces.
        if (!c.sizeFromData || TableValues::isNull(record, i))
            continue;
        if (!c.numeric) {
            c.textLength = std::max(c.textLength, int(TableValues::text(record, i).size()));
            continue;
        }
        widenDigits(c.field, TableValues::canonical(record, i), c.intDigits, c.fracDigits);
    }
}

void AsciiWriter::reserveFiles() {
    m_schemaTemp = m_files.reserve(m_schemaPath);
    m_file.setFileName(m_files.reserve(m_path));
}

void AsciiWriter::put(const QByteArray& bytes) {
    // errno is cleared so the value read after a short write belongs to this write.
    errno = 0;
    if (m_file.write(bytes) != bytes.size()) {
        const int error = errno;
        throw EngineError(FileReplacement::cannotCreate(m_path, writeFailureReason(m_file, error)));
    }
}

void AsciiWriter::createFiles() {
    QByteArray schema = '[' + Cp1252::encode(QFileInfo(m_path).completeBaseName()) + "]\r\n" +
                        "FILETYPE=FIXED\r\nCHARSET=ANSIINTL\r\n";
    int offset = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        if (c.sizeFromData && c.numeric) {
            const bool exact = TableValues::isExactType(c.field.type);
            // Exact types with a declared size use it as the number of decimals; otherwise the
            // widest fraction seen is used.
            c.decimals = exact && c.field.size > 0 ? c.field.size : c.fracDigits;
            // One place for the sign, at least one integer digit, and the point only when there
            // are decimals: 3 integer and 2 fraction digits give 1 + 3 + 3 = 7, enough for
            // "-123.45".
            c.width = 1 + std::max(c.intDigits, 1) + (c.decimals > 0 ? c.decimals + 1 : 0);
        } else if (c.sizeFromData) {
            c.width = std::max(c.textLength, 1);
        }
        // Each item is padded to two digits; offset is the running sum of the widths before it, so
        // the first field starts at 00.
        schema += Cp1252::encode(QStringLiteral("Field%1=%2,%3,%4,%5,%6\r\n")
                                     .arg(i + 1)
                                     .arg(c.name, c.type)
                                     .arg(c.width, 2, 10, QLatin1Char('0'))
                                     .arg(c.decimals, 2, 10, QLatin1Char('0'))
                                     .arg(offset, 2, 10, QLatin1Char('0')));
        offset += c.width;
    }
    QFile sch(m_schemaTemp);
    if (!sch.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EngineError(FileReplacement::cannotCreate(m_schemaPath, sch.errorString()));
    errno = 0;
    if (sch.write(schema) != schema.size() || !sch.flush()) {
        const int error = errno;
        throw EngineError(
            FileReplacement::cannotCreate(m_schemaPath, writeFailureReason(sch, error)));
    }
    // The schema is complete and closed before the data file is opened, so a schema failure leaves
    // no data file open.
    sch.close();
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EngineError(FileReplacement::cannotCreate(m_path, m_file.errorString()));
}

void AsciiWriter::write(const TableRecord& source) {
    QByteArray& line = m_line;
    line.resize(0);
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (TableValues::isNull(source, i)) {
            // A null fills its whole width with spaces, keeping every later field at its schema
            // offset.
            line.append(c.width, ' ');
            continue;
        }
        QByteArray text;
        const TFieldType t = c.field.type;
        if (c.numeric) {
            const QByteArrayView value = TableValues::canonical(source, i);
            const auto d = TableValues::digits(t, value);
            if (!d)
                fieldError(c.field, QStringLiteral("the value %1 is not a number a table can hold.")
                                        .arg(QString::fromUtf8(value)));
            // An exact value with more decimals than the column holds is refused rather than
            // rounded.
            if (TableValues::isExactType(t) && d->fraction.size() > c.decimals)
                fieldError(c.field, QStringLiteral("the value %1 has more than %2 decimals.")
                                        .arg(QString::fromUtf8(value))
                                        .arg(c.decimals));
            // Integers are written without a fraction; other numbers are padded or cut to the
            // column's decimal count by fixed.
            text = TableValues::isIntegerType(t) ? d->fixed(0) : d->fixed(c.decimals);
        } else if (t == ftBoolean) {
            text = TableValues::boolean(source, i) ? "T" : "F";
        } else {
            text = TableValues::text(source, i);
        }
        // Text longer than a fixed-width field is refused rather than cut, so no value is silently
        // shortened.
        if (text.size() > c.width)
            fieldError(c.field,
                       QStringLiteral("a value of %1 characters does not fit a field of %2.")
                           .arg(text.size())
                           .arg(c.width));
        // Numbers are right-aligned and everything else left-aligned within the field.
        if (c.numeric)
            line.append(c.width - text.size(), ' ');
        line += text;
        if (!c.numeric)
            line.append(c.width - text.size(), ' ');
    }
    line += "\r\n";
    put(line);
}

void AsciiWriter::finishFiles() {
    errno = 0;
    if (!m_file.flush()) {
        const int error = errno;
        throw EngineError(FileReplacement::cannotCreate(m_path, writeFailureReason(m_file, error)));
    }
    m_file.close();
    // Only after the flush succeeds does commit replace the old table; any earlier throw leaves it
    // as it was.
    m_files.commit();
}
