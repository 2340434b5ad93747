/*
 * Writes records into a Paradox table through pxlib, plus a blob file when any field holds memos
 * or binary data. define must run first, then measure for each record when sizesFromData says so,
 * then reserveFiles, which supplies the temporary paths, then createFiles, write for each record,
 * and finally finishFiles, which commits the files; close releases whatever is still open on any
 * exit. pxlib creates the files and writes the last record. Every earlier record is placed
 * directly by putRecord, and both files' streams run through PagedFile, a cache of 64 KiB pages
 * that is written back when a page must make room or at the end.
 */
#include "export/paradoxwriter.h"

#include "engine/engineerror.h"
#include "engine/valuetext.h"
#include "export/tablevalues.h"
#include "platform/cp1252.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>
#include <climits>
#include <cstring>
// pxlib's header has no C++ linkage of its own.
extern "C" {
#include <paradox.h>
}

namespace {

constexpr int maxNameLength = 25;
constexpr int maxAlphaLength = 255;
// BCD fields hold this many digits, integer and fraction together, which createFiles and write
// both check.
constexpr int bcdDigits = 32;
constexpr int blobLeader = 40; // bytes of a memo kept in the record itself
// Pointer bytes that follow the leader, so every blob field takes 50 bytes in the record.
constexpr int blobPointer = 10;
constexpr int mbBlockSize = 4096;
constexpr int blockHeader = 6;     // next block, previous block, bytes used after the first record
constexpr long firstDay = 1721425; // serial day number before 1 January 0001
// Milliseconds in a day, the unit of timestamp values.
constexpr double msPerDay = 86400000.0;

// Stores each error or fatal message in the QString given as user data (m_error), where check and
// the blob writes look for it. Warnings are dropped, and so is any message when no string was
// given.
void onError(pxdoc_t*, int type, const char* message, void* data) {
    if (type != PX_Warning && data)
        *static_cast<QString*>(data) = QString::fromLocal8Bit(message);
}

// Field names: up to 25 characters without the brackets, braces,
// parentheses and '#' that Paradox reserves, unique without regard to case.
QByteArray fieldName(const QString& name, QSet<QByteArray>& used) {
    QString n;
    for (const QChar c : name)
        n += (c.unicode() < 32 || QStringLiteral("[]{}()#").contains(c)) ? QLatin1Char('_') : c;
    if (n.trimmed().isEmpty())
        n = QStringLiteral("FIELD");
    QByteArray bytes = Cp1252::encode(n.left(maxNameLength));
    QByteArray unique = bytes;
    // Names are compared in upper case. If "NAME" is already used, "name" becomes "name_1", then
    // "name_2". A 25-byte name is cut to 23 bytes before "_1", so it stays at 25.
    for (int i = 1; used.contains(unique.toUpper()); ++i) {
        const QByteArray tail = '_' + QByteArray::number(i);
        unique = bytes.left(maxNameLength - tail.size()) + tail;
    }
    used.insert(unique.toUpper());
    return unique;
}

FILE* openFile(const QString& path) {
    // "w+b" creates or truncates the file and allows reading as well as writing, which PagedFile
    // needs to read pages back.
    return std::fopen(QFile::encodeName(path).constData(), "w+b");
}

long dateValue(const QDate& d) {
    // The result counts days from firstDay, so 1 January 0001 gives 1.
    return long(PX_GregorianToSdn(d.year(), d.month(), d.day()) - firstDay);
}

// pxlib frees a blob file's stream and header only when it opened the file
// itself; the ones over our own FILE are freed here, before the table's close
// deletes the blob.
void releaseBlobStream(pxdoc_t* doc) {
    pxblob_t* blob = doc->px_blob;
    if (!blob)
        return;
    // The stream and header are freed through the document's own allocator and then cleared, so no
    // dangling pointer stays in the blob.
    if (blob->mb_stream)
        doc->free(doc, blob->mb_stream);
    if (blob->mb_head)
        doc->free(doc, blob->mb_head);
    blob->mb_stream = nullptr;
    blob->mb_head = nullptr;
}

} // namespace

