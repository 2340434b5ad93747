#pragma once

#include <QObject>
#include <QString>
#include <functional>

class Query;
class QTableView;

enum TwwGridExportType { wwgetTxt, wwgetHTML, wwgetSYLK, wwgetXML };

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

    // Called after each record with the number written; it may raise an
    // error or an abort to stop the export, which then keeps the old file.
    void setProgress(std::function<void(int records)> progress) {
        m_progress = std::move(progress);
    }

private:
    Query& m_query;
    QTableView& m_grid;
    std::function<void(int)> m_progress;
};
