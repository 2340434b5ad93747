#include "export/xlsxexportwriter.h"

#include "engine/field.h"
#include "engine/query.h"
#include "export/tablevalues.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QHash>

#include <xlsxwriter.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>

namespace {

// The decimal value of a number's text as sign, significant digits and the
// power of ten of the last one: "-12.50" and "-1.25e1" both give (-, "125", -1).
struct Decimal {
    bool negative = false;
    QByteArray digits; // no leading or trailing zeros; empty for zero
    int exponent = 0;
    bool operator==(const Decimal& o) const {
        return negative == o.negative && digits == o.digits && exponent == o.exponent;
    }
};

std::optional<Decimal> decimal(QByteArrayView text) {
    Decimal d;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        d.negative = text[i++] == '-';
    bool point = false;
    qsizetype count = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++count;
            if (!d.digits.isEmpty() || c != '0') // leading zeros say nothing
                d.digits += c;
            if (point)
                --d.exponent; // the exponent is that of the last digit
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (count == 0)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != 'e' && text[i] != 'E')
            return std::nullopt;
        int e = 0;
        const char* first = text.data() + i + 1;
        const char* last = text.data() + text.size();
        if (first < last && *first == '+')
            ++first;
        const auto [end, ec] = std::from_chars(first, last, e);
        if (ec != std::errc() || end != last)
            return std::nullopt;
        d.exponent += e;
    }
    while (d.digits.endsWith('0')) {
        d.digits.chop(1);
        ++d.exponent;
    }
    if (d.digits.isEmpty()) {
        d.negative = false;
        d.exponent = 0;
    }
    return d;
}

// libxlsxwriter writes a number with 16 significant digits ("%.16G").
constexpr qsizetype writtenDigits = 16;

// The value of a number's text when a double holds it without rounding and
// its 16 digits in the file still read back as that double.
std::optional<double> exactDouble(QByteArrayView text) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v))
        return std::nullopt;
    char shortest[32];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, v);
    const auto a = decimal(text);
    const auto b = decimal(QByteArrayView(shortest, r.ptr - shortest));
    if (!a || !b || !(*a == *b) || b->digits.size() > writtenDigits)
        return std::nullopt;
    return v;
}

// Integers of up to 53 bits (16 digits at most) are exact in a double.
std::optional<double> exactInteger(QByteArrayView text) {
    qint64 v = 0;
    const char* last = text.data() + text.size();
    const auto [end, ec] = std::from_chars(text.data(), last, v);
    constexpr qint64 limit = qint64(1) << 53;
    if (ec != std::errc() || end != last || v > limit || v < -limit)
        return std::nullopt;
    return double(v);
}

std::optional<double> money(QByteArrayView text) {
    const auto v = TableValues::moneyValue(text);
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    // The digits shown must be those of the double, else it rounded.
    QByteArray shown;
    for (const char c : text)
        if (c >= '0' && c <= '9')
            shown += c;
    char shortest[32];
    const auto r = std::to_chars(shortest, shortest + sizeof shortest, std::fabs(*v),
                                 std::chars_format::fixed);
    QByteArray held;
    for (const char* p = shortest; p < r.ptr; ++p)
        if (*p >= '0' && *p <= '9')
            held += *p;
    const auto trim = [](QByteArray s) {
        while (s.startsWith('0'))
            s.remove(0, 1);
        while (s.endsWith('0'))
            s.chop(1);
        return s;
    };
    if (trim(shown) != trim(held) || trim(held).size() > writtenDigits)
        return std::nullopt;
    return v;
}

int number(QByteArrayView text, qsizetype at, int length, bool* ok) {
    int v = 0;
    if (at + length > text.size()) {
        *ok = false;
        return 0;
    }
    for (int i = 0; i < length; ++i) {
        const char c = text[at + i];
        if (c < '0' || c > '9')
            *ok = false;
        v = v * 10 + (c - '0');
    }
    return v;
}

