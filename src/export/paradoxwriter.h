#pragma once

#include "export/filereplacement.h"
#include "export/tablewriter.h"

#include <cstdio>
#include <memory>

struct px_doc;
struct px_blob;
class PagedFile;

// Paradox tables through pxlib, text in Windows-1252 (pxlib writes the
// bytes it is given). Text up to 255 characters is an alpha field, longer
// text a memo in the .mb file beside the table; integers are short or long
// fields, larger integers and exact numbers BCD fields (32 digits), floats
// number fields, money currency fields; dates, times (to the millisecond)
// and timestamps their own types, a timestamp with time zone its ISO text;
// binary values BLOb fields. A null is Paradox's blank value.
class ParadoxWriter : public TableWriter {
public:
    explicit ParadoxWriter(const QString& path);
    ~ParadoxWriter() override;

    void define(const QList<TableField>& fields) override;

    static QString blobPath(const QString& tablePath);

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
        char type = 0;
        int length = 0;
        int decimals = 0;
        bool sizeFromData = false;
        int intDigits = 0;
        int fracDigits = 0;
        int offset = 0;
    };
    void check(int result, const QString& target);
    void putRecord(const QByteArray& record);
    void close();

    QString m_path;
    QString m_blobPath;
    QList<Column> m_columns;
    bool m_hasBlob = false;
    FileReplacement m_files;
    QString m_dbTemp;
    QString m_mbTemp;
    px_doc* m_doc = nullptr;
    FILE* m_db = nullptr;
    FILE* m_mb = nullptr;
    struct PagedDeleter {
        void operator()(PagedFile* f) const;
    };
    std::unique_ptr<PagedFile, PagedDeleter> m_paged;
    std::unique_ptr<PagedFile, PagedDeleter> m_pagedBlob;
    QByteArray m_record;
    QByteArray m_previous; // the record before, held back
    bool m_held = false;
    QString m_error;
};