// pxlib rewrites the table header and seeks back and forth for every record
// (and every blob), which through a FILE costs several system calls each. The
// table's and the blob file's streams go through this instead: a few 64 KiB pages kept in memory
// and written back when they make room or at the end.
class PagedFile {
public:
    // The constructor takes the file's current length as the size of its data. createFiles flushes
    // the FILE beforehand, so this length includes what pxlib wrote through it.
    explicit PagedFile(FILE* file) : m_file(file) {
        // Reserving room for all 16 pages means appending never moves a Page, so m_last and slot
        // pointers stay valid.
        m_pages.reserve(maxPages); // pages stay where they are
        std::fseek(m_file, 0, SEEK_END);
        m_size = std::ftell(m_file);
    }

    // Takes over a pxlib stream that writes to this file.
    void attach(pxstream_t* stream) {
        // pxlib hands the stream back to each callback, and of() recovers this object from
        // s.stream.
        stream->s.stream = this;
        stream->close = px_false;
        stream->read = &PagedFile::read;
        stream->seek = &PagedFile::seek;
        stream->tell = &PagedFile::tell;
        stream->write = &PagedFile::write;
    }
    // Writes bytes at an offset, as pxlib's stream would.
    void writeAt(long offset, const void* data, size_t length) {
        // The shared position ends just after the written bytes, where a later tell from pxlib
        // finds it.
        m_pos = offset;
        transfer(const_cast<void*>(data), length, true);
    }
    // Writes every changed page; false when the file refused one.
    bool flush() {
        // Dirty pages are written in list order. m_failed also carries any failure from pages
        // evicted earlier, so one refused write makes the whole flush report false.
        for (Page& p : m_pages)
            store(p);
        return !m_failed && std::fflush(m_file) == 0;
    }

private:
    static constexpr long pageSize = 64 * 1024;
    static constexpr int maxPages = 16;
    struct Page {
        // -1 marks a slot that holds no page yet.
        long number = -1;
        QByteArray bytes;
        bool dirty = false;
        // Stamp from m_clock at the last access; the smallest stamp is evicted first.
        quint64 used = 0;
    };

    static PagedFile* of(pxstream_t* s) { return static_cast<PagedFile*>(s->s.stream); }