// "hh:mm:ss[.ffffff]" at the position: hour, minute and seconds; the
// position after it, or nothing.
std::optional<qsizetype> timeOfDay(QByteArrayView text, qsizetype at, lxw_datetime& t,
                                   bool& fraction) {
    bool ok = true;
    t.hour = number(text, at, 2, &ok);
    t.min = number(text, at + 3, 2, &ok);
    const int sec = number(text, at + 6, 2, &ok);
    if (!ok || text[at + 2] != ':' || text[at + 5] != ':' || t.hour > 24 || t.min > 59 || sec > 60)
        return std::nullopt;
    qsizetype i = at + 8;
    double part = 0;
    double scale = 0.1;
    fraction = false;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            part += (text[i] - '0') * scale;
            scale /= 10;
            fraction = true;
        }
    }
    t.sec = sec + part;
    return i;
}

// A date from 1900 to 9999 ("yyyy-mm-dd") and the position after it.
std::optional<qsizetype> calendarDate(QByteArrayView text, lxw_datetime& t) {
    bool ok = text.size() >= 10 && text[4] == '-' && text[7] == '-';
    t.year = number(text, 0, 4, &ok);
    t.month = number(text, 5, 2, &ok);
    t.day = number(text, 8, 2, &ok);
    // Spreadsheet dates begin in 1900; earlier ones (and BC) stay text.
    if (!ok || t.year < 1900 || t.month < 1 || t.month > 12 || t.day < 1 || t.day > 31)
        return std::nullopt;
    if (text.size() > 10 && text.sliced(10).startsWith(" BC"))
        return std::nullopt;
    return 10;
}

// What follows a time may only be a zone offset ("+03", "-02:30").
bool onlyOffset(QByteArrayView rest) {
    if (rest.isEmpty())
        return true;
    if (rest[0] != '+' && rest[0] != '-')
        return false;
    for (const char c : rest.sliced(1))
        if (!(c >= '0' && c <= '9') && c != ':')
            return false;
    return true;
}

// UTF-16 units of UTF-8 text up to the byte where maxUnits is reached.
qsizetype cutAt(QByteArrayView utf8, int maxUnits) {
    int units = 0;
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if ((b & 0xC0) == 0x80)
            continue; // inside a character
        const int n = b >= 0xF0 ? 2 : 1;
        if (units + n > maxUnits)
            return i;
        units += n;
    }
    return utf8.size();
}

// Makes UTF-8 text something a sheet holds: a NUL (which would end the
// library's C string) and bytes that are not UTF-8 become U+FFFD. Returns
// how many characters were replaced.
int holdable(QByteArray& utf8) {
    bool plain = true;
    for (const char c : std::as_const(utf8))
        if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
            plain = false;
            break;
        }
    if (plain || (QByteArrayView(utf8).isValidUtf8() && !utf8.contains('\0')))
        return 0;
    const qsizetype present = utf8.count("\xEF\xBF\xBD"); // U+FFFD already there
    QString text = QString::fromUtf8(utf8);               // invalid bytes become U+FFFD
    text.replace(QChar(0), QChar::ReplacementCharacter);
    utf8 = text.toUtf8();
    return int(utf8.count("\xEF\xBF\xBD") - present);
}

// The escapes of the sheet's XML for what it cannot carry as it is. A text
// that looks like an escape ("_x000D_") has its underscore escaped, so it
// reads back as written; U+FFFE and U+FFFF, which XML forbids, become their
// escapes. The library escapes the control characters itself.
void escapeForSheet(QByteArray& utf8) {
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    qsizetype i = utf8.indexOf('_');
    const bool noncharacter = utf8.contains("\xEF\xBF\xBE") || utf8.contains("\xEF\xBF\xBF");
    if (i < 0 && !noncharacter)
        return;
    QByteArray out;
    out.reserve(utf8.size() + 16);
    for (i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c == '_' && i + 6 < utf8.size() && (utf8[i + 1] == 'x' || utf8[i + 1] == 'X') &&
            isHex(utf8[i + 2]) && isHex(utf8[i + 3]) && isHex(utf8[i + 4]) && isHex(utf8[i + 5]) &&
            utf8[i + 6] == '_') {
            out += "_x005F_";
        } else if (c == '\xEF' && i + 2 < utf8.size() && utf8[i + 1] == '\xBF' &&
                   (utf8[i + 2] == '\xBE' || utf8[i + 2] == '\xBF')) {
            out += utf8[i + 2] == '\xBE' ? "_xFFFE_" : "_xFFFF_";
            i += 2;
        } else {
            out += c;
        }
    }
    utf8 = out;
}

