#include "platform/gui/inputbox.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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
    m_edit->setText(defaultValue);
    m_edit->selectAll();
    m_prompt->setBuddy(m_edit);

    m_ok->setObjectName(QStringLiteral("OK"));
    m_cancel->setObjectName(QStringLiteral("Cancelar"));
    m_ok->setDefault(true);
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
    const int height = layout->hasHeightForWidth() ? layout->totalHeightForWidth(width)
                                                   : layout->totalSizeHint().height();
    setFixedSize(width, height);
    m_edit->setFocus();
}

QString InputBox::value() const { return m_edit->text(); }

QString InputBox::answer() const { return result() == QDialog::Accepted ? value() : QString(); }

void InputBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (const QScreen* s = screen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - rect().center());
    }
}
