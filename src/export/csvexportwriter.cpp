#include "export/csvexportwriter.h"

#include "engine/field.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QFileDevice>
#include <cerrno>

namespace {

// Written to the device once this much has gathered.
constexpr qsizetype flushAt = 256 * 1024;

bool needsQuotes(QByteArrayView value) {
    for (const char c : value)
        if (c == ',' || c == '"' || c == '\n' || c == '\r')
            return true;
    return false;
}

void appendHex(QByteArray& to, QByteArrayView bytes) {
    static const char digits[] = "0123456789abcdef";
    to += "\\x";
    const qsizetype start = to.size();
    to.resize(start + 2 * bytes.size());
    char* p = to.data() + start;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *p++ = digits[b >> 4];
        *p++ = digits[b & 15];
    }
}

// PostgreSQL's t/f and SQLite's 1/0 at once, any other form as the field reads it.
bool isTrue(QByteArrayView value, const Field& field) {
    if (value == QByteArrayView("t") || value == QByteArrayView("1"))
        return true;
    if (value == QByteArrayView("f") || value == QByteArrayView("0"))
        return false;
    return field.AsBoolean();
}

} // namespace

CsvExportWriter::CsvExportWriter(QIODevice& out, const QList<ExportColumn>& columns,
                                 const ExportLook& look, bool byteOrderMark)
    : GridExportWriter(out, columns, look), m_byteOrderMark(byteOrderMark) {
    m_buffer.reserve(flushAt + 64 * 1024);
}

void CsvExportWriter::field(QByteArrayView value) {
    // An empty text is quoted so that it differs from NULL; a lone "\." in a
    // one-column file is quoted as COPY does, lest it read as end of data.
    const bool quote = value.isEmpty() || needsQuotes(value) ||
                       (m_columns.size() == 1 && value == QByteArrayView("\\."));
    if (!quote) {
        m_buffer += value;
        return;
    }
    m_buffer += '"';
    for (const char c : value) {
        if (c == '"')
            m_buffer += '"';
        m_buffer += c;
    }
    m_buffer += '"';
}

void CsvExportWriter::header() {
    if (m_byteOrderMark)
        m_buffer += "\xEF\xBB\xBF";
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_buffer += ',';
        field(m_columns[i].title.toUtf8());
    }
    m_buffer += '\n';
}

void CsvExportWriter::record(int, const Query& query) {
    for (int i = 0; i < m_columns.size(); ++i) {
        if (i > 0)
            m_buffer += ',';
        const Field& f = *query.Fields(m_columns[i].field);
        if (f.IsNull())
            continue;
        const TFieldType type = m_columns[i].type;
        const QByteArrayView value = f.canonicalView();
        if (type == ftBoolean)
            m_buffer += isTrue(value, f) ? "true" : "false";
        else if (isBinaryType(type))
            appendHex(m_buffer, value); // no delimiter or quote in it
        else
            field(value);
    }
    m_buffer += '\n';
    if (m_buffer.size() >= flushAt)
        flush();
}

void CsvExportWriter::footer() { flush(); }

void CsvExportWriter::flush() {
    if (m_buffer.isEmpty())
        return;
    errno = 0;
    if (m_out.write(m_buffer) != m_buffer.size()) {
        const int error = errno;
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, writeFailureReason(m_out, error)));
    }
    m_buffer.truncate(0); // keeps its capacity
}
