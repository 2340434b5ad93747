#include "results/twwexportoptions.h"

#include "engine/engineerror.h"
#include "engine/filereplacement.h"
#include "engine/query.h"
#include "results/htmlexportwriter.h"
#include "results/sylkexportwriter.h"
#include "results/textexportwriter.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <memory>

namespace {

ExportFont exportFont(const QWidget& widget, const QColor& color) {
    const QFont f = widget.font();
    int points = f.pointSize();
    if (points <= 0)
        points = QFontInfo(f).pointSize();
    return {f.family(), points, color, f.bold(), f.italic(), f.underline(), f.strikeOut()};
}

// Puts the grid back where the user left it: the current record, the cell
// column and the scroll position; the dataset's controls follow again.
class GridPosition {
public:
    GridPosition(Query& query, QTableView& grid) : m_query(query), m_grid(grid) {
        m_query.DisableControls();
        m_bookmark = m_query.GetBookmark();
        m_column = m_grid.currentIndex().column();
        m_vertical = m_grid.verticalScrollBar()->value();
        m_horizontal = m_grid.horizontalScrollBar()->value();
    }
    ~GridPosition() {
        try {
            if (m_query.BookmarkValid(m_bookmark))
                m_query.GotoBookmark(m_bookmark);
        } catch (...) {
        }
        m_query.FreeBookmark(m_bookmark);
        m_query.EnableControls();
        m_grid.doItemsLayout();
        if (m_column >= 0 && m_query.currentRow() >= 0 && m_grid.model() &&
            m_column < m_grid.model()->columnCount())
            m_grid.setCurrentIndex(m_grid.model()->index(m_query.currentRow(), m_column));
        m_grid.verticalScrollBar()->setValue(m_vertical);
        m_grid.horizontalScrollBar()->setValue(m_horizontal);
    }
    GridPosition(const GridPosition&) = delete;
    GridPosition& operator=(const GridPosition&) = delete;

private:
    Query& m_query;
    QTableView& m_grid;
    Bookmark m_bookmark;
    int m_column = -1;
    int m_vertical = 0;
    int m_horizontal = 0;
};

} // namespace

TwwExportOptions::TwwExportOptions(Query& query, QTableView& grid, QObject* parent)
    : QObject(parent), m_query(query), m_grid(grid) {}

void TwwExportOptions::Export() {
    FileReplacement files;
    QFile out;
    out.setFileName(files.reserve(FileName)); // "Cannot create file" when it cannot
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(FileReplacement::cannotCreate(FileName, out.errorString()));

    if (m_query.Active()) {
        // Every record is counted (fetched) before the walk, so the walk moves
        // the cursor and nothing else.
        const int count = m_query.RecordCount();
        ExportLook look;
        const QPalette palette = m_grid.palette();
        look.font = exportFont(m_grid, palette.color(QPalette::Text));
        look.titleFont = exportFont(*m_grid.horizontalHeader(), palette.color(QPalette::Text));
        look.color = palette.color(QPalette::Base);
        look.titleColor = palette.color(QPalette::Button);
        look.direction = m_grid.layoutDirection();
        look.titleName = TitleName;
        look.delimiter = Delimiter;
        look.borderWidth = HTMLBorderWidth;
        look.fileName = QDir::toNativeSeparators(FileName);

        QList<ExportColumn> columns;
        const QHeaderView& header = *m_grid.horizontalHeader();
        for (int visual = 0; visual < header.count(); ++visual) {
            const int logical = header.logicalIndex(visual);
            if (logical < 0 || logical >= m_query.FieldCount() || header.isSectionHidden(logical))
                continue;
            const Field* f = m_query.Fields(logical);
            columns.append({logical, f->DisplayLabel(), f->DataType(), f->Alignment(),
                            f->DisplayWidth(), header.sectionSize(logical)});
        }

        std::unique_ptr<GridExportWriter> writer;
        switch (ExportType) {
        case wwgetHTML:
            writer = std::make_unique<HtmlExportWriter>(
                out, columns, look, Options.contains(esoShowHeader), Options.contains(esoShowTitle),
                Options.contains(esoShowAlternating));
            break;
        case wwgetSYLK:
            writer = std::make_unique<SylkExportWriter>(out, columns, look, count);
            break;
        case wwgetTxt:
            writer = std::make_unique<TextExportWriter>(out, columns, look,
                                                        Options.contains(esoShowHeader),
                                                        Options.contains(esoDblQuoteFields));
            break;
        case wwgetXML: throw AppError(QStringLiteral("The XML export is not supported."));
        }

        GridPosition position(m_query, m_grid);
        writer->header();
        int n = 0;
        for (m_query.First(); !m_query.Eof(); m_query.Next()) {
            writer->record(++n, m_query);
            if (m_progress)
                m_progress(n);
        }
        writer->footer();
    }
    if (!out.flush())
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(QDir::toNativeSeparators(FileName), out.errorString()));
    out.close();
    files.commit();
}
