#include "engine/odbccursor.h"

#include "engine/engineerror.h"
#include "engine/fieldtype.h"
#include "engine/odbcdriver.h"
#include "engine/odbcvalues.h"
#include "engine/rowstore.h"
#include "engine/valuetext.h"

#include <algorithm>

using namespace OdbcValues;

namespace {

// A column by the type name the driver reports when the type table knows it
// (SQLite's driver says double for numeric and varchar for char), with the
// size and scale it reports; otherwise by the SQL type code.
FieldShape columnShape(const QString& typeName, SQLSMALLINT sqlType, SQLULEN size,
                       SQLSMALLINT digits) {
    const QString base = typeName.toLower().trimmed();
    if (base == u"timestamptz" || base == u"timestamp with time zone" ||
        base == u"timestamp with local time zone" || base == u"datetimeoffset")
        return {ftTimeStamp, 0};
    const bool timestamp = sqlType == SQL_TYPE_TIMESTAMP || sqlType == SQL_TIMESTAMP;
    QString decl = typeName;
    if (!decl.contains(QLatin1Char('(')) && size > 0 && size < 1u << 30) {
        if (base == u"numeric" || base == u"decimal" || base == u"number")
            decl += QStringLiteral("(%1,%2)").arg(size).arg(std::max<int>(digits, 0));
        else if (base.contains(QLatin1String("char")))
            decl += QStringLiteral("(%1)").arg(size);
    }
    std::optional<FieldShape> shape;
    if (!(base.contains(QLatin1String("char")) && size >= 65535))
        shape = knownDeclaredShape(decl);
    else
        shape = FieldShape{ftMemo, 0};
    if (!shape)
        shape = odbcFieldShape(sqlType, int(std::min<SQLULEN>(size, 1u << 30)), digits);
    // Oracle's DATE holds the time of day too.
    if (timestamp && shape->type == ftDate)
        shape->type = ftDateTime;
    return *shape;
}

// Bytes the driver adds after a value in a buffer.
SQLLEN terminatorOf(SQLSMALLINT cType) {
    switch (cType) {
    case SQL_C_BINARY: return 0;
    case SQL_C_WCHAR: return SQLLEN(sizeof(SQLWCHAR));
    default: return 1;
    }
}

constexpr SQLLEN longChunk = 2048; // characters bound for columns without a useful size

} // namespace

OdbcCursor::OdbcCursor(OdbcConnection& conn, SQLHSTMT stmt) : m_conn(conn), m_stmt(stmt) {
    try {
        describe();
    } catch (...) {
        m_conn.freeStatement(m_stmt);
        throw;
    }
    m_conn.registerCursor(this);
}

OdbcCursor::~OdbcCursor() {
    m_conn.unregisterCursor(this);
    m_conn.freeStatement(m_stmt);
}

int OdbcCursor::fetch(int maxRows, RowStore& into) {
    int got = 0;
    std::vector<CellRef> cells(m_bound.size());
    while (maxRows < 0 || got < maxRows) {
        if (m_next >= m_fetched && !fetchBlock())
            break;
        for (; m_next < m_fetched && (maxRows < 0 || got < maxRows); ++m_next) {
            if (m_status[m_next] == SQL_ROW_NOROW || m_status[m_next] == SQL_ROW_DELETED)
                continue;
            for (size_t c = 0; c < m_bound.size(); ++c)
                cells[c] = cell(int(c), m_next);
            into.appendRow(cells.data());
            ++got;
        }
    }
    return got;
}

void OdbcCursor::describe() {
    SQLSMALLINT count = 0;
    m_conn.check(SQLNumResultCols(m_stmt, &count), SQL_HANDLE_STMT, m_stmt);
    m_bound.resize(size_t(count));
    m_psqlodbc = m_conn.isPsqlodbc();
    // Text read as UTF-8 bytes needs a way back to UTF-16 for a value that is
    // not: SQLGetData on a row of a block.
    m_narrowUtf8 = m_conn.m_blockGetData && m_conn.narrowTextIsUtf8();
    SQLLEN rowWidth = 0;
    bool anyLong = false;
    for (SQLUSMALLINT i = 1; i <= count; ++i) {
        SQLWCHAR name[512] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        m_conn.check(SQLDescribeColW(m_stmt, i, name, SQLSMALLINT(std::size(name)), &nameLength,
                                     &sqlType, &size, &digits, &nullable),
                     SQL_HANDLE_STMT, m_stmt);
        SQLWCHAR typeName[128] = {};
        SQLSMALLINT typeLength = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(m_stmt, i, SQL_DESC_TYPE_NAME, typeName,
                                            sizeof typeName, &typeLength, nullptr)))
            typeLength = 0;
        ColumnInfo info;
        info.name = fromWide(name, std::min<qsizetype>(nameLength, std::size(name) - 1));
        info.shape = columnShape(
            fromWide(typeName, std::min<qsizetype>(typeLength / 2, std::size(typeName) - 1)),
            sqlType, size, digits);
        m_columns.append(info);
        BoundColumn& b = m_bound[size_t(i - 1)];
        chooseBinding(b, info.shape.type, size);
        preferDriverText(b, size);
        anyLong = anyLong || b.mayBeLonger;
        rowWidth += b.width + SQLLEN(sizeof(SQLLEN));
    }
    for (const BoundColumn& b : m_bound)
        if (b.kind == Kind::ZonedStamp && !m_zone.isValid())
            m_zone = m_conn.sessionZone();
    bindBlocks(anyLong, rowWidth);
}

