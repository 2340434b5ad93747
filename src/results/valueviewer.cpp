/*
 * Shows one cell of a query result in a dialog of its own, with a fixed-pitch font and no
 * wrapping. The constructor picks the text: empty for NULL, a hexadecimal dump for a byte-array
 * value, otherwise the query's text with JSON laid out. The editor is read-only for binary values
 * and for a query that cannot modify, and the buttons follow from that. changed() compares the
 * editor's text with the text first shown.
 */
#include "results/valueviewer.h"

#include "engine/field.h"
#include "engine/query.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Only a QByteArray value counts as binary; every other type is shown as the query's text.
bool isBinary(const QVariant& v) { return v.typeId() == QMetaType::QByteArray; }

// A JSON object or array, laid out; anything else as it is.
QString laidOut(const QString& text) {
    // The test runs on the trimmed text, so leading blanks before a brace still count. A parse
    // failure returns the original text, blanks and all, unchanged.
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('{')) && !t.startsWith(QLatin1Char('[')))
        return text;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(t.toUtf8(), &error);
    return error.error == QJsonParseError::NoError
               ? QString::fromUtf8(doc.toJson(QJsonDocument::Indented)).trimmed()
               : text;
}
} // namespace

// Each 16-byte slice gives one line: an 8-digit hexadecimal offset, two spaces, 16 three-character
// cells, a space, then the printable characters with '.' for the rest. For 20 bytes this makes two
// lines at offsets 00000000 and 00000010. The second line has 4 byte cells and 12 blank cells, so
// its characters column lines up. An empty array gives an empty text.
QString ValueViewer::hexDump(const QByteArray& bytes) {
    QStringList lines;
    for (qsizetype at = 0; at < bytes.size(); at += 16) {
        const QByteArray part = bytes.mid(at, 16);
        QString hex, chars;
        for (qsizetype i = 0; i < 16; ++i) {
            if (i < part.size()) {
                const auto b = uchar(part[i]);
                hex += QStringLiteral("%1 ").arg(uint(b), 2, 16, QLatin1Char('0'));
                chars += b >= 32 && b < 127 ? QChar(char16_t(b)) : QChar(u'.');
            } else {
                hex += QStringLiteral("   ");
            }
        }
        lines << QStringLiteral("%1  %2 %3").arg(at, 8, 16, QLatin1Char('0')).arg(hex, chars);
    }
    return lines.join(QLatin1Char('\n'));
}

ValueViewer::ValueViewer(const Query& query, int row, int column, QWidget* parent)
    : QDialog(parent), m_edit(new QPlainTextEdit(this)) {
    setObjectName(QStringLiteral("ValueViewer"));
    const Field& field = *query.Fields(column);
    setWindowTitle(QStringLiteral("Valor de %1").arg(field.DisplayLabel()));
    const QVariant value = query.value(row, column);
    const bool binary = isBinary(value);
    // NULL shows as empty text with a "NULL" placeholder, and m_shown is empty too. Clearing the
    // editor therefore does not count as a change.
    if (query.isNull(row, column))
        m_shown = QString();
    else
        m_shown = binary ? hexDump(value.toByteArray()) : laidOut(query.text(row, column));
    m_edit->setPlainText(m_shown);
    m_edit->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Binary values stay read-only because editing the hexadecimal dump could not give back the
    // bytes.
    m_edit->setReadOnly(binary || !query.CanModify());
    if (query.isNull(row, column))
        m_edit->setPlaceholderText(QStringLiteral("NULL"));

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* copy = buttons->addButton(QStringLiteral("Co&piar"), QDialogButtonBox::ActionRole);
    copy->setObjectName(QStringLiteral("btCopiar"));
    connect(copy, &QPushButton::clicked, this,
            [this] { QGuiApplication::clipboard()->setText(m_edit->toPlainText()); });
    // A read-only editor gets only a close button; an editable one gets OK and Cancel, so accept()
    // can happen only when editing is possible.
    if (m_edit->isReadOnly()) {
        buttons->addButton(QStringLiteral("&Fechar"), QDialogButtonBox::RejectRole);
    } else {
        buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    }
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    resize(560, 360);
}

QString ValueViewer::text() const { return m_edit->toPlainText(); }
// A read-only viewer never reports a change. Laid-out JSON counts as changed only once the user
// edits it, because m_shown holds the laid-out form.
bool ValueViewer::changed() const { return !isReadOnly() && text() != m_shown; }
bool ValueViewer::isReadOnly() const { return m_edit->isReadOnly(); }
