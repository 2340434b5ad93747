/*
 * Keeps a result's rows as byte runs packed into large chunks, each row found through an index
 * entry of chunk number and offset. store encodes a row into the last chunk, opening a new one
 * when the row does not fit; appendRows and copyRows add rows from another store; seek walks a
 * row's length prefixes to reach a column. Insert, replace and remove change only the index, so
 * bytes of replaced or removed rows stay in their chunk until clearRows or reset.
 */
#include "engine/rowstore.h"

#include <cstring>

namespace {
// One megabyte per chunk; a row larger than that gets a chunk of its own size.
constexpr size_t chunkSize = 1 << 20;

// Appends bytes with one copy (a chunk's allocator builds no bytes one by one).
template <class Chunk> void appendBytes(Chunk& chunk, const unsigned char* from, size_t n) {
    const size_t at = chunk.size();
    chunk.resize(at + n);
    if (n)
        std::memcpy(chunk.data() + at, from, n);
}

// Seven bits per byte, low bits first, with the high bit set while more bytes follow: 300 is
// written as 0xAC 0x02.
unsigned char* putLength(unsigned char* out, uint32_t v) {
    while (v >= 0x80) {
        *out++ = static_cast<unsigned char>(v | 0x80);
        v >>= 7;
    }
    *out++ = static_cast<unsigned char>(v);
    return out;
}

// Must count exactly the bytes putLength writes, or store's resize would not match what it writes:
// 127 takes 1 byte, 128 takes 2.
size_t lengthSize(uint32_t v) {
    size_t n = 1;
    while (v >= 0x80) {
        v >>= 7;
        ++n;
    }
    return n;
}

// A cell's stored length: 0 for null, else its bytes plus one.
uint32_t storedLength(const CellRef& c) { return c.isNull ? 0 : uint32_t(c.length) + 1; }

// Reads what putLength wrote and moves p past it, so the caller lands on the cell's bytes.
uint32_t getLength(const unsigned char*& p) {
    uint32_t v = 0;
    int shift = 0;
    while (*p & 0x80) {
        v |= uint32_t(*p++ & 0x7f) << shift;
        shift += 7;
    }
    v |= uint32_t(*p++) << shift;
    return v;
}

size_t encodedSize(const CellRef* cells, int n) {
    size_t total = 0;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = storedLength(cells[i]);
        // A cell "abc" has stored length 4, so one length byte plus 3 data bytes; a null (0) or
        // empty (1) cell takes only its length byte.
        total += lengthSize(v) + (v > 1 ? v - 1 : 0);
    }
    return total;
}
} // namespace

RowStore::RowStore(int columnCount) { reset(columnCount); }

void RowStore::reset(int columnCount) {
    m_columns = columnCount;
    m_index.clear();
    m_index.shrink_to_fit();
    // Frees every chunk; clearRows is the variant that keeps memory.
    m_chunks.clear();
}

void RowStore::clearRows() {
    m_index.clear();
    if (m_chunks.size() > 1)
        m_chunks.resize(1);
    if (!m_chunks.empty())
        m_chunks.front().clear();
}

RowStore::Location RowStore::store(const CellRef* cells) {
    const size_t size = encodedSize(cells, m_columns);
    // A new chunk is opened when the row does not fit in the room left, so a row never spans two
    // chunks and the resize below stays within capacity.
    if (m_chunks.empty() || m_chunks.back().size() + size > m_chunks.back().capacity()) {
        m_chunks.emplace_back();
        m_chunks.back().reserve(size > chunkSize ? size : chunkSize);
    }
    auto& chunk = m_chunks.back();
    const Location loc{uint32_t(m_chunks.size() - 1), uint32_t(chunk.size())};
    // The Uninitialised allocator leaves these bytes unzeroed; the loop below writes every one of
    // them.
    chunk.resize(chunk.size() + size);
    unsigned char* out = chunk.data() + loc.offset;
    for (int i = 0; i < m_columns; ++i) {
        const CellRef& c = cells[i];
        out = putLength(out, storedLength(c));
        if (!c.isNull && c.length > 0) {
            std::memcpy(out, c.data, size_t(c.length));
            out += c.length;
        }
    }
    return loc;
}