void appendHex(QByteArray& to, QByteArrayView bytes) {
    static const char digits[] = "0123456789abcdef";
    to = "\\x";
    to.reserve(2 + 2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        to += digits[b >> 4];
        to += digits[b & 15];
    }
}

quint32 littleEndian(const char* p, int bytes) {
    quint32 v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    return v;
}

// A member of a zip file, from its central directory.
struct ZipMember {
    quint32 method = 0;
    quint64 packed = 0;
    quint64 size = 0;
    quint64 localHeader = 0;
};

std::optional<QHash<QByteArray, ZipMember>> zipMembers(QFile& file) {
    const qint64 tail = qMin<qint64>(file.size(), 22 + 65535);
    file.seek(file.size() - tail);
    const QByteArray end = file.read(tail);
    const qsizetype at = end.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (at < 0 || end.size() - at < 22)
        return std::nullopt;
    const quint32 count = littleEndian(end.constData() + at + 10, 2);
    const quint32 size = littleEndian(end.constData() + at + 12, 4);
    const quint32 offset = littleEndian(end.constData() + at + 16, 4);
    if (!file.seek(offset))
        return std::nullopt;
    const QByteArray directory = file.read(size);
    QHash<QByteArray, ZipMember> members;
    qsizetype p = 0;
    for (quint32 i = 0; i < count; ++i) {
        if (directory.size() - p < 46 || !directory.sliced(p).startsWith("PK\x01\x02"))
            return std::nullopt;
        const char* h = directory.constData() + p;
        const quint32 nameLength = littleEndian(h + 28, 2);
        const qsizetype next =
            p + 46 + nameLength + littleEndian(h + 30, 2) + littleEndian(h + 32, 2);
        if (next > directory.size())
            return std::nullopt;
        members.insert(directory.sliced(p + 46, nameLength),
                       {littleEndian(h + 10, 2), littleEndian(h + 20, 4), littleEndian(h + 24, 4),
                        littleEndian(h + 42, 4)});
        p = next;
    }
    return members;
}

// The last bytes of a deflated member, unpacked; nothing when it does not unpack.
std::optional<QByteArray> memberEnd(QFile& file, const ZipMember& member) {
    if (member.method != Z_DEFLATED || !file.seek(qint64(member.localHeader)))
        return std::nullopt;
    const QByteArray local = file.read(30);
    if (local.size() < 30 || !local.startsWith("PK\x03\x04"))
        return std::nullopt;
    file.seek(qint64(member.localHeader) + 30 + littleEndian(local.constData() + 26, 2) +
              littleEndian(local.constData() + 28, 2));
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK)
        return std::nullopt;
    QByteArray in;
    QByteArray out(256 * 1024, '\0');
    QByteArray last;
    quint64 left = member.packed;
    int status = Z_OK;
    while (status == Z_OK) {
        if (z.avail_in == 0 && left > 0) {
            in = file.read(qint64(qMin<quint64>(left, 256 * 1024)));
            if (in.isEmpty())
                break;
            left -= quint64(in.size());
            z.next_in = reinterpret_cast<Bytef*>(in.data());
            z.avail_in = uInt(in.size());
        }
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = uInt(out.size());
        status = inflate(&z, Z_NO_FLUSH);
        const qsizetype produced = out.size() - qsizetype(z.avail_out);
        last = (last + out.first(produced)).right(64);
        if (status == Z_BUF_ERROR && z.avail_in == 0 && left == 0)
            break;
        if (status == Z_BUF_ERROR)
            status = Z_OK;
    }
    inflateEnd(&z);
    if (status != Z_STREAM_END)
        return std::nullopt;
    return last;
}

} // namespace

