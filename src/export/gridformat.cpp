#include "export/gridformat.h"

#include "export/csvexportwriter.h"
#include "export/filereplacement.h"
#include "export/htmlexportwriter.h"
#include "export/sylkexportwriter.h"
#include "export/textexportwriter.h"
#include "export/xlsxexportwriter.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QDir>
#include <cerrno>

std::unique_ptr<GridExportWriter> makeGridWriter(TwwGridExportType type,
                                                 TwwExportSaveOptions options,
                                                 const GridExportLayout& layout, QIODevice& out) {
    switch (type) {
    case wwgetHTML:
        return std::make_unique<HtmlExportWriter>(
            out, layout.columns, layout.look, options.contains(esoShowHeader),
            options.contains(esoShowTitle), options.contains(esoShowAlternating));
    case wwgetSYLK: return std::make_unique<SylkExportWriter>(out, layout.columns, layout.look);
    case wwgetTxt:
        return std::make_unique<TextExportWriter>(out, layout.columns, layout.look,
                                                  options.contains(esoShowHeader),
                                                  options.contains(esoDblQuoteFields));
    case wwgetCSV:
        return std::make_unique<CsvExportWriter>(out, layout.columns, layout.look,
                                                 options.contains(esoUtf8ByteOrderMark));
    case wwgetXLSX: return std::make_unique<XlsxExportWriter>(out, layout.columns, layout.look);
    case wwgetXML: break;
    }
    throw AppError(QStringLiteral("The XML export is not supported."));
}

GridFileWriter::GridFileWriter(FileReplacement& files, const QString& target,
                               TwwGridExportType type, TwwExportSaveOptions options,
                               const GridExportLayout& layout)
    : m_target(target) {
    m_out.setFileName(files.reserve(target)); // "Cannot create file" when it cannot
    if (!m_out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw AppError(FileReplacement::cannotCreate(target, m_out.errorString()));
    m_writer = makeGridWriter(type, options, layout, m_out);
}

void GridFileWriter::begin(int recordCount) {
    m_writer->setRecordCount(recordCount);
    m_writer->header();
}

void GridFileWriter::end() {
    m_writer->footer();
    errno = 0;
    if (!m_out.flush()) {
        const int error = errno;
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2")
                .arg(QDir::toNativeSeparators(m_target), writeFailureReason(m_out, error)));
    }
    m_out.close();
}