void RowStore::appendRow(const CellRef* cells) { m_index.push_back(store(cells)); }

void RowStore::appendRows(RowStore&& other) {
    // Full chunks change owner; a small one (a short block) is copied into
    // the room left in ours, so short blocks do not each keep a chunk.
    std::vector<Location> moved(other.m_chunks.size());
    for (size_t i = 0; i < other.m_chunks.size(); ++i) {
        auto& chunk = other.m_chunks[i];
        // Only a chunk under half the chunk size that fits in our last chunk's spare capacity is
        // copied; any other chunk is moved over whole.
        if (!m_chunks.empty() && chunk.size() < chunkSize / 2 &&
            m_chunks.back().size() + chunk.size() <= m_chunks.back().capacity()) {
            auto& ours = m_chunks.back();
            moved[i] = {uint32_t(m_chunks.size() - 1), uint32_t(ours.size())};
            appendBytes(ours, chunk.data(), chunk.size());
        } else {
            // moved records where each of other's chunks now begins in our store, so its rows'
            // offsets can be shifted.
            moved[i] = {uint32_t(m_chunks.size()), 0};
            m_chunks.push_back(std::move(chunk));
        }
    }
    for (const Location& loc : other.m_index) {
        // If other's chunk 0 was copied to offset 4096 of our chunk 2, its row at offset 10
        // becomes chunk 2, offset 4106.
        const Location& to = moved[loc.chunk];
        m_index.push_back({to.chunk, to.offset + loc.offset});
    }
    // Other's chunks were moved from or copied; reset empties it but keeps its column count.
    other.reset(other.m_columns);
}

void RowStore::copyRows(int first, int n, RowStore& into) const {
    // A row's bytes are the same in any store of as many columns.
    for (int r = first; r < first + n; ++r) {
        // The index holds no row sizes, so the size is found by walking every column's length
        // prefix.
        const unsigned char* start = rowStart(r);
        const unsigned char* p = start;
        for (int c = 0; c < m_columns; ++c) {
            const uint32_t len = getLength(p);
            if (len > 1)
                p += len - 1;
        }
        const size_t size = size_t(p - start);
        auto& chunks = into.m_chunks;
        if (chunks.empty() || chunks.back().size() + size > chunks.back().capacity()) {
            chunks.emplace_back();
            chunks.back().reserve(size > chunkSize ? size : chunkSize);
        }
        auto& chunk = chunks.back();
        into.m_index.push_back({uint32_t(chunks.size() - 1), uint32_t(chunk.size())});
        appendBytes(chunk, start, size);
    }
}

void RowStore::insertRow(int row, const CellRef* cells) {
    const Location loc = store(cells);
    // The new row's bytes go at the end of the arena; only its index position places it among the
    // others.
    m_index.insert(m_index.begin() + row, loc);
}

// The old bytes are not reclaimed; only the index entry points to the new copy.
void RowStore::replaceRow(int row, const CellRef* cells) { m_index[size_t(row)] = store(cells); }

void RowStore::removeRow(int row) { m_index.erase(m_index.begin() + row); }

const unsigned char* RowStore::rowStart(int row) const {
    const Location& loc = m_index[size_t(row)];
    return m_chunks[loc.chunk].data() + loc.offset;
}

const unsigned char* RowStore::seek(int row, int column, uint32_t& length) const {
    const unsigned char* p = rowStart(row);
    // The loop has no bound of its own, so column must be below the column count.
    for (int i = 0;; ++i) {
        const uint32_t len = getLength(p);
        if (i == column) {
            length = len;
            return p;
        }
        if (len > 1)
            p += len - 1;
    }
}

bool RowStore::isNull(int row, int column) const {
    uint32_t len = 0;
    seek(row, column, len);
    return len == 0;
}

QByteArrayView RowStore::cell(int row, int column) const {
    uint32_t len = 0;
    const unsigned char* p = seek(row, column, len);
    // Null (0) and empty (1) both give an empty view; isNull tells them apart.
    if (len <= 1)
        return {};
    return QByteArrayView(reinterpret_cast<const char*>(p), qsizetype(len - 1));
}
