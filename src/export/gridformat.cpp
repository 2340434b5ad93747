/*
 * Writes a grid export to the path that the file replacement reserves for the target. The format's
 * writer streams onto that open file from begin, through record, to end, and end fails with a
 * message that names the target rather than the reserved path.
 */
#include "export/gridformat.h"

#include "export/exportformats.h"
#include "export/filereplacement.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QDir>
#include <cerrno>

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
    // errno is cleared first, so the value read after a failed flush belongs to that flush and
    // feeds the reason in the message.
    errno = 0;
    if (!m_out.flush()) {
        const int error = errno;
        throw AppError(
            QStringLiteral("Cannot write file \"%1\". %2")
                .arg(QDir::toNativeSeparators(m_target), writeFailureReason(m_out, error)));
    }
    // The file is closed only after a flush succeeds; on failure the throw leaves it open.
    m_out.close();
}
