/*
 * Drives a TableWriter subclass through one copy. create reserves the files and creates them at
 * once unless sizes come from the data. append then writes each record directly, or measures it
 * and keeps it in a RowSpool. finish creates the files from the measured sizes, writes the spooled
 * records back in order and lets the subclass finish.
 */
#include "export/tablewriter.h"

#include "engine/query.h"
#include "export/rowspool.h"
#include "export/tablevalues.h"

namespace {

// The source's current record as a table record.
class SourceRecord : public TableRecord {
public:
    explicit SourceRecord(const Query& source) : m_source(source) {}
    bool isNull(int column) const override { return m_source.Fields(column)->IsNull(); }
    QByteArrayView bytes(int column) const override {
        return m_source.Fields(column)->canonicalView();
    }

private:
    const Query& m_source;
};

} // namespace

TableWriter::TableWriter() = default;

TableWriter::~TableWriter() = default;

void TableWriter::create() {
    reserveFiles();
    if (!sizesFromData())
        createFiles();
}

void TableWriter::append(const Query& source) {
    const SourceRecord record(source);
    if (!sizesFromData()) {
        write(record);
        return;
    }
    measure(record);
    // The spool is made on the first record, so an empty source makes none.
    if (!m_spool)
        m_spool = std::make_unique<RowSpool>(target(), source.FieldCount());
    m_spool->add(record);
}

void TableWriter::finish() {
    if (sizesFromData()) {
        createFiles();
        if (m_spool) {
            m_spool->rewind();
            while (const TableRecord* record = m_spool->next())
                write(*record);
            m_spool.reset();
        }
    }
    finishFiles();
}

// Only ever widens. "-12.50" counts 2 integer digits and 1 fraction digit, since trailing zeros
// drop.
void widenDigits(const TableField& field, QByteArrayView value, int& intDigits, int& fracDigits) {
    const auto d = TableValues::digits(field.type, value);
    if (!d)
        fieldError(field, QStringLiteral("the value %1 is not a number a table can hold.")
                              .arg(QString::fromUtf8(value)));
    intDigits = std::max(intDigits, int(d->integer.size()));
    fracDigits = std::max(fracDigits, int(d->fraction.size()));
}