XlsxExportWriter::XlsxExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                   const ExportLook& look, int rowsPerSheet)
    : GridExportWriter(out, columns, look), m_rowsPerSheet(qMax(1, rowsPerSheet)),
      m_cut(columns.size(), false), m_replaced(columns.size(), 0) {
    const auto* file = qobject_cast<QFileDevice*>(&out);
    if (!file)
        throw AppError(QStringLiteral("Cannot write file \"%1\". The workbook is written to a "
                                      "file only.")
                           .arg(m_look.fileName));
    m_path = QFile::encodeName(file->fileName());
    // Its temporary files beside the target, not in a /tmp that may be memory.
    m_tmpdir = QFile::encodeName(QFileInfo(file->fileName()).absolutePath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = m_tmpdir.data();
    m_book = workbook_new_opt(m_path.constData(), &options);
    if (!m_book)
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, QString::fromLocal8Bit(lxw_strerror(
                                                     LXW_ERROR_MEMORY_MALLOC_FAILED))));
    m_title = workbook_add_format(m_book);
    format_set_bold(m_title);
    m_date = workbook_add_format(m_book);
    format_set_num_format(m_date, "yyyy-mm-dd");
    m_dateTime = workbook_add_format(m_book);
    format_set_num_format(m_dateTime, "yyyy-mm-dd hh:mm:ss");
    m_dateTimeFraction = workbook_add_format(m_book);
    format_set_num_format(m_dateTimeFraction, "yyyy-mm-dd hh:mm:ss.000");
    m_time = workbook_add_format(m_book);
    format_set_num_format(m_time, "hh:mm:ss");
    m_money = workbook_add_format(m_book);
    format_set_num_format(m_money, "#,##0.00");
}

XlsxExportWriter::~XlsxExportWriter() {
    if (m_book)
        lxw_workbook_free(m_book); // stopped: nothing is written
}

void XlsxExportWriter::check(int error) const {
    if (error != LXW_NO_ERROR)
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, QString::fromLocal8Bit(
                                                     lxw_strerror(static_cast<lxw_error>(error)))));
}

// libxlsxwriter does not look at its own writes to a sheet's temporary
// file, where the rows go in constant-memory mode; a write that failed
// (a full disk, a file-size limit) shows in the file's error flag, and
// errno still holds why when it is looked at right after the row.
void XlsxExportWriter::checkSheetFile() const {
    FILE* rows = m_sheet ? m_sheet->optimize_tmpfile : nullptr;
    if (rows && std::ferror(rows))
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, systemErrorText(errno)));
}

void XlsxExportWriter::addSheet() {
    ++m_sheets;
    const QByteArray name = "Planilha" + QByteArray::number(m_sheets);
    m_sheet = workbook_add_worksheet(m_book, name.constData());
    if (!m_sheet) // in constant-memory mode, mostly its temporary file
        check(LXW_ERROR_CREATING_TMPFILE);
    m_row = 0;
    // The rows go to the library's file in large writes, not 4 KiB ones.
    if (FILE* rows = m_sheet->optimize_tmpfile) {
        m_rowBuffers.emplace_back(1 << 20, Qt::Uninitialized);
        std::setvbuf(rows, m_rowBuffers.back().data(), _IOFBF, size_t(m_rowBuffers.back().size()));
    }
    for (int c = 0; c < m_columns.size(); ++c) {
        const ExportColumn& col = m_columns[c];
        // A spreadsheet's width unit is a digit of its font, 7 pixels and 5 of margin.
        const double width = col.pixelWidth > 0 ? qMax(0.0, (col.pixelWidth - 5) / 7.0)
                                                : double(qMax(col.displayWidth, 1) + 1);
        check(
            worksheet_set_column(m_sheet, lxw_col_t(c), lxw_col_t(c), qMin(width, 255.0), nullptr));
        QByteArray title = col.title.toUtf8();
        holdable(title);
        escapeForSheet(title);
        check(worksheet_write_string(m_sheet, 0, lxw_col_t(c), title.constData(), m_title));
    }
    worksheet_freeze_panes(m_sheet, 1, 0);
    // The title row goes to the file of rows now; the records follow it there.
    errno = 0;
    lxw_worksheet_write_single_row(m_sheet);
    checkSheetFile();
    m_lastRowWithCells = 0;
}

