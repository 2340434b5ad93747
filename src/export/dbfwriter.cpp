/*
 * Writes query results as a dBase or FoxPro table: a .dbf file of fixed-length records and, when
 * any column is a memo, a .dbt or .fpt file of block-aligned memo entries. define maps each field
 * to a column type and width. Columns sized from data gather their widths in measure and are fixed
 * in createFiles, which also writes the headers. write appends one record per call and moves long
 * text into the memo file. finishFiles writes the end mark, patches the record count and the
 * memo's next-block pointer, and commits both files through the FileReplacement.
 */
#include "export/dbfwriter.h"

#include "engine/engineerror.h"
#include "export/tablevalues.h"
#include "platform/writefailure.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <cerrno>
#include <cstdio>

namespace {

constexpr int maxNameLength = 10;
constexpr int maxCharLength = 254;
constexpr int maxNumericLength = 20;
constexpr int maxDecimals = 15;
constexpr int maxFields = 255;
// A memo column in the .dbf holds only the block number of its entry, as ten characters.
constexpr int memoFieldLength = 10;
// FoxPro memo blocks are 64 bytes after a 512-byte header; dBase uses 512-byte blocks and a
// one-block header.
constexpr int foxBlockSize = 64;
constexpr int foxHeaderSize = 512;
constexpr int dbaseBlockSize = 512;
constexpr char windowsAnsi = 0x03; // language driver / code page mark of Windows-1252

// Field names: at most ten letters, digits and underscores, beginning with a
// letter, unique without regard to case.
QByteArray fieldName(const QString& name, QSet<QByteArray>& used) {
    // Any character other than A-Z, a-z, 0-9 and _ becomes an underscore, and lower case is
    // raised, so "order date" becomes "ORDER_DATE".
    QByteArray n;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool keep =
            (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
        n += keep ? char(u >= 'a' && u <= 'z' ? u - 32 : u) : '_';
    }
    // A name that is empty or starts with a digit or underscore gets a leading F: "2nd" becomes
    // "F2ND".
    if (n.isEmpty() || !(n[0] >= 'A' && n[0] <= 'Z'))
        n.prepend('F');
    n.truncate(maxNameLength);
    QByteArray unique = n;
    // A clash gets _1, _2 and so on, with the base shortened so the name still fits ten
    // characters. A second "customer_id" is first cut to "CUSTOMER_I", then becomes "CUSTOMER_1".
    for (int i = 1; used.contains(unique); ++i) {
        const QByteArray tail = '_' + QByteArray::number(i);
        unique = n.left(maxNameLength - tail.size()) + tail;
    }
    used.insert(unique);
    return unique;
}

// Spaces go on the left when right is set, otherwise on the right. An input longer than length is
// left whole.
QByteArray padded(QByteArray bytes, int length, bool right = false) {
    if (right)
        return bytes.rightJustified(length, ' ');
    return bytes.leftJustified(length, ' ');
}

} // namespace

// The memo path is worked out even when there is no memo column, because reserveFiles removes an
// old memo file by that name.
DbfWriter::DbfWriter(Flavour flavour, const QString& path)
    : m_flavour(flavour), m_path(path), m_memoPath(memoPath(path, flavour)),
      m_blockSize(flavour == Flavour::FoxPro ? foxBlockSize : dbaseBlockSize) {}

// Replaces the last suffix with fpt or dbt. The new suffix is upper case only when the old one has
// letters and all of them are capitals: "DATA.DBF" gives "DATA.FPT", while "data.Dbf" and "data.1"
// give lower case.
QString DbfWriter::memoPath(const QString& tablePath, Flavour flavour) {
    const QFileInfo info(tablePath);
    QString ext = flavour == Flavour::FoxPro ? QStringLiteral("fpt") : QStringLiteral("dbt");
    const QString suffix = info.suffix();
    if (!suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower())
        ext = ext.toUpper();
    // A name without a suffix keeps its whole file name and gets the extension added.
    const QString base = info.suffix().isEmpty()
                             ? info.fileName()
                             : info.fileName().left(info.fileName().size() - suffix.size() - 1);
    return info.dir().filePath(base + QLatin1Char('.') + ext);
}

