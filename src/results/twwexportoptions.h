#pragma once

#include "engine/filereplacement.h"
#include "results/gridexportwriter.h"

#include <QFile>
#include <QObject>
#include <QString>
#include <functional>

class Query;
class QTableView;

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
    esoClipboard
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

// The result grid's exporter: writes every record of the grid's dataset to
// FileName as delimited text, HTML or SYLK, with the grid's columns in their
// order and widths on screen and its fonts and colours. The file replaces
// an older one only when it is complete; the grid's current record and
// scroll position are the same afterwards, also after an error.
class TwwExportOptions : public QObject {
    Q_OBJECT
public:
    TwwExportOptions(Query& query, QTableView& grid, QObject* parent = nullptr);

    QString Delimiter = QStringLiteral(",");
    TwwGridExportType ExportType = wwgetTxt;
    QString FileName;
    int HTMLBorderWidth = 1;
    TwwExportSaveOptions Options = {esoShowHeader, esoShowTitle, esoDblQuoteFields,
                                    esoShowAlternating};
    int OutputWidthinTwips = 0;
    QString TitleName;

    void Export();
    // What the last export had to tell the user (values cut, say).
    QStringList warnings() const { return m_warnings; }
    // The columns in their order and widths on screen, the fonts, colours and
    // these options' texts, as Export writes them.
    GridExportLayout layout() const;

    // Called after each record with the number written; it may raise an
    // error or an abort to stop the export, which then keeps the old file.
    void setProgress(std::function<void(int records)> progress) {
        m_progress = std::move(progress);
    }

private:
    Query& m_query;
    QTableView& m_grid;
    std::function<void(int)> m_progress;
    QStringList m_warnings;
};

// The file an export writes: a temporary one beside it that takes its place
// on commit; destroyed before, it leaves the old file as it was.
class GridExportFile {
public:
    explicit GridExportFile(const QString& fileName);
    QIODevice& device() { return m_out; }
    void commit();

private:
    QString m_fileName;
    FileReplacement m_files;
    QFile m_out;
};

// Writes every record of the query from its first one on in the format, as
// the grid's exporter does. recordCount is the number of records when known
// (SYLK writes it before the first cell), -1 when the query is read forward
// only; SYLK then keeps the cells in a temporary file until the count is known.
// Returns the writer's warnings for the user.
QStringList writeGridExport(Query& query, QIODevice& out, TwwGridExportType type,
                            TwwExportSaveOptions options, const GridExportLayout& layout,
                            int recordCount, const std::function<void(int records)>& progress);