    void store(Page& p) {
        if (!p.dirty)
            return;
        const long start = p.number * pageSize;
        // A page is written only up to the logical size. With m_size at 70000, page 1 starts at
        // 65536 and writes 4464 bytes.
        const long length = std::min(pageSize, m_size - start);
        if (length > 0 &&
            (std::fseek(m_file, start, SEEK_SET) != 0 ||
             std::fwrite(p.bytes.constData(), 1, size_t(length), m_file) != size_t(length)))
            m_failed = true;
        // The page counts as clean even after a failed write; the failure surfaces through
        // m_failed at flush.
        p.dirty = false;
    }
    Page& page(long number) {
        // pxlib writes a few bytes at a time, mostly to the page it wrote last.
        if (m_last && m_last->number == number) {
            m_last->used = ++m_clock;
            return *m_last;
        }
        m_last = &findPage(number);
        return *m_last;
    }
    Page& findPage(long number) {
        for (Page& p : m_pages)
            if (p.number == number) {
                p.used = ++m_clock;
                return p;
            }
        Page* slot = nullptr;
        // Up to 16 pages are added as needed. After that the least recently used page is stored,
        // if dirty, and its slot reused.
        if (m_pages.size() < maxPages) {
            m_pages.append(Page());
            slot = &m_pages.last();
        } else {
            slot = &*std::min_element(m_pages.begin(), m_pages.end(),
                                      [](const Page& a, const Page& b) { return a.used < b.used; });
            store(*slot);
        }
        slot->number = number;
        // A fresh page starts zeroed, so bytes past the end of the file read as zero.
        slot->bytes = QByteArray(pageSize, '\0');
        slot->used = ++m_clock;
        const long start = number * pageSize;
        if (start < m_size) {
            // What is on disk of this page (pages out of memory were stored).
            std::fseek(m_file, start, SEEK_SET);
            const size_t got = std::fread(slot->bytes.data(), 1,
                                          size_t(std::min(pageSize, m_size - start)), m_file);
            // A short read simply leaves the rest of the page zero.
            Q_UNUSED(got);
        }
        return *slot;
    }
    size_t transfer(void* buffer, size_t length, bool writing) {
        const long offset = m_pos % pageSize;
        // The fast path needs the whole transfer inside one page and, for reads, inside the file.
        // Otherwise the loop splits it: writing 10 bytes at 65530 puts 6 in page 0 and 4 in page
        // 1.
        if (offset + long(length) <= pageSize && (writing || m_pos + long(length) <= m_size)) {
            // Within one page, as nearly every call is.
            Page& p = page(m_pos / pageSize);
            char* at = p.bytes.data() + offset;
            if (writing) {
                std::memcpy(at, buffer, length);
                p.dirty = true;
                m_pos += long(length);
                m_size = std::max(m_size, m_pos);
            } else {
                std::memcpy(buffer, at, length);
                m_pos += long(length);
            }
            return length;
        }
        auto* bytes = static_cast<char*>(buffer);
        size_t done = 0;
        while (done < length) {
            Page& p = page(m_pos / pageSize);
            const long offset = m_pos % pageSize;
            const size_t n = std::min(size_t(pageSize - offset), length - done);
            if (writing) {
                std::memcpy(p.bytes.data() + offset, bytes + done, n);
                p.dirty = true;
            } else {
                // Reads stop at the logical end of the file; writes beyond it extend the file.
                if (m_pos >= m_size)
                    break;
                std::memcpy(bytes + done, p.bytes.constData() + offset, n);
            }
            done += n;
            m_pos += long(n);
            if (writing)
                m_size = std::max(m_size, m_pos);
        }
        // A read reports only the bytes that existed from its start. Reading 50 bytes at 80 in a
        // 100-byte file copies 50 (the last 30 being zeros), moves the position to 130 and returns
        // 20.
        return writing ? done : std::min(done, size_t(std::max(0L, m_size - (m_pos - long(done)))));
    }

    static size_t read(pxdoc_t*, pxstream_t* s, size_t n, void* buffer) {
        return of(s)->transfer(buffer, n, false);
    }
    static size_t write(pxdoc_t*, pxstream_t* s, size_t n, void* buffer) {
        return of(s)->transfer(buffer, n, true);
    }
    static int seek(pxdoc_t*, pxstream_t* s, long offset, int whence) {
        PagedFile* f = of(s);
        // The position may be set past the end; only a negative result is refused, with -1.
        const long base = whence == SEEK_CUR ? f->m_pos : whence == SEEK_END ? f->m_size : 0;
        if (base + offset < 0)
            return -1;
        f->m_pos = base + offset;
        return 0;
    }
    static long tell(pxdoc_t*, pxstream_t* s) { return of(s)->m_pos; }

    FILE* m_file;
    long m_size = 0;
    long m_pos = 0;
    bool m_failed = false;
    quint64 m_clock = 0;
    QList<Page> m_pages;
    Page* m_last = nullptr;
};

// The blob path is fixed from the table path at construction, for reserveFiles and createFiles to
// use.
ParadoxWriter::ParadoxWriter(const QString& path) : m_path(path), m_blobPath(blobPath(path)) {}

ParadoxWriter::~ParadoxWriter() { close(); }

// The cache's type stays in this file.
void ParadoxWriter::PagedDeleter::operator()(PagedFile* f) const { delete f; }