// How a column is read: exact text, or the driver's structures where its
// text would need parsing here.
void OdbcCursor::chooseBinding(BoundColumn& b, TFieldType t, SQLULEN size) {
    const SQLLEN chars = size > 0 && size <= SQLULEN(longChunk) ? SQLLEN(size) : longChunk;
    const auto fixedSize = [&b](Kind kind, SQLSMALLINT cType, SQLLEN width) {
        b.kind = kind;
        b.cType = cType;
        b.width = width;
        b.mayBeLonger = false;
    };
    b.mayBeLonger = size == 0 || size > SQLULEN(longChunk);
    if (isBinaryType(t)) {
        b.kind = Kind::Binary;
        b.cType = SQL_C_BINARY;
        b.width = chars;
    } else if (t == ftFloat) {
        fixedSize(Kind::Double, SQL_C_DOUBLE, sizeof(double));
    } else if (t == ftDateTime && !m_conn.onSqlite()) {
        fixedSize(Kind::Stamp, SQL_C_TYPE_TIMESTAMP, sizeof(SQL_TIMESTAMP_STRUCT));
    } else if (t == ftDate && !m_conn.onSqlite()) {
        fixedSize(Kind::Date, SQL_C_TYPE_DATE, sizeof(SQL_DATE_STRUCT));
    } else if (t == ftBoolean) {
        fixedSize(Kind::Boolean, SQL_C_CHAR, 16);
    } else if (isNumericType(t) || t == ftTime || t == ftTimeStamp || t == ftDate ||
               t == ftDateTime) {
        // Digits, signs and separators only: plain characters. Dates of
        // SQLite come as its driver writes them (to the millisecond).
        b.kind = t == ftTimeStamp && m_conn.onPostgres() ? Kind::ZonedStamp : Kind::Text;
        b.cType = SQL_C_CHAR;
        b.width = std::max<SQLLEN>(chars + 8, 64);
    } else {
        b.kind = Kind::Wide;
        b.cType = SQL_C_WCHAR;
        b.width = (chars + 1) * SQLLEN(sizeof(SQLWCHAR));
    }
}

// Rows per block: about a megabyte of buffers, at most 1,000 rows. A value
// longer than its buffer is read again on its own, which needs SQLGetData on
// a row of a block; drivers that cannot go row by row.
void OdbcCursor::bindBlocks(bool anyLong, SQLLEN rowWidth) {
    m_rows = SQLULEN(std::clamp<SQLLEN>((1 << 20) / std::max<SQLLEN>(rowWidth, 1), 1, 1000));
    if (anyLong && !m_conn.m_blockGetData)
        m_rows = 1;
    if (m_rows > 1) {
        SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(m_rows), 0);
        SQLULEN actual = 1;
        SQLGetStmtAttr(m_stmt, SQL_ATTR_ROW_ARRAY_SIZE, &actual, 0, nullptr);
        m_rows = std::max<SQLULEN>(actual, 1);
    }
    m_status.assign(m_rows, SQL_ROW_SUCCESS);
    SQLSetStmtAttr(m_stmt, SQL_ATTR_ROW_STATUS_PTR, m_status.data(), 0);
    SQLSetStmtAttr(m_stmt, SQL_ATTR_ROWS_FETCHED_PTR, &m_rowsFetched, 0);
    for (size_t c = 0; c < m_bound.size(); ++c) {
        BoundColumn& b = m_bound[c];
        b.buffer.resize(size_t(b.width) * m_rows);
        b.indicator.resize(m_rows);
        m_conn.check(SQLBindCol(m_stmt, SQLUSMALLINT(c + 1), b.cType, b.buffer.data(), b.width,
                                b.indicator.data()),
                     SQL_HANDLE_STMT, m_stmt);
    }
}

bool OdbcCursor::fetchBlock() {
    m_next = 0;
    m_fetched = 0;
    if (m_end)
        return false;
    m_rowsFetched = 0;
    m_conn.setRunning(m_stmt);
    const SQLRETURN rc = SQLFetch(m_stmt);
    m_conn.setRunning(nullptr);
    if (rc == SQL_NO_DATA) {
        finish();
        return false;
    }
    if (!SQL_SUCCEEDED(rc)) {
        const QString message = m_conn.errorText(
            SQL_HANDLE_STMT, m_stmt, QStringLiteral("The driver failed to fetch rows."));
        finish();
        throw EngineError(message);
    }
    m_fetched = m_rows == 1 ? 1 : size_t(m_rowsFetched);
    return m_fetched > 0;
}

