/*
 * A modal one-line text prompt: a wrapped label, a line edit capped at maxLength and kept to one
 * line by a validator, and OK and Cancel buttons. The size is fixed once, in the constructor, from
 * the font's average character width. The dialog centres itself on its screen each time it is
 * shown, and answer() gives the typed text only after OK.
 */
#include "platform/gui/inputbox.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

#include <algorithm>

namespace {

bool isLineBreak(QChar c) { return c == u'\r' || c == u'\n'; }

// The field keeps to one line, whatever is pasted or dropped into it: each
// run of line breaks inside the text becomes one blank, and those at its ends
// go. The cursor keeps its place in what remains.
class OneLineValidator : public QValidator {
public:
    using QValidator::QValidator;

    State validate(QString& input, int& pos) const override {
        // Text with no line break is accepted untouched, so ordinary typing costs one scan.
        if (std::none_of(input.cbegin(), input.cend(), isLineBreak))
            return Acceptable;
        const qsizetype n = input.size();
        QString out;
        out.reserve(n);
        qsizetype cursor = -1;
        for (qsizetype i = 0; i < n;) {
            // pos counts positions in the input; this maps it to where that character lands in
            // out.
            if (i == pos)
                cursor = out.size();
            if (!isLineBreak(input[i])) {
                out += input[i++];
                continue;
            }
            qsizetype end = i;
            while (end < n && isLineBreak(input[end]))
                ++end;
            // A cursor inside a run of breaks lands before the blank that replaces the run: for
            // "x\n\ny" with pos 2, out is "x y" and pos becomes 1.
            if (pos > i && pos < end)
                cursor = out.size();
            // A run touching either end adds nothing, so "\nab\n" becomes "ab".
            if (i > 0 && end < n)
                out += QLatin1Char(' ');
            i = end;
        }
        input = out;
        // A cursor at the very end is never met in the loop and goes to the end of the result.
        pos = int(cursor < 0 ? out.size() : cursor);
        // Always Acceptable, since the input has been rewritten rather than refused.
        return Acceptable;
    }
};

} // namespace

InputBox::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
                   QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(this)),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancelar"), this)) {
    setObjectName(QStringLiteral("InputBoxA"));
    setWindowTitle(caption);
    setModal(true);

    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    m_edit->setMaxLength(maxLength);
    m_edit->setValidator(new OneLineValidator(m_edit));
    m_edit->setText(defaultValue);
    // Selecting all lets the first keystroke replace the default text.
    m_edit->selectAll();
    m_prompt->setBuddy(m_edit);

    m_ok->setObjectName(QStringLiteral("OK"));
    m_cancel->setObjectName(QStringLiteral("Cancelar"));
    m_ok->setDefault(true);
    // Only OK is the default button, so Enter in the edit accepts.
    m_cancel->setAutoDefault(false);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc rejects as well

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);

    // The classic input box is about 45 average characters wide, whatever
    // the prompt; a long prompt wraps.
    const QMargins margins = layout->contentsMargins();
    const int width =
        qMax(QFontMetrics(font()).averageCharWidth() * 45 + margins.left() + margins.right(), 280);
    // The height follows the chosen width, so a long prompt gets room for its wrapped lines.
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    setFixedSize(width, height);
    m_edit->setFocus();
}

QString InputBox::value() const { return m_edit->text(); }

// After Cancel, Esc or the close button the result is Rejected, so the empty text comes back even
// when the edit holds some.
QString InputBox::answer() const { return result() == QDialog::Accepted ? value() : QString(); }

void InputBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        // Centres on the screen's available area each time the dialog is shown, whatever the
        // parent's position.
        move(area.center() - rect().center());
    }
}
