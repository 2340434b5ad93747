// The current row: moving it, reading on as it goes, and bookmarks.
#include "engine/query.h"

#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/liveselect.h"
#include "engine/serverwait.h"
#include "engine/transactionguard.h"
#include "engine/valuetext.h"
#include "platform/textcase.h"

// Announces currentChanged only on a real change, so a repeated move to the same row stays silent.
void Query::moveCurrent(int row) {
    if (row == m_current)
        return;
    m_current = row;
    notify(&Query::currentChanged, row);
}

void Query::First() {
    checkBrowseMode();
    // A unidirectional Next may have dropped rows already read (m_dropped); reopening makes row 0
    // exist again.
    if (m_dropped && Active()) {
        Close();
        Open();
    }
    m_bof = true;
    m_eof = m_store.rowCount() == 0;
    // With no rows the current row is -1 and both bof and eof are set.
    moveCurrent(m_eof ? -1 : 0);
}

void Query::Next() {
    checkBrowseMode();
    if (!Active())
        return;
    if (m_current + 1 >= m_store.rowCount()) {
        // A unidirectional query that has read to the end of its block drops the rows held before
        // fetching, so only one block is in memory; -1 makes the fetched first row index 0.
        if (m_uniDirectional && m_current >= 0 && canFetchMore()) {
            m_store.clearRows();
            m_current = -1;
            m_dropped = true;
        }
        fetchBlock(m_uniDirectional ? forwardBlock : firstBlock);
    }
    // If the fetch added nothing, the row stays put and only eof is set.
    if (m_current + 1 < m_store.rowCount()) {
        moveCurrent(m_current + 1);
        m_bof = false;
    } else {
        m_eof = true;
    }
}

void Query::Prior() {
    checkBrowseMode();
    m_eof = false;
    if (m_current > 0)
        moveCurrent(m_current - 1);
    else
        m_bof = true;
}

void Query::Last() {
    checkBrowseMode();
    fetchAll();
    m_eof = true;
    m_bof = m_store.rowCount() == 0;
    moveCurrent(m_store.rowCount() - 1);
}

void Query::setCurrentRow(int row) {
    checkBrowseMode();
    // Blocks are fetched until the row is loaded or the result ends; a row still out of range
    // leaves position and flags unchanged.
    while (row >= m_store.rowCount() && canFetchMore())
        fetchBlock(firstBlock);
    if (row < 0 || row >= m_store.rowCount())
        return;
    m_bof = m_eof = false;
    moveCurrent(row);
}

Bookmark Query::GetBookmark() {
    Bookmark b;
    if (m_current < 0)
        return b;
    // The bookmark owns the row number and the query keeps only a weak pointer, so shiftBookmarks
    // can update bookmarks still held after inserts and removes.
    b.m_row = std::make_shared<int>(m_current);
    m_bookmarks.push_back(b.m_row);
    return b;
}

void Query::GotoBookmark(const Bookmark& b) {
    if (!b.isValid() || *b.m_row >= m_store.rowCount())
        throw EngineError(QStringLiteral("Record not found"));
    checkBrowseMode();
    m_bof = m_eof = false;
    moveCurrent(*b.m_row);
}

void Query::FreeBookmark(Bookmark& b) {
    std::erase_if(m_bookmarks,
                  [&](const std::weak_ptr<int>& w) { return w.expired() || w.lock() == b.m_row; });
    b.m_row.reset();
}

// Removing row 5 (delta -1) turns a bookmark on 5 into -1 and one on 7 into 6; inserting at 5
// (delta +1) moves 5 to 6.
void Query::shiftBookmarks(int row, int delta) {
    std::erase_if(m_bookmarks, [](const std::weak_ptr<int>& w) { return w.expired(); });
    for (auto& w : m_bookmarks) {
        auto b = w.lock();
        if (delta > 0 && *b >= row)
            *b += delta;
        else if (delta < 0 && *b == row)
            *b = -1;
        else if (delta < 0 && *b > row)
            *b += delta;
    }
}