// Closes the result; the statement stays until the cursor goes.
void OdbcCursor::finish() {
    m_end = true;
    SQLFreeStmt(m_stmt, SQL_CLOSE);
}

CellRef OdbcCursor::cell(int c, size_t row) {
    BoundColumn& b = m_bound[size_t(c)];
    const SQLLEN length = b.indicator[row];
    if (length == SQL_NULL_DATA)
        return CellRef::null();
    const char* data = b.buffer.data() + size_t(b.width) * row;
    switch (b.kind) {
    case Kind::Double:
        b.scratch = formatDouble(*reinterpret_cast<const double*>(data));
        return CellRef::of(b.scratch);
    case Kind::Stamp:
        stampText(*reinterpret_cast<const SQL_TIMESTAMP_STRUCT*>(data), b.scratch);
        return CellRef::of(b.scratch);
    case Kind::Date:
        dateText(*reinterpret_cast<const SQL_DATE_STRUCT*>(data), b.scratch);
        return CellRef::of(b.scratch);
    case Kind::Boolean:
        return trueText(data, std::min<SQLLEN>(length, b.width - 1)) ? CellRef{"t", 1, false}
                                                                     : CellRef{"f", 1, false};
    case Kind::Bit: return *data ? CellRef{"t", 1, false} : CellRef{"f", 1, false};
    default: break;
    }
    if (length == SQL_NO_TOTAL || length > b.width - terminatorOf(b.cType)) {
        readWhole(c, row, b.cType);
        if (b.kind == Kind::Narrow && !isUtf8(b.scratch.constData(), b.scratch.size()))
            readWhole(c, row, SQL_C_WCHAR);
        return CellRef::of(b.scratch);
    }
    if (b.kind == Kind::Narrow) {
        if (isUtf8(data, length))
            return {data, int(length), false};
        // Not the server's UTF-8 after all: through UTF-16, as before.
        readWhole(c, row, SQL_C_WCHAR);
        return CellRef::of(b.scratch);
    }
    if (b.kind == Kind::Wide) {
        utf8FromWide(reinterpret_cast<const SQLWCHAR*>(data), length / SQLLEN(sizeof(SQLWCHAR)),
                     b.scratch);
        return CellRef::of(b.scratch);
    }
    if (b.kind == Kind::ZonedStamp) {
        b.scratch = QByteArray(data, qsizetype(length));
        withOffset(b.scratch, m_zone);
        return CellRef::of(b.scratch);
    }
    return {data, int(length), false};
}

// A value longer than its buffer: read whole with SQLGetData.
void OdbcCursor::readWhole(int c, size_t row, SQLSMALLINT cType) {
    BoundColumn& b = m_bound[size_t(c)];
    // Positioned on the row of a block, or again for a second reading.
    if (m_rows > 1 || cType != b.cType)
        m_conn.check(SQLSetPos(m_stmt, SQLSETPOSIROW(row + 1), SQL_POSITION, SQL_LOCK_NO_CHANGE),
                     SQL_HANDLE_STMT, m_stmt);
    QByteArray raw;
    std::vector<char> chunk(65536);
    const SQLLEN room = SQLLEN(chunk.size()) - terminatorOf(cType);
    while (true) {
        SQLLEN length = 0;
        const SQLRETURN rc = SQLGetData(m_stmt, SQLUSMALLINT(c + 1), cType, chunk.data(),
                                        SQLLEN(chunk.size()), &length);
        if (rc == SQL_NO_DATA)
            break;
        m_conn.check(rc, SQL_HANDLE_STMT, m_stmt);
        if (length == SQL_NULL_DATA)
            break;
        const bool more = length == SQL_NO_TOTAL || length > room;
        raw.append(chunk.data(), qsizetype(more ? room : length));
        if (!more)
            break;
    }
    if (cType == SQL_C_WCHAR)
        utf8FromWide(reinterpret_cast<const SQLWCHAR*>(raw.constData()),
                     raw.size() / qsizetype(sizeof(SQLWCHAR)), b.scratch);
    else
        b.scratch = raw;
}

// psqlODBC's text as the server's UTF-8 where it gives it so, and its
// booleans as one byte: less work in its fetch, the same values here.
void OdbcCursor::preferDriverText(BoundColumn& b, SQLULEN size) {
    if (b.kind == Kind::Wide && m_narrowUtf8) {
        // Up to four bytes a character; a longer value is read whole.
        const SQLLEN chars = size > 0 && size <= SQLULEN(longChunk) ? SQLLEN(size) : longChunk;
        b.kind = Kind::Narrow;
        b.cType = SQL_C_CHAR;
        b.width = std::min<SQLLEN>(chars * 4, 2 * longChunk) + 1;
    } else if (b.kind == Kind::Boolean && m_psqlodbc) {
        b.kind = Kind::Bit;
        b.cType = SQL_C_BIT;
        b.width = 1;
    }
}