void XlsxExportWriter::finishSheet() {
    if (!m_sheet)
        return;
    if (!m_columns.isEmpty())
        check(
            worksheet_autofilter(m_sheet, 0, 0, lxw_row_t(m_row), lxw_col_t(m_columns.size() - 1)));
    // The library's bounds of the sheet count the rows written here too.
    if (!m_columns.isEmpty() && lxw_row_t(m_lastRowWithCells) > m_sheet->dim_rowmax)
        m_sheet->dim_rowmax = lxw_row_t(m_lastRowWithCells);
    errno = 0;
    FILE* rows = m_sheet->optimize_tmpfile;
    if (rows && std::fflush(rows) != 0 && !std::ferror(rows))
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, systemErrorText(errno)));
    checkSheetFile();
    // Closing the workbook copies this file into the sheet's part; the copy
    // must hold at least as much.
    m_sheetRowBytes.append(rows ? quint64(std::ftell(rows)) : 0);
}

// A decimal column shows as many decimals as its scale; one format per scale.
lxw_format* XlsxExportWriter::decimalFormat(int scale) {
    if (scale <= 0 || scale > 30)
        return nullptr;
    lxw_format*& format = m_decimals[scale];
    if (!format) {
        format = workbook_add_format(m_book);
        format_set_num_format(format, ("0." + QByteArray(scale, '0')).constData());
    }
    return format;
}

void XlsxExportWriter::header() {
    for (int c = 0; c < m_columns.size(); ++c) {
        QByteArray name;
        for (int n = c + 1; n > 0; n = (n - 1) / 26)
            name.prepend(char('A' + (n - 1) % 26));
        m_columnNames << name;
    }
    addSheet();
}

void XlsxExportWriter::record(int, const Query& query) {
    if (m_row >= m_rowsPerSheet) {
        finishSheet();
        addSheet();
    }
    ++m_row;
    m_rowNumber = QByteArray::number(m_row + 1);
    m_cells.truncate(0);
    for (int c = 0; c < m_columns.size(); ++c) {
        const Field& f = *query.Fields(m_columns[c].field);
        if (!f.IsNull())
            writeCell(c, f);
    }
    writeRow();
}

// A row without cells is left out, as the library leaves it.
void XlsxExportWriter::writeRow() {
    if (m_cells.isEmpty())
        return;
    m_lastRowWithCells = m_row;
    FILE* rows = m_sheet->optimize_tmpfile;
    const QByteArray start = "<row r=\"" + m_rowNumber + "\">";
    errno = 0;
    if (!rows ||
        std::fwrite(start.constData(), 1, size_t(start.size()), rows) != size_t(start.size()) ||
        std::fwrite(m_cells.constData(), 1, size_t(m_cells.size()), rows) !=
            size_t(m_cells.size()) ||
        std::fwrite("</row>", 1, 6, rows) != 6) {
        if (!rows)
            check(LXW_ERROR_CREATING_TMPFILE);
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, systemErrorText(errno)));
    }
}

void XlsxExportWriter::cellStart(int column, lxw_format* format, const char* type) {
    m_cells += "<c r=\"";
    m_cells += m_columnNames[column];
    m_cells += m_rowNumber;
    m_cells += '"';
    if (format) {
        m_cells += " s=\"";
        m_cells += QByteArray::number(lxw_format_get_xf_index(format));
        m_cells += '"';
    }
    if (type) {
        m_cells += " t=\"";
        m_cells += type;
        m_cells += '"';
    }
    m_cells += '>';
}