// Swaps the last extension for ".mb", or ".MB" when that extension has letters and all are upper
// case. So "ORDERS.DB" gives "ORDERS.MB", "orders.db" gives "orders.mb", "orders" gives
// "orders.mb", and "data.123" gives "data.mb".
QString ParadoxWriter::blobPath(const QString& tablePath) {
    const QFileInfo info(tablePath);
    const QString suffix = info.suffix();
    const QString base = suffix.isEmpty()
                             ? info.fileName()
                             : info.fileName().left(info.fileName().size() - suffix.size() - 1);
    const bool upper =
        !suffix.isEmpty() && suffix == suffix.toUpper() && suffix != suffix.toLower();
    return info.dir().filePath(base + (upper ? QStringLiteral(".MB") : QStringLiteral(".mb")));
}

// The document is closed and deleted before the FILEs it was created on, and each pointer is
// cleared, so calling close again does nothing.
void ParadoxWriter::close() {
    if (m_doc) {
        releaseBlobStream(m_doc);
        PX_close(m_doc);
        PX_delete(m_doc);
        m_doc = nullptr;
    }
    for (FILE** f : {&m_db, &m_mb})
        if (*f) {
            std::fclose(*f);
            *f = nullptr;
        }
}

void ParadoxWriter::define(const QList<TableField>& fields) {
    // The count is checked before any column is built, and the error names the table path.
    if (fields.size() > 255)
        throw EngineError(QStringLiteral("Table %1: %2 fields are more than the 255 a table holds.")
                              .arg(m_path)
                              .arg(fields.size()));
    using namespace TableValues;
    QSet<QByteArray> used;
    for (const TableField& f : fields) {
        Column c;
        c.field = f;
        c.name = fieldName(f.name, used);
        const TFieldType t = f.type;
        // Strings become Alpha only with a size of 1 to 255. Size 0, which here means no declared
        // size, and longer strings become memo blobs.
        if (isCharType(t) && f.size > 0 && f.size <= maxAlphaLength) {
            c.type = pxfAlpha;
            c.length = f.size;
        } else if (isCharType(t) || isMemoType(t)) {
            c.type = pxfMemoBLOb;
        } else if (t == ftSmallint) {
            c.type = pxfShort;
            c.length = 2;
        } else if (t == ftInteger || t == ftWord || t == ftAutoInc) {
            c.type = pxfLong;
            c.length = 4;
        } else if (t == ftLargeint) {
            c.type = pxfBCD;
            c.length = 17;
        } else if (isExactType(t)) {
            c.type = pxfBCD;
            c.length = 17;
            // decimals comes from the field's size. The width is taken from the data when the
            // precision is missing or over 32 digits.
            c.decimals = f.size;
            c.sizeFromData = !(f.precision > 0 && f.precision <= bcdDigits);
        } else if (t == ftFloat) {
            c.type = pxfNumber;
            c.length = 8;
        } else if (t == ftCurrency) {
            c.type = pxfCurrency;
            c.length = 8;
        } else if (t == ftBoolean) {
            c.type = pxfLogical;
            c.length = 1;
        } else if (t == ftDate) {
            c.type = pxfDate;
            c.length = 4;
        } else if (t == ftTime) {
            c.type = pxfTime;
            c.length = 4;
        } else if (t == ftDateTime) {
            c.type = pxfTimestamp;
            c.length = 8;
        } else if (t == ftTimeStamp) {
            c.type = pxfAlpha; // keeps the time zone
            c.length = 40;
        } else if (isBinaryType(t)) {
            c.type = pxfBLOb;
        } else {
            fieldError(f, QStringLiteral("values of type %1 cannot be stored in a table.")
                              .arg(fieldTypeName(t)));
        }
        if (c.type == pxfMemoBLOb || c.type == pxfBLOb) {
            // Every memo or binary field takes the 40-byte leader plus the 10-byte pointer in the
            // record, and any one of them means a blob file is reserved and created.
            c.length = blobLeader + blobPointer;
            m_hasBlob = true;
        }
        m_columns.append(c);
    }
}