void DbfWriter::define(const QList<TableField>& fields) {
    if (fields.size() > maxFields)
        throw EngineError(QStringLiteral("Table %1: %2 fields are more than the %3 a table holds.")
                              .arg(m_path)
                              .arg(fields.size())
                              .arg(maxFields));
    QSet<QByteArray> used;
    using namespace TableValues;
    for (const TableField& f : fields) {
        Column c;
        c.field = f;
        c.name = fieldName(f.name, used);
        const TFieldType t = f.type;
        // Text with a size from 1 to 254 becomes a character column; longer or unsized text goes
        // to the memo file.
        if (isCharType(t)) {
            if (f.size > 0 && f.size <= maxCharLength) {
                c.type = 'C';
                c.length = f.size;
            } else {
                c.type = 'M';
            }
        } else if (isMemoType(t)) {
            c.type = 'M';
        } else if (t == ftSmallint) {
            c.type = 'N';
            c.length = 6;
        } else if (t == ftInteger || t == ftWord || t == ftAutoInc) {
            c.type = 'N';
            c.length = 11;
        } else if (t == ftLargeint) {
            c.type = 'N';
            c.length = 20;
        } else if (isExactType(t)) {
            c.type = 'N';
            const int scale = f.size;
            // For exact numbers, size is the scale and precision is the total digit count. The
            // width counts a sign, at least one integer digit, and the point with its decimals:
            // precision 10 and scale 2 give 1 + 8 + 3 = 12.
            const int width = 1 + std::max(f.precision - scale, 1) + (scale > 0 ? scale + 1 : 0);
            // An exact number with no precision, over 20 characters or over 15 decimals is sized
            // from the data instead.
            if (f.precision > 0 && width <= maxNumericLength && scale <= maxDecimals) {
                c.length = width;
                c.decimals = scale;
            } else {
                c.sizeFromData = true;
            }
        } else if (t == ftFloat || t == ftCurrency) {
            c.type = 'N';
            c.sizeFromData = true;
        } else if (t == ftBoolean) {
            c.type = 'L';
            c.length = 1;
        } else if (t == ftDate) {
            c.type = 'D';
            c.length = 8;
        } else if (t == ftTime || t == ftDateTime || t == ftTimeStamp) {
            c.type = 'C';
            c.sizeFromData = true;
        } else if (isBinaryType(t)) {
            // Binary values, and below them any type not listed, are reported through fieldError.
            fieldError(f, QStringLiteral("binary values (%1) cannot be stored in a %2 table.")
                              .arg(fieldTypeName(t), m_flavour == Flavour::FoxPro
                                                         ? QStringLiteral("FoxPro")
                                                         : QStringLiteral("dBase")));
        } else {
            fieldError(f, QStringLiteral("values of type %1 cannot be stored in a table.")
                              .arg(fieldTypeName(t)));
        }
        // Every memo column is ten characters wide in the record, and one such column is enough to
        // need the memo file.
        if (c.type == 'M') {
            c.length = memoFieldLength;
            m_hasMemo = true;
        }
        m_columns.append(c);
    }
}

bool DbfWriter::sizesFromData() const { return anySizedFromData(m_columns); }

// Only columns sized from data are measured, and nulls never widen them. Character columns keep
// their longest text in bytes; numeric columns keep the most integer and fraction digits seen,
// through widenDigits.
void DbfWriter::measure(const TableRecord& record) {
    for (int i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        if (!c.sizeFromData || TableValues::isNull(record, i))
            continue;
        if (c.type == 'C') {
            c.textLength = std::max(c.textLength, int(TableValues::text(record, i).size()));
            continue;
        }
        widenDigits(c.field, TableValues::canonical(record, i), c.intDigits, c.fracDigits);
    }
}

// The files are later opened under the names FileReplacement hands out, not at their targets, so
// the targets change only on commit.
void DbfWriter::reserveFiles() {
    m_dbf.setFileName(m_files.reserve(m_path));
    if (m_hasMemo)
        m_memo.setFileName(m_files.reserve(m_memoPath));
    else
        m_files.removeOnCommit(m_memoPath); // a memo file without memo fields confuses readers
}

