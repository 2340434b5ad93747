#pragma once

#include "export/gridformat.h"

#include <QObject>
#include <QString>
#include <functional>

class Query;
class QTableView;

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
    // The columns in their order and widths on screen, the fonts, colours and
    // these options' texts, as Export writes them.
    GridExportLayout layout() const;
    // What the last Export asked the user to know (e.g. cut texts).
    QStringList warnings() const { return m_warnings; }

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
