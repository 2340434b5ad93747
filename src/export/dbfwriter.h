#pragma once

#include "export/filereplacement.h"
#include "export/tablewriter.h"

#include <QFile>

// dBase (level III, memos in a .dbt file) and FoxPro (2.x, memos in a .fpt
// file) tables in Windows-1252. Text up to 254 characters is a character
// field, longer text a memo; integers and exact numbers are numeric fields
// sized from their declaration or, when it gives none, from the data;
// dates are date fields, booleans logical fields; times and timestamps are
// kept whole as ISO text. A null is the field's blank value.
class DbfWriter : public TableWriter {
public:
    enum class Flavour { DBase, FoxPro };
    DbfWriter(Flavour flavour, const QString& path);

    void define(const QList<TableField>& fields) override;

    // The memo file beside a table file ("x.dbf" -> "x.dbt" or "x.fpt").
    static QString memoPath(const QString& tablePath, Flavour flavour);

protected:
    QString target() const override { return m_path; }
    bool sizesFromData() const override;
    void reserveFiles() override;
    void measure(const TableRecord& record) override;
    void createFiles() override;
    void write(const TableRecord& record) override;
    void finishFiles() override;

private:
    struct Column {
        TableField field;
        QByteArray name;
        char type = 'C';
        int length = 0;
        int decimals = 0;
        bool sizeFromData = false;
        int intDigits = 0;
        int fracDigits = 0;
        int textLength = 0;
    };
    void sizeColumn(Column& c);
    void put(QFile& file, const QByteArray& bytes, const QString& target);
    [[noreturn]] static void failed(QFile& file, const QString& target);
    QByteArray numericText(const Column& c, QByteArrayView canonical) const;
    quint32 writeMemo(const Column& c, const QByteArray& data);

    Flavour m_flavour;
    QString m_path;
    QString m_memoPath;
    QList<Column> m_columns;
    bool m_hasMemo = false;
    int m_recordLength = 1;
    FileReplacement m_files;
    QFile m_dbf;
    QFile m_memo;
    QByteArray m_record;
    QByteArray m_memoBytes;
    quint32 m_records = 0;
    quint32 m_nextBlock = 0;
    int m_blockSize = 512;
};
