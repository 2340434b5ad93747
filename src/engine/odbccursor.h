/*
 * Declares a cursor over one executed ODBC statement. It binds every result column to an array
 * buffer, reads rows a block at a time, and hands each value to a RowStore as a cell reference.
 * The constructor describes and binds, fetch refills blocks as they run out, and the destructor
 * frees the statement.
 */
#pragma once

#include "engine/driver.h"
#include "engine/odbcapi.h"

#include <QTimeZone>

#include <vector>

class OdbcConnection;

// An open ODBC result read in blocks of rows into bound column arrays.
class OdbcCursor : public Cursor {
public:
    OdbcCursor(OdbcConnection& conn, SQLHSTMT stmt);
    ~OdbcCursor() override;

    const QList<ColumnInfo>& columns() const override { return m_columns; }
    // The end is reached only once the driver has reported no more data and every row of the last
    // block has been handed out.
    bool atEnd() const override { return m_end && m_next >= m_fetched; }
    int fetch(int maxRows, RowStore& into) override;

private:
    enum class Kind { Wide, Narrow, Text, ZonedStamp, Double, Stamp, Date, Boolean, Bit, Binary };
    struct BoundColumn {
        Kind kind = Kind::Wide;
        SQLSMALLINT cType = SQL_C_WCHAR;
        SQLLEN width = 0; // bytes per row in the buffer
        bool mayBeLonger = false;
        std::vector<char> buffer;
        std::vector<SQLLEN> indicator;
        // Holds a value that was converted or read again for the current cell. A CellRef to it
        // lasts only until the next cell of this column overwrites it.
        QByteArray scratch;
    };

    void describe();
    void chooseBinding(BoundColumn& b, TFieldType type, SQLULEN size);
    void preferDriverText(BoundColumn& b, SQLULEN size);
    void bindBlocks(bool anyLong, SQLLEN rowWidth);
    bool fetchBlock();
    void finish();
    CellRef cell(int column, size_t row);
    void readWhole(int column, size_t row, SQLSMALLINT cType);

    OdbcConnection& m_conn;
    SQLHSTMT m_stmt;
    QList<ColumnInfo> m_columns;
    std::vector<BoundColumn> m_bound;
    QTimeZone m_zone;
    bool m_narrowUtf8 = false; // SQL_C_CHAR text is UTF-8 (psqlODBC in a UTF-8 locale)
    bool m_psqlodbc = false;
    std::vector<SQLUSMALLINT> m_status;
    // Rows per block, as the driver accepted them; 1 means each fetch brings a single row.
    SQLULEN m_rows = 1;
    SQLULEN m_rowsFetched = 0;
    // Rows of the current block, and the index of the next one not yet handed out.
    size_t m_fetched = 0;
    size_t m_next = 0;
    bool m_end = false;
};