bool ParadoxWriter::sizesFromData() const { return anySizedFromData(m_columns); }

void ParadoxWriter::measure(const TableRecord& record) {
    for (int i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        // Only columns sized from data are measured, and nulls are skipped. The digit counts
        // gathered across all records are what createFiles turns into decimals and checks against
        // 32 digits.
        if (!c.sizeFromData || TableValues::isNull(record, i))
            continue;
        widenDigits(c.field, TableValues::canonical(record, i), c.intDigits, c.fracDigits);
    }
}

void ParadoxWriter::reserveFiles() {
    // Temporary paths are reserved for both files. When no field needs blobs, the blob path is
    // handed to removeOnCommit instead.
    m_dbTemp = m_files.reserve(m_path);
    if (m_hasBlob)
        m_mbTemp = m_files.reserve(m_blobPath);
    else
        m_files.removeOnCommit(m_blobPath);
}

// Any negative pxlib result becomes an error that names the target, using pxlib's last message
// when onError left one.
void ParadoxWriter::check(int result, const QString& target) {
    if (result < 0)
        throw EngineError(FileReplacement::cannotCreate(
            target,
            m_error.isEmpty() ? QStringLiteral("The table could not be written.") : m_error));
}

void ParadoxWriter::createFiles() {
    for (Column& c : m_columns) {
        if (c.type != pxfBCD)
            continue;
        // With no declared size, the decimals are the most fraction digits seen in the data.
        if (c.sizeFromData)
            c.decimals = c.field.size > 0 ? c.field.size : c.fracDigits;
        const int integer = c.sizeFromData ? c.intDigits : c.field.precision - c.field.size;
        // A declared precision of 10 and size 2 gives 8 integer and 2 decimal digits, which
        // passes. Data showing 30 integer and 3 fraction digits totals 33 and fails.
        if (c.decimals > bcdDigits || integer + c.decimals > bcdDigits)
            fieldError(c.field, QStringLiteral("numbers of %1 integer and %2 decimal digits do not "
                                               "fit a BCD field of %3 digits.")
                                    .arg(integer)
                                    .arg(c.decimals)
                                    .arg(bcdDigits));
    }

    // m_error is the user data handed to onError, which is how pxlib's messages reach check.
    m_doc = PX_new3(onError, nullptr, nullptr, nullptr, &m_error);
    if (!m_doc)
        throw EngineError(FileReplacement::cannotCreate(m_path, QStringLiteral("Out of memory.")));
    // pxlib takes the field list and frees it with the document.
    auto* fields = static_cast<pxfield_t*>(m_doc->malloc(
        m_doc, sizeof(pxfield_t) * size_t(std::max<qsizetype>(m_columns.size(), 1)), "field list"));
    int offset = 0;
    for (int i = 0; i < m_columns.size(); ++i) {
        Column& c = m_columns[i];
        fields[i].px_fname = PX_strdup(m_doc, c.name.constData());
        fields[i].px_ftype = c.type;
        fields[i].px_flen = c.length;
        fields[i].px_fdc = c.type == pxfBCD ? c.decimals : 0;
        // Offsets add up the lengths in field order; write fills each field at its offset in the
        // record buffer.
        c.offset = offset;
        offset += c.length;
    }
    // The FILE is opened on the temporary path, while errors name the target path.
    m_db = openFile(m_dbTemp);
    if (!m_db)
        throw EngineError(
            FileReplacement::cannotCreate(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    check(PX_create_fp(m_doc, fields, int(m_columns.size()), m_db, pxfFileTypNonIndexDB), m_path);
    // Flushing makes the FILE's length include what pxlib has written, before PagedFile measures
    // it.
    std::fflush(m_db);
    m_paged.reset(new PagedFile(m_db));
    // From here on every table access by pxlib, including the name and code page set next, goes
    // through the page cache.
    m_paged->attach(m_doc->px_stream);
    check(PX_set_tablename(m_doc, Cp1252::encode(QFileInfo(m_path).fileName()).constData()),
          m_path);
    check(PX_set_parameter(m_doc, "codepage", "1252"), m_path);
    if (m_hasBlob) {
        m_mb = openFile(m_mbTemp);
        if (!m_mb)
            throw EngineError(FileReplacement::cannotCreate(
                m_blobPath, QString::fromLocal8Bit(std::strerror(errno))));
        pxblob_t* blob = PX_new_blob(m_doc);
        if (!blob)
            throw EngineError(FileReplacement::cannotCreate(m_blobPath, m_error));
        // The blob file gets its own cache over its own FILE, so its pages and size are kept apart
        // from the table's.
        check(PX_create_blob_fp(blob, m_mb), m_blobPath);
        // The blob file is written in place as well: the same pages.
        m_pagedBlob.reset(new PagedFile(m_mb));
        m_pagedBlob->attach(blob->mb_stream);
    }
    m_record = QByteArray(PX_get_recordsize(m_doc), '\0');
    // m_previous starts as a blank record of the same size and holds the record kept back for the
    // next call.
    m_previous = m_record;
}

void ParadoxWriter::write(const TableRecord& source) {
    m_record.fill('\0'); // every field blank (null)
    for (int i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        if (TableValues::isNull(source, i))
            continue;
        char* at = m_record.data() + c.offset;
        const QByteArrayView value = TableValues::canonical(source, i);
        switch (c.type) {
        case pxfAlpha: {
            QByteArray text = TableValues::text(source, i);
            // A non-null value longer than the field's length goes to fieldError, with both
            // lengths in the message.
            if (text.size() > c.length)
                fieldError(c.field, QStringLiteral("a value of %1 characters does not fit an alpha "
                                                   "field of %2.")
                                        .arg(text.size())
                                        .arg(c.length));
            PX_put_data_alpha(m_doc, at, c.length, text.data());
            break;
        }
        case pxfMemoBLOb:
        case pxfBLOb: {
            QByteArray data =
                c.type == pxfMemoBLOb ? TableValues::text(source, i) : value.toByteArray();
            // An empty memo or blob is left blank (null) rather than written to the blob file.
            if (!data.isEmpty()) {
                // The message is cleared first, so any text present afterwards comes from this
                // blob write.
                m_error.clear();
                PX_put_data_blob(m_doc, at, c.length, data.data(), int(data.size()));
                if (!m_error.isEmpty())
                    check(-1, m_blobPath);
            }
            break;
        }
        case pxfShort:
        case pxfLong: {
            // The lowest value of each width is the field's blank: it would
            // read back as null.
            const qint64 v = TableValues::integer(source, i);
            // For a short field -32768 is refused; for a long field it is -2147483648.
            if (v == (c.type == pxfShort ? SHRT_MIN : INT_MIN))
                fieldError(c.field, QStringLiteral("the value %1 cannot be stored in a Paradox "
                                                   "table, which reads it as blank.")
                                        .arg(v));
            if (c.type == pxfShort)
                PX_put_data_short(m_doc, at, 2, short(v));
            else
                PX_put_data_long(m_doc, at, 4, int(v));
            break;
        }
        case pxfBCD: {
            const auto d = TableValues::digits(c.field.type, value);
            if (!d)
                fieldError(c.field, QStringLiteral("the value %1 is not a number a table can hold.")
                                        .arg(QString::fromUtf8(value)));
            // With 2 decimals, "1.234" has 3 fraction digits and is refused; 31 integer digits
            // plus 2 decimals exceed 32 and are refused too.
            if (d->fraction.size() > c.decimals || d->integer.size() + c.decimals > bcdDigits)
                fieldError(c.field, QStringLiteral("the value %1 does not fit a BCD field of %2 "
                                                   "digits with %3 decimals.")
                                        .arg(QString::fromUtf8(value))
                                        .arg(bcdDigits)
                                        .arg(c.decimals));
            // pxlib needs the decimal point even without decimals.
            QByteArray text = d->fixed(c.decimals);
            // "12" becomes "12." before it goes to PX_put_data_bcd.
            if (!text.contains('.'))
                text += '.';
            PX_put_data_bcd(m_doc, at, c.decimals, text.data());
            break;
        }
        case pxfNumber: {
            bool ok = false;
            const double v = QString::fromLatin1(value).toDouble(&ok);
            if (!ok)
                fieldError(c.field, QStringLiteral("the value %1 is not a number a table can hold.")
                                        .arg(QString::fromUtf8(value)));
            PX_put_data_double(m_doc, at, 8, v);
            break;
        }
        case pxfCurrency: {
            const auto v = TableValues::moneyValue(value);
            if (!v)
                fieldError(c.field, QStringLiteral("the value %1 is not an amount of money.")
                                        .arg(QString::fromUtf8(value)));
            PX_put_data_double(m_doc, at, 8, *v);
            break;
        }
        case pxfLogical:
            PX_put_data_byte(m_doc, at, 1, TableValues::boolean(source, i) ? 1 : 0);
            break;
        case pxfDate:
        case pxfTimestamp: {
            const QDate d = TableValues::date(value);
            // Dates outside the years 1 to 9999 are refused for date fields and timestamp fields
            // alike.
            if (!d.isValid() || d.year() < 1 || d.year() > 9999)
                fieldError(c.field, QStringLiteral("the date %1 cannot be stored in a table.")
                                        .arg(QString::fromUtf8(value)));
            if (c.type == pxfDate) {
                PX_put_data_long(m_doc, at, 4, int(dateValue(d)));
            } else {
                // The time straight from the text: a local date-time would consult the zone.
                const qsizetype sep = value.indexOf(' ');
                const QTime t =
                    sep < 0 ? QTime(0, 0) : parseTimeText(QByteArrayView(value).sliced(sep + 1));
                PX_put_data_double(m_doc, at, 8,
                                   double(dateValue(d)) * msPerDay + t.msecsSinceStartOfDay());
            }
            break;
        }
        case pxfTime: {
            const QTime t = parseTimeText(value);
            if (!t.isValid())
                fieldError(c.field, QStringLiteral("the time %1 cannot be stored in a table.")
                                        .arg(QString::fromUtf8(value)));
            // A time field holds milliseconds since midnight.
            PX_put_data_long(m_doc, at, 4, t.msecsSinceStartOfDay());
            break;
        }
        }
    }
    // The last record goes through pxlib at the finish; each before it is
    // placed here, which frees pxlib from rewriting the header each time.
    if (m_held)
        putRecord(m_previous);
    // Swapping sends the new record into m_previous for the next call, and the old buffer becomes
    // the next m_record, already at the right size.
    std::swap(m_previous, m_record);
    m_held = true;
}

// Places a record after the last as pxlib does: data blocks filled in turn,
// each linked to the one before, its header counting its records.
void ParadoxWriter::putRecord(const QByteArray& record) {
    pxhead_t* head = m_doc->px_head;
    // px_maxtablesize counts KiB, so a value of 2 makes 2048-byte blocks.
    const long blockSize = long(head->px_maxtablesize) * 0x400;
    const int size = head->px_recordsize;
    // Blocks of 2048 bytes and records of 50 bytes give (2048 - 6) / 50 = 40 records per block. If
    // last_position is 39, position 40 falls in block 2 at index 0.
    const int perBlock = int((blockSize - blockHeader) / size);
    const int position = m_doc->last_position + 1;
    const unsigned block = unsigned(position / perBlock) + 1;
    const int inBlock = position % perBlock;
    auto blockStart = [&](unsigned number) {
        return long(head->px_headersize) + long(number - 1) * blockSize;
    };
    char le[2];
    // A new block is appended zeroed. Its previous-block link sits at bytes 2 to 3, and its used
    // count is -size, which means empty. The former last block's next link (bytes 0 to 1) then
    // points to it, and the first new block also becomes px_firstblock.
    if (block > head->px_fileblocks) {
        const unsigned after = head->px_lastblock;
        const unsigned added = head->px_fileblocks + 1;
        QByteArray empty(blockSize, '\0');
        qToLittleEndian<quint16>(quint16(after), empty.data() + 2);
        qToLittleEndian<qint16>(qint16(-size), empty.data() + 4);
        m_paged->writeAt(blockStart(added), empty.constData(), size_t(empty.size()));
        if (after != 0) {
            qToLittleEndian<quint16>(quint16(added), le);
            m_paged->writeAt(blockStart(after), le, 2);
        }
        head->px_fileblocks = added;
        if (after == 0)
            head->px_firstblock = added;
        head->px_lastblock = added;
    }
    // The used count is the offset of this block's last record: 0 after the first record, 50 after
    // the second with 50-byte records.
    qToLittleEndian<qint16>(qint16(inBlock * size), le);
    m_paged->writeAt(blockStart(block) + 4, le, 2);
    m_paged->writeAt(blockStart(block) + blockHeader + long(inBlock) * size, record.constData(),
                     size_t(size));
    // Counts and position are kept in pxlib's own header, so its put of the final record continues
    // from this one.
    m_doc->last_position = position;
    ++head->px_numrecords;
}

void ParadoxWriter::finishFiles() {
    m_error.clear();
    // The held record goes through pxlib, which writes it with the header that now counts every
    // record.
    if (m_held)
        check(PX_put_record(m_doc, m_previous.data()), m_path);
    // Clearing the message again means only a message raised during closing makes the check below
    // fail.
    m_error.clear();
    releaseBlobStream(m_doc);
    PX_close(m_doc);
    PX_delete(m_doc);
    m_doc = nullptr;
    if (!m_error.isEmpty())
        check(-1, m_path);
    // The caches are flushed only after the document is closed, so what it wrote last is already
    // in the pages.
    if (!m_paged->flush())
        throw EngineError(
            FileReplacement::cannotCreate(m_path, QString::fromLocal8Bit(std::strerror(errno))));
    if (m_pagedBlob && !m_pagedBlob->flush())
        throw EngineError(FileReplacement::cannotCreate(
            m_blobPath, QString::fromLocal8Bit(std::strerror(errno))));
    if (m_mb) {
        // Blob files are made of whole 4 KiB blocks; pxlib leaves the last one short.
        std::fseek(m_mb, 0, SEEK_END);
        const long size = std::ftell(m_mb);
        // A 9000-byte blob file has 808 bytes in its last block, so 3288 zero bytes are added to
        // reach 12288.
        if (size > 0 && size % mbBlockSize) {
            const QByteArray pad(mbBlockSize - size % mbBlockSize, '\0');
            std::fwrite(pad.constData(), 1, size_t(pad.size()), m_mb);
        }
    }
    for (auto [file, target] : {std::pair{&m_db, m_path}, std::pair{&m_mb, m_blobPath}}) {
        if (!*file)
            continue;
        const bool failed = std::fflush(*file) != 0 || std::ferror(*file);
        // The reason is read from errno before fclose, which might change errno.
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        const bool closeFailed = std::fclose(*file) != 0;
        *file = nullptr;
        if (failed || closeFailed)
            throw EngineError(FileReplacement::cannotCreate(target, reason));
    }
    // Files are committed only after both closed without error; every earlier failure throws
    // first, so nothing is committed.
    m_files.commit();
}