void DbfWriter::sizeColumn(Column& c) {
    if (!c.sizeFromData)
        return;
    if (c.type == 'C') {
        // A column whose values were all null or empty still gets a width: 15 for times, 26 for
        // date-times, 32 otherwise.
        const int fallback = c.field.type == ftTime ? 15 : c.field.type == ftDateTime ? 26 : 32;
        c.length = c.textLength > 0 ? c.textLength : fallback;
        if (c.length > maxCharLength)
            fieldError(c.field, QStringLiteral("values of %1 characters do not fit a character "
                                               "field of at most %2.")
                                    .arg(c.length)
                                    .arg(maxCharLength));
        return;
    }
    // At least one integer digit is kept, so a column of values like 0.5 still has room for the 0
    // before the point.
    const int integer = std::max(c.intDigits, 1);
    if (TableValues::isExactType(c.field.type)) {
        // Exact numbers keep every digit, or the copy fails.
        c.decimals = c.field.size > 0 ? c.field.size : c.fracDigits;
        // Worked example: with no declared scale and values up to 12345.678, decimals is 3 and
        // length is 1 + 5 + 4 = 10.
        c.length = 1 + integer + (c.decimals > 0 ? c.decimals + 1 : 0);
        if (c.decimals > maxDecimals || c.length > maxNumericLength)
            fieldError(c.field, QStringLiteral("numbers of %1 integer and %2 decimal digits do not "
                                               "fit a numeric field of at most %3 characters and "
                                               "%4 decimals.")
                                    .arg(integer)
                                    .arg(c.decimals)
                                    .arg(maxNumericLength)
                                    .arg(maxDecimals));
        return;
    }
    if (1 + integer > maxNumericLength)
        fieldError(c.field,
                   QStringLiteral("numbers of %1 integer digits do not fit a numeric field "
                                  "of at most %2 characters.")
                       .arg(integer)
                       .arg(maxNumericLength));
    // Floating-point values keep the decimals that fit the field.
    const int room = maxNumericLength - 1 - integer - 1;
    // A column with no digits measured gets four decimals. Otherwise it keeps the most decimals
    // seen, capped at 15 and at the room.
    const int wanted = c.intDigits == 0 && c.fracDigits == 0 ? 4 : c.fracDigits;
    c.decimals = std::clamp(std::min(wanted, maxDecimals), 0, std::max(room, 0));
    c.length = 1 + integer + (c.decimals > 0 ? c.decimals + 1 : 0);
}

// A write, seek or flush that failed: the system's reason, taken from errno
// before anything else can change it.
void DbfWriter::failed(QFile& file, const QString& target) {
    const int error = errno;
    throw EngineError(FileReplacement::cannotCreate(target, writeFailureReason(file, error)));
}

void DbfWriter::put(QFile& file, const QByteArray& bytes, const QString& target) {
    // errno is cleared so that failed reports a reason set by this write only, not an older one.
    errno = 0;
    if (file.write(bytes) != bytes.size())
        failed(file, target);
}

