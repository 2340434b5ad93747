#pragma once

#include "export/filereplacement.h"
#include "export/tablewriter.h"

#include <QFile>

// ASCII tables: a fixed-width text file in Windows-1252, one record per line
// ended by CR LF, and beside it a schema file (.sch) that names the file
// type and, per field, its name, type, width, decimals and offset:
//
//   [NAME]
//   FILETYPE=FIXED
//   CHARSET=ANSIINTL
//   Field1=ID,LONGINT,11,00,00
//
// Text is left-aligned, numbers right-aligned with their decimals, dates
// yyyy-mm-dd, times and timestamps in ISO form, booleans T or F, nulls
// blank. Every record has the same length, so a text holding a line break
// still ends where its width says.
class AsciiWriter : public TableWriter {
public:
    explicit AsciiWriter(const QString& path);

    void define(const QList<TableField>& fields) override;

    static QString schemaPath(const QString& tablePath);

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
        QString name;
        QString type;
        int width = 0;
        int decimals = 0;
        bool numeric = false;
        bool sizeFromData = false;
        int intDigits = 0;
        int fracDigits = 0;
        int textLength = 0;
    };
    void put(const QByteArray& bytes);

    QString m_path;
    QString m_schemaPath;
    QList<Column> m_columns;
    FileReplacement m_files;
    QString m_schemaTemp;
    QFile m_file;
    QByteArray m_line;
};
