#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

// One cell handed to the store: bytes in the engine's canonical text (binary
// for blobs), or null.
struct CellRef {
    const char* data = nullptr;
    int length = 0;
    bool isNull = true;

    static CellRef null() { return {}; }
    static CellRef of(const QByteArray& b) { return {b.constData(), int(b.size()), false}; }
};

// Rows of a result kept compactly: each row is one run of bytes in a large
// arena (per cell a length, 0 meaning null, then the bytes), addressed
// through one 8-byte index entry. Rows can be inserted, replaced and removed.
class RowStore {
public:
    explicit RowStore(int columnCount = 0);

    void reset(int columnCount);
    // Drops every row but keeps the first chunk's memory for the next ones.
    void clearRows();
    int columnCount() const { return m_columns; }
    int rowCount() const { return int(m_index.size()); }

    void appendRow(const CellRef* cells);
    // Appends all rows of a store of as many columns by taking over its
    // memory: nothing is copied, and other is left empty.
    void appendRows(RowStore&& other);
    // Appends copies of n rows from first on to into.
    void copyRows(int first, int n, RowStore& into) const;
    void insertRow(int row, const CellRef* cells);
    void replaceRow(int row, const CellRef* cells);
    void removeRow(int row);

    bool isNull(int row, int column) const;
    // Bytes of a cell (empty for null); valid until the store changes.
    QByteArrayView cell(int row, int column) const;

private:
    struct Location {
        uint32_t chunk;
        uint32_t offset;
    };
    // Bytes a row is written into right after they are made room for: not
    // zeroed first.
    template <class T> struct Uninitialised : std::allocator<T> {
        template <class U> struct rebind { using other = Uninitialised<U>; };
        Uninitialised() = default;
        template <class U> Uninitialised(const Uninitialised<U>&) noexcept {}
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... A> void construct(U* p, A&&... a) {
            ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
        }
    };
    using Chunk = std::vector<unsigned char, Uninitialised<unsigned char>>;
    Location store(const CellRef* cells);
    const unsigned char* rowStart(int row) const;
    const unsigned char* seek(int row, int column, uint32_t& length) const;

    int m_columns = 0;
    std::vector<Location> m_index;
    std::vector<Chunk> m_chunks;
};