void DbfWriter::createFiles() {
    // One byte for the status byte that starts every record, which write fills with a space.
    m_recordLength = 1;
    for (Column& c : m_columns) {
        sizeColumn(c);
        m_recordLength += c.length;
    }
    // The header keeps the record length in 16 bits, so a longer record cannot be described.
    if (m_recordLength > 0xFFFF)
        throw EngineError(QStringLiteral("Table %1: a record of %2 bytes is longer than the %3 a "
                                         "table holds.")
                              .arg(m_path)
                              .arg(m_recordLength)
                              .arg(0xFFFF));
    if (!m_dbf.open(QIODevice::ReadWrite | QIODevice::Truncate))
        throw EngineError(FileReplacement::cannotCreate(m_path, m_dbf.errorString()));

    // The header is 32 bytes, plus 32 per field descriptor, plus the closing CR: three fields give
    // 32 + 96 + 1 = 129.
    const int headerLength = 32 + 32 * int(m_columns.size()) + 1;
    QByteArray header(32, '\0');
    const bool fox = m_flavour == Flavour::FoxPro;
    // The first byte depends on the flavour and on whether a memo file goes with the table.
    header[0] = char(m_hasMemo ? (fox ? 0xF5 : 0x83) : 0x03);
    const QDate today = QDate::currentDate();
    // The date of the last update is stored as years since 1900, month and day, one byte each.
    header[1] = char(today.year() - 1900);
    header[2] = char(today.month());
    header[3] = char(today.day());
    // Bytes 4 to 7, the record count, stay zero here; finishFiles patches them once the count is
    // known.
    qToLittleEndian<quint16>(quint16(headerLength), header.data() + 8);
    qToLittleEndian<quint16>(quint16(m_recordLength), header.data() + 10);
    header[29] = windowsAnsi;
    int offset = 1;
    for (const Column& c : std::as_const(m_columns)) {
        QByteArray d(32, '\0');
        // fieldName keeps names to ten bytes, so the name area always ends with a zero byte.
        for (int i = 0; i < c.name.size(); ++i)
            d[i] = c.name[i];
        d[11] = c.type;
        // Only FoxPro descriptors carry the field's offset in the record, starting at 1, after the
        // status byte.
        if (fox)
            qToLittleEndian<quint32>(quint32(offset), d.data() + 12);
        d[16] = char(c.length);
        d[17] = char(c.decimals);
        header += d;
        offset += c.length;
    }
    // The CR that closes the descriptors is the last byte counted in headerLength.
    header += '\r';
    put(m_dbf, header, m_path);

    if (m_hasMemo) {
        if (!m_memo.open(QIODevice::ReadWrite | QIODevice::Truncate))
            throw EngineError(FileReplacement::cannotCreate(m_memoPath, m_memo.errorString()));
        QByteArray memoHeader(fox ? foxHeaderSize : dbaseBlockSize, '\0');
        // FoxPro stores its block size big-endian at byte 6 of the memo header.
        if (fox)
            qToBigEndian<quint16>(quint16(foxBlockSize), memoHeader.data() + 6);
        // The header takes 512 bytes, which is eight FoxPro blocks or one dBase block, so the
        // first entry starts at block 8 or 1.
        m_nextBlock = quint32(memoHeader.size() / m_blockSize);
        put(m_memo, memoHeader, m_memoPath);
    }
}

QByteArray DbfWriter::numericText(const Column& c, QByteArrayView canonical) const {
    // digits splits the value into integer and fraction digits. Exact numbers with more decimals
    // than the column are refused, not rounded; floats go straight to fixed with the column's
    // decimals.
    const auto d = TableValues::digits(c.field.type, canonical);
    if (!d)
        fieldError(c.field, QStringLiteral("the value %1 is not a number a table can hold.")
                                .arg(QString::fromUtf8(canonical)));
    if (TableValues::isExactType(c.field.type) && d->fraction.size() > c.decimals)
        fieldError(c.field, QStringLiteral("the value %1 has more than %2 decimals.")
                                .arg(QString::fromUtf8(canonical))
                                .arg(c.decimals));
    const QByteArray text = d->fixed(c.decimals);
    if (text.size() > c.length)
        fieldError(c.field, QStringLiteral("the value %1 does not fit a numeric field of %2 "
                                           "characters.")
                                .arg(QString::fromUtf8(canonical))
                                .arg(c.length));
    return text;
}

quint32 DbfWriter::writeMemo(const Column& c, const QByteArray& data) {
    // Returns the block where this entry starts and moves m_nextBlock past it. m_memoBytes is
    // reused from call to call.
    const quint32 block = m_nextBlock;
    QByteArray& bytes = m_memoBytes;
    bytes.resize(0);
    if (m_flavour == Flavour::FoxPro) {
        char head[8];
        // A FoxPro entry starts with an 8-byte big-endian head: the type, then the data length.
        qToBigEndian<quint32>(1, head); // text
        qToBigEndian<quint32>(quint32(data.size()), head + 4);
        bytes.append(head, 8);
        bytes += data;
    } else {
        // A dBase III memo ends at its first end-of-file mark.
        if (data.contains('\x1a'))
            fieldError(c.field, QStringLiteral("a dBase memo cannot hold the character 26 "
                                               "(end of file)."));
        bytes += data;
        // Two end marks close a dBase entry.
        bytes += "\x1a\x1a";
    }
    // Entries are padded to whole blocks. 100 bytes of FoxPro text plus the 8-byte head need 2
    // blocks of 64, so 20 zero bytes follow.
    const qint64 blocks = (bytes.size() + m_blockSize - 1) / m_blockSize;
    bytes.append(blocks * m_blockSize - bytes.size(), '\0');
    // Block numbers are 32 bits in the files; this check stops the counter from wrapping.
    if (qint64(m_nextBlock) + blocks > qint64(0xFFFFFFFF))
        throw EngineError(QStringLiteral("Table %1: the memo file is full.").arg(m_memoPath));
    put(m_memo, bytes, m_memoPath);
    m_nextBlock += quint32(blocks);
    return block;
}