// The number's text as the library prints it ("%.16G"), without printf.
void XlsxExportWriter::writeNumber(int column, double value, lxw_format* format) {
    cellStart(column, format, nullptr);
    char text[48];
    char* end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 16).ptr;
    for (char* p = text; p < end; ++p)
        if (*p == 'e')
            *p = 'E';
    m_cells += "<v>";
    m_cells.append(text, end - text);
    m_cells += "</v></c>";
}

void XlsxExportWriter::writeCell(int column, const Field& field) {
    const TFieldType type = m_columns[column].type;
    if (type == ftBoolean) {
        const QByteArrayView bytes = field.canonicalView();
        const bool on = bytes == "t" || (bytes != "f" && field.AsBoolean());
        cellStart(column, nullptr, "b");
        m_cells += on ? "<v>1</v></c>" : "<v>0</v></c>";
        return;
    }
    QByteArray text = field.canonical();
    if (isBinaryType(type)) {
        appendHex(m_hex, text);
        writeText(column, m_hex);
        return;
    }
    std::optional<double> value;
    lxw_format* format = nullptr;
    if (TableValues::isIntegerType(type)) {
        value = exactInteger(text);
    } else if (type == ftFloat) {
        value = exactDouble(text);
    } else if (TableValues::isExactType(type)) {
        value = exactDouble(text);
        format = decimalFormat(field.Size()); // 100.50 shows as 100.50
    } else if (type == ftCurrency) {
        value = money(text);
        format = m_money;
    } else if (type == ftDate || type == ftDateTime || type == ftTimeStamp) {
        lxw_datetime t = {};
        bool fraction = false;
        if (const auto end = calendarDate(text, t)) {
            std::optional<qsizetype> rest = *end;
            if (type != ftDate && text.size() > 10 && (text[10] == ' ' || text[10] == 'T'))
                rest = timeOfDay(text, 11, t, fraction);
            // A zone offset is left off: the time is the one the grid shows.
            if (rest && onlyOffset(QByteArrayView(text).sliced(*rest))) {
                const bool withTime = type != ftDate && *rest > 10;
                writeNumber(column, lxw_datetime_to_excel_datetime(&t),
                            !withTime  ? m_date
                            : fraction ? m_dateTimeFraction
                                       : m_dateTime);
                return;
            }
        }
    } else if (type == ftTime) {
        lxw_datetime t = {};
        bool fraction = false;
        const auto end = text.size() >= 8 ? timeOfDay(text, 0, t, fraction) : std::nullopt;
        if (end && *end == text.size()) {
            value = (t.hour * 3600 + t.min * 60 + t.sec) / 86400.0;
            format = m_time;
        }
    }
    if (value)
        writeNumber(column, *value, format);
    else
        writeText(column, text);
}

void XlsxExportWriter::writeText(int column, QByteArray& utf8) {
    if (holdable(utf8) > 0)
        ++m_replaced[column];
    if (utf8.size() > maxCellText) {
        const qsizetype end = cutAt(utf8, maxCellText);
        if (end < utf8.size()) {
            utf8.truncate(end);
            if (!m_cut[column]) {
                m_cut[column] = true;
                m_warnings << QStringLiteral("Coluna \"%1\": textos de mais de 32.767 caracteres "
                                             "foram cortados nesse limite, o de uma célula da "
                                             "planilha.")
                                  .arg(m_columns[column].title);
            }
        }
    }
    escapeForSheet(utf8);
    if (utf8.isEmpty())
        return; // no cell, as the library writes none
    if (utf8.size() > maxCellText) {
        qsizetype characters = 0;
        for (const char c : std::as_const(utf8))
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
        if (characters > maxCellText)
            check(LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED);
    }
    // Leading or trailing blanks are kept; control characters other than tab
    // and line feed become "_xHHHH_", then "&", "<" and ">" their entities.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    cellStart(column, nullptr, "inlineStr");
    m_cells +=
        blank(utf8.front()) || blank(utf8.back()) ? "<is><t xml:space=\"preserve\">" : "<is><t>";
    const auto special = [](char c) {
        return c == '&' || c == '<' || c == '>' ||
               (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n');
    };
    if (std::none_of(utf8.cbegin(), utf8.cend(), special)) {
        m_cells += utf8;
        m_cells += "</t></is></c>";
        return;
    }
    static const char hex[] = "0123456789ABCDEF";
    for (const char c : std::as_const(utf8)) {
        switch (c) {
        case '&': m_cells += "&amp;"; break;
        case '<': m_cells += "&lt;"; break;
        case '>': m_cells += "&gt;"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
                m_cells += "_x00";
                m_cells += hex[(c >> 4) & 15];
                m_cells += hex[c & 15];
                m_cells += '_';
            } else {
                m_cells += c;
            }
        }
    }
    m_cells += "</t></is></c>";
}

