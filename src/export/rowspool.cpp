/*
 * Spools table records to a hidden file beside the target and replays them in the order they were
 * added. add() packs each record as one native-endian qint32 length per column (-1 for null),
 * followed by the bytes of the non-empty values, and writes about 1 MiB at a time. rewind()
 * flushes and seeks to the start, and next() then refills the same buffer and hands out one reused
 * Record whose data points into it.
 */
#include "export/rowspool.h"

#include "engine/engineerror.h"
#include "export/filereplacement.h"
#include "platform/processsignals.h"
#include "platform/writefailure.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

namespace {

constexpr qsizetype kBlock = 1 << 20;

// The name is a dot, the target's file name, then 40 random bits in base 36 padded with zeros to
// 10 characters: "/d/out.db" gives "/d/.out.db.<10 characters>.spool".
QString spoolName(const QString& target) {
    const QFileInfo info(target);
    return info.dir().filePath(QStringLiteral(".%1.%2.spool")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::global()->generate64() & 0xffffffffffULL,
                                        10, 36, QLatin1Char('0')));
}

} // namespace

RowSpool::RowSpool(const QString& target, int columns) : m_target(target), m_columns(columns) {
    for (int attempt = 0;; ++attempt) {
        m_path = spoolName(target);
        ProcessSignals::removeOnInterrupt(m_path); // listed before it exists
        m_file.setFileName(m_path);
        // NewOnly refuses an existing name, so no other file is taken over; on a clash the listing
        // is dropped and a new name is tried, 11 tries in all, while any other failure raises at
        // once.
        if (m_file.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        ProcessSignals::keepOnInterrupt(m_path);
        if (QFile::exists(m_path) && attempt < 10)
            continue;
        throw EngineError(FileReplacement::cannotCreate(target, m_file.errorString()));
    }
    m_buffer.reserve(kBlock + 4096);
    m_record.lengths.resize(size_t(columns));
    m_record.starts.resize(size_t(columns));
}

RowSpool::~RowSpool() {
    m_file.close();
    QFile::remove(m_path);
    ProcessSignals::keepOnInterrupt(m_path);
}

void RowSpool::fail(int savedErrno) {
    throw EngineError(
        FileReplacement::cannotCreate(m_target, writeFailureReason(m_file, savedErrno)));
}

void RowSpool::flush() {
    // Cleared so that fail() reports only an errno this write sets.
    errno = 0;
    // A write cut short (a file-size limit, a full disk) leaves Qt no reason.
    if (!m_buffer.isEmpty() && m_file.write(m_buffer) != m_buffer.size())
        fail(errno);
    m_buffer.resize(0);
}

// A record: each column's length (-1 for null), then the bytes of all.
void RowSpool::add(const TableRecord& record) {
    // Up to 64 columns the lengths sit on the stack; more take a vector for this call.
    qint32 lengths[64];
    std::vector<qint32> many;
    qint32* n = lengths;
    if (m_columns > 64) {
        many.resize(size_t(m_columns));
        n = many.data();
    }
    // With three columns holding "ab", null and an empty value, the header is 2, -1, 0, and only
    // "ab" follows.
    for (int i = 0; i < m_columns; ++i)
        n[i] = record.isNull(i) ? -1 : qint32(record.bytes(i).size());
    m_buffer.append(reinterpret_cast<const char*>(n), qsizetype(sizeof(qint32)) * m_columns);
    for (int i = 0; i < m_columns; ++i)
        if (n[i] > 0)
            m_buffer.append(record.bytes(i));
    if (m_buffer.size() >= kBlock)
        flush();
}

void RowSpool::rewind() {
    flush();
    errno = 0;
    if (!m_file.seek(0))
        fail(errno);
    m_reading = true;
    m_pos = 0;
}

// At least wanted bytes from m_pos on; false at the end of the file.
bool RowSpool::fill(qsizetype wanted) {
    if (m_buffer.size() - m_pos >= wanted)
        return true;
    // Bytes before m_pos were handed out already; dropping them keeps the buffer near one block,
    // and each read asks for at least a block.
    m_buffer.remove(0, m_pos);
    m_pos = 0;
    while (m_buffer.size() < wanted) {
        const qsizetype have = m_buffer.size();
        const qsizetype room = std::max(kBlock, wanted - have);
        m_buffer.resize(have + room);
        errno = 0;
        const qint64 got = m_file.read(m_buffer.data() + have, room);
        if (got < 0)
            fail(errno);
        m_buffer.resize(have + qsizetype(got));
        if (got == 0)
            return false;
    }
    return true;
}

const TableRecord* RowSpool::next() {
    Q_ASSERT(m_reading);
    const qsizetype head = qsizetype(sizeof(qint32)) * m_columns;
    // Running out exactly at a record boundary is the normal end; leftover bytes too few for a
    // header mean the file was cut short.
    if (!fill(head)) {
        if (m_buffer.size() == m_pos)
            return nullptr;
        throw EngineError(FileReplacement::cannotCreate(
            m_target, QStringLiteral("The temporary file %1 is cut short.").arg(m_path)));
    }
    std::memcpy(m_record.lengths.data(), m_buffer.constData() + m_pos, size_t(head));
    qsizetype body = 0;
    for (int i = 0; i < m_columns; ++i) {
        m_record.starts[size_t(i)] = body;
        body += std::max<qint32>(m_record.lengths[size_t(i)], 0);
    }
    if (!fill(head + body))
        throw EngineError(FileReplacement::cannotCreate(
            m_target, QStringLiteral("The temporary file %1 is cut short.").arg(m_path)));
    // The data points into m_buffer, which the next fill() may compact or grow, so a record is
    // only valid until the next call.
    m_record.data = m_buffer.constData() + m_pos + head;
    m_pos += head + body;
    return &m_record;
}
