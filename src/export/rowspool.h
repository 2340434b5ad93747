#pragma once

#include "export/tablewriter.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <vector>

// Records kept in a hidden temporary file beside a target while the target
// cannot be written yet, then read back once in the same order. The file is
// removed when the spool goes, also on an error, and on an interrupt.
class RowSpool {
public:
    // Raises an error naming target when the file cannot be created.
    RowSpool(const QString& target, int columns);
    ~RowSpool();
    RowSpool(const RowSpool&) = delete;
    RowSpool& operator=(const RowSpool&) = delete;

    void add(const TableRecord& record);
    // Ends the adding; the next calls of next() read the records from the first.
    void rewind();
    // The next record, or null after the last; valid until the next call.
    const TableRecord* next();

private:
    class Record : public TableRecord {
    public:
        bool isNull(int column) const override { return lengths[size_t(column)] < 0; }
        QByteArrayView bytes(int column) const override {
            const qint32 n = lengths[size_t(column)];
            return n < 0 ? QByteArrayView() : QByteArrayView(data + starts[size_t(column)], n);
        }
        std::vector<qint32> lengths;
        std::vector<qsizetype> starts;
        const char* data = nullptr;
    };
    void flush();
    [[noreturn]] void fail(int savedErrno);
    bool fill(qsizetype wanted);

    QString m_target;
    QString m_path;
    QFile m_file;
    int m_columns;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    bool m_reading = false;
    Record m_record;
};
