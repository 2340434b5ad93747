/*
 * Helpers the grid export writers share: a colour as HTML text, a cell's shown text, and output in
 * Windows-1252 that turns a short write into an error naming the user's file.
 */
#include "export/gridexportwriter.h"

#include "engine/field.h"
#include "platform/cp1252.h"
#include "platform/errors.h"
#include "platform/writefailure.h"

#include <QIODevice>

#include <cerrno>

QString htmlColor(const QColor& color) {
    if (!color.isValid())
        return QStringLiteral("#FFFFFF");
    // Each channel becomes two hex digits, then the text is upper-cased; for example, rgb(255,
    // 128, 0) gives "#FF8000".
    return QStringLiteral("#%1%2%3")
        .arg(color.red(), 2, 16, QLatin1Char('0'))
        .arg(color.green(), 2, 16, QLatin1Char('0'))
        .arg(color.blue(), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString exportCellText(const Field& field) {
    if (field.DataType() == ftMemo || field.DataType() == ftOraClob)
        return QStringLiteral("(Memo)");
    return field.DisplayText();
}

void GridExportWriter::write(const QString& text) { writeBytes(Cp1252::encode(text)); }

void GridExportWriter::writeBytes(const QByteArray& bytes) {
    // errno is cleared first so that the reported reason comes from this write, not from an
    // earlier failure.
    errno = 0;
    if (m_sink->write(bytes) != bytes.size()) {
        const int error = errno;
        throw AppError(QStringLiteral("Cannot write file \"%1\". %2")
                           .arg(m_look.fileName, writeFailureReason(*m_sink, error)));
    }
}