QStringList XlsxExportWriter::warnings() const {
    QStringList all = m_warnings;
    for (int c = 0; c < m_columns.size(); ++c)
        if (m_replaced[c] > 0)
            all << QStringLiteral("Coluna \"%1\": %2 %3 caracteres que uma planilha não guarda "
                                  "(o caractere nulo ou bytes que não são UTF-8), trocados por "
                                  "\"\uFFFD\".")
                       .arg(m_columns[c].title)
                       .arg(m_replaced[c])
                       .arg(m_replaced[c] == 1 ? QStringLiteral("texto tinha")
                                               : QStringLiteral("textos tinham"));
    return all;
}

void XlsxExportWriter::footer() {
    finishSheet();
    lxw_workbook* book = m_book;
    m_book = nullptr; // closing frees it, written or not
    errno = 0;
    const lxw_error error = workbook_close(book);
    const int system = errno;
    if (error == LXW_NO_ERROR) {
        checkParts(system);
        return;
    }
    QString reason = QString::fromLocal8Bit(lxw_strerror(error));
    // The file's own errors also say what the system said.
    const bool file = error == LXW_ERROR_CREATING_XLSX_FILE ||
                      (error >= LXW_ERROR_ZIP_FILE_OPERATION && error <= LXW_ERROR_ZIP_CLOSE);
    if (file && system != 0)
        reason += QStringLiteral(" (%1)").arg(QString::fromLocal8Bit(std::strerror(system)));
    throw AppError(QStringLiteral("Cannot write file \"%1\". %2").arg(m_look.fileName, reason));
}

// libxlsxwriter copies each sheet's rows into the sheet's part without
// looking at that write either: each sheet's part must hold at least its
// rows and end as a sheet ends.
void XlsxExportWriter::checkParts(int savedErrno) const {
    QFile file(QFile::decodeName(m_path));
    bool whole = file.open(QIODevice::ReadOnly);
    const auto members = whole ? zipMembers(file) : std::nullopt;
    whole = members.has_value();
    for (int i = 0; whole && i < m_sheetRowBytes.size(); ++i) {
        const QByteArray part = "xl/worksheets/sheet" + QByteArray::number(i + 1) + ".xml";
        const auto member = members->find(part);
        whole = member != members->end() && member->size > m_sheetRowBytes[i];
        if (whole) {
            const auto end = memberEnd(file, *member);
            whole = end && end->trimmed().endsWith("</worksheet>");
        }
    }
    if (whole)
        return;
    // The copy's own error number is what errno last held, when it is one a
    // write gives.
    const bool writeError = savedErrno == EFBIG || savedErrno == ENOSPC
#ifdef EDQUOT
                            || savedErrno == EDQUOT
#endif
        ;
    throw AppError(
        QStringLiteral("Cannot write file \"%1\". %2")
            .arg(m_look.fileName, writeError ? systemErrorText(savedErrno)
                                             : QStringLiteral("A planilha ficou incompleta ao ser "
                                                              "gravada (disco cheio?).")));
}
