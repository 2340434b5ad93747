#pragma once

#include "export/gridexportwriter.h"
#include "export/recordwriter.h"

#include <QFile>
#include <initializer_list>
#include <memory>

class FileReplacement;

enum TwwGridExportType { wwgetTxt, wwgetHTML, wwgetSYLK, wwgetXML, wwgetCSV, wwgetXLSX };

enum TwwExportSaveOption {
    esoShowHeader,
    esoShowFooter,
    esoDynamicColors,
    esoShowTitle,
    esoDblQuoteFields,
    esoSaveSelectedOnly,
    esoAddControls,
    esoBestColFit,
    esoShowRecordNo,
    esoEmbedURL,
    esoShowAlternating,
    esoTransparentGrid,
    esoClipboard,
    // Ours: the CSV starts with UTF-8's byte-order mark, which spreadsheets on
    // Windows need to read the file as UTF-8 rather than the ANSI code page.
    esoUtf8ByteOrderMark
};

// A set of TwwExportSaveOption, bit n for member n.
class TwwExportSaveOptions {
public:
    TwwExportSaveOptions() = default;
    TwwExportSaveOptions(std::initializer_list<TwwExportSaveOption> members) {
        for (TwwExportSaveOption m : members)
            m_bits |= 1u << m;
    }
    bool contains(TwwExportSaveOption m) const { return m_bits & (1u << m); }
    void add(TwwExportSaveOption m) { m_bits |= 1u << m; }
    bool operator==(const TwwExportSaveOptions& o) const { return m_bits == o.m_bits; }
    unsigned bits() const { return m_bits; }

private:
    unsigned m_bits = 0;
};

// The grid's columns and look as the writers take them.
struct GridExportLayout {
    QList<ExportColumn> columns;
    ExportLook look;
};

// The writer of a grid format on a device: its row of the format table
// makes it (export/exportformats.cpp).
std::unique_ptr<GridExportWriter> makeGridWriter(TwwGridExportType type,
                                                 TwwExportSaveOptions options,
                                                 const GridExportLayout& layout, QIODevice& out);

// A grid format's writer on its file: a temporary file reserved beside the
// target, which the row loop puts in place once the footer is written.
class GridFileWriter final : public RecordWriter {
public:
    GridFileWriter(FileReplacement& files, const QString& target, TwwGridExportType type,
                   TwwExportSaveOptions options, const GridExportLayout& layout);

    bool needsRecordCount() const override { return m_writer->needsRecordCount(); }
    void begin(int recordCount) override;
    void record(int number, const Query& source) override { m_writer->record(number, source); }
    void end() override;
    QStringList warnings() const override { return m_writer->warnings(); }

private:
    QString m_target;
    QFile m_out;
    std::unique_ptr<GridExportWriter> m_writer;
};
