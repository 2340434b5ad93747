#include "results/twwexportoptions.h"

#include "engine/engineerror.h"
#include "engine/filereplacement.h"
#include "engine/query.h"
#include "platform/writefailure.h"
#include "results/htmlexportwriter.h"
#include "results/sylkexportwriter.h"
#include "results/textexportwriter.h"

#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <cerrno>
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

GridExportLayout TwwExportOptions::layout() const {
    GridExportLayout layout;
    ExportLook& look = layout.look;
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

    const QHeaderView& header = *m_grid.horizontalHeader();
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (logical < 0 || logical >= m_query.FieldCount() || header.isSectionHidden(logical))
            continue;
        const Field* f = m_query.Fields(logical);
        layout.columns.append({logical, f->DisplayLabel(), f->DataType(), f->Alignment(),
                               f->DisplayWidth(), header.sectionSize(logical)});
    }
    return layout;
}

void TwwExportOptions::Export() {
    GridExportFile file(FileName); // "Cannot create file" when it cannot
    if (m_query.Active()) {
        // Every record is counted (fetched) before the walk, so the walk moves
        // the cursor and nothing else.
        const int count = m_query.RecordCount();
        const GridExportLayout grid = layout();
        if (ExportType == wwgetXML)
            throw AppError(QStringLiteral("The XML export is not supported."));
        GridPosition position(m_query, m_grid);
        writeGridExport(m_query, file.device(), ExportType, Options, grid, count, m_progress);
    }
    file.commit();
}

GridExportFile::GridExportFile(const QString& fileName) : m_fileName(fileName) {
    m_out.setFileName(m_files.reserve(fileName));
    if (!m_out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(FileReplacement::cannotCreate(fileName, m_out.errorString()));
}

void GridExportFile::commit() {
    errno = 0;
    if (!m_out.flush()) {
        const int error = errno;
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2")
                .arg(QDir::toNativeSeparators(m_fileName), writeFailureReason(m_out, error)));
    }
    m_out.close();
    m_files.commit();
}

void writeGridExport(Query& query, QIODevice& out, TwwGridExportType type,
                     TwwExportSaveOptions options, const GridExportLayout& layout, int recordCount,
                     const std::function<void(int)>& progress) {
    std::unique_ptr<GridExportWriter> writer;
    switch (type) {
    case wwgetHTML:
        writer = std::make_unique<HtmlExportWriter>(
            out, layout.columns, layout.look, options.contains(esoShowHeader),
            options.contains(esoShowTitle), options.contains(esoShowAlternating));
        break;
    case wwgetSYLK:
        writer = std::make_unique<SylkExportWriter>(out, layout.columns, layout.look, recordCount);
        break;
    case wwgetTxt:
        writer = std::make_unique<TextExportWriter>(out, layout.columns, layout.look,
                                                    options.contains(esoShowHeader),
                                                    options.contains(esoDblQuoteFields));
        break;
    case wwgetXML: throw AppError(QStringLiteral("The XML export is not supported."));
    }
    writer->header();
    int n = 0;
    for (query.First(); !query.Eof(); query.Next()) {
        writer->record(++n, query);
        if (progress)
            progress(n);
    }
    writer->footer();
}