void DbfWriter::write(const TableRecord& source) {
    // The header keeps the record count in 32 bits, so one more record would wrap it.
    if (m_records == 0xFFFFFFFFu)
        throw EngineError(QStringLiteral("Table %1 is full.").arg(m_path));
    QByteArray& record = m_record;
    record.resize(0);
    record += ' ';
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (TableValues::isNull(source, i)) {
            // A null is blanks across the column's width, except a logical, which takes a single
            // question mark.
            record.append(c.type == 'L' ? 1 : c.length, c.type == 'L' ? '?' : ' ');
            continue;
        }
        const QByteArrayView value = TableValues::canonical(source, i);
        switch (c.type) {
        case 'C': {
            const QByteArray text = TableValues::text(source, i);
            if (text.size() > c.length)
                fieldError(c.field, QStringLiteral("a value of %1 characters does not fit a "
                                                   "character field of %2.")
                                        .arg(text.size())
                                        .arg(c.length));
            // Text is left-aligned and padded with spaces; numbers below are right-aligned.
            record += text;
            record.append(c.length - text.size(), ' ');
            break;
        }
        case 'N': {
            const QByteArray text = numericText(c, value);
            record.append(c.length - text.size(), ' ');
            record += text;
            break;
        }
        case 'L': record += TableValues::boolean(source, i) ? 'T' : 'F'; break;
        case 'D': {
            const QDate d = TableValues::date(value);
            if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                fieldError(c.field, QStringLiteral("the date %1 cannot be stored in a table.")
                                        .arg(QString::fromUtf8(value)));
            char digits[9];
            // Dates are eight digits, year, month, day, which is why years outside 1 to 9999 are
            // refused above.
            std::snprintf(digits, sizeof digits, "%04d%02d%02d", d.year(), d.month(), d.day());
            record.append(digits, 8);
            break;
        }
        case 'M': {
            const QByteArray text = TableValues::text(source, i);
            // Empty text writes no memo entry; its block pointer stays blank, the same as a null.
            if (text.isEmpty())
                record.append(c.length, ' ');
            else
                record += padded(QByteArray::number(writeMemo(c, text)), c.length, true);
            break;
        }
        }
    }
    put(m_dbf, record, m_path);
    ++m_records;
}

void DbfWriter::finishFiles() {
    // The end-of-file mark follows the last record.
    put(m_dbf, QByteArray(1, '\x1a'), m_path);
    QByteArray count(4, '\0');
    qToLittleEndian<quint32>(m_records, count.data());
    errno = 0;
    // Back to byte 4 to fill in the record count that createFiles left at zero.
    if (!m_dbf.seek(4))
        failed(m_dbf, m_path);
    put(m_dbf, count, m_path);
    errno = 0;
    if (!m_dbf.flush())
        failed(m_dbf, m_path);
    m_dbf.close();
    if (m_hasMemo) {
        QByteArray next(4, '\0');
        // The memo file's first four bytes hold the next free block: big-endian for FoxPro,
        // little-endian for dBase.
        if (m_flavour == Flavour::FoxPro)
            qToBigEndian<quint32>(m_nextBlock, next.data());
        else
            qToLittleEndian<quint32>(m_nextBlock, next.data());
        errno = 0;
        if (!m_memo.seek(0))
            failed(m_memo, m_memoPath);
        put(m_memo, next, m_memoPath);
        errno = 0;
        if (!m_memo.flush())
            failed(m_memo, m_memoPath);
        m_memo.close();
    }
    // Only after both files are flushed and closed do they replace their targets, together, along
    // with the removal of an old memo file when none was written.
    m_files.commit();
}
