/*
 * Builds the input box: the prompt label above the field, then a row where a stretch pushes OK and
 * Cancelar to the right. OK accepts and Cancelar rejects, and value reads the field's text as it
 * is at that moment.
 */
#include "platform/inputbox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

InputBox::InputBox(const QString& caption, const QString& prompt, const QString& defaultValue,
                   QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(this)) {
    setWindowTitle(caption);
    setObjectName(QStringLiteral("InputBoxA"));
    m_prompt->setWordWrap(true);
    m_prompt->setTextFormat(Qt::PlainText);
    // Set before the default, so a default longer than 255 characters is cut to that length.
    m_edit->setMaxLength(255);
    m_edit->setText(defaultValue);
    // The whole default is selected, so the first key typed replaces it.
    m_edit->selectAll();

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    ok->setObjectName(QStringLiteral("OK"));
    cancel->setObjectName(QStringLiteral("Cancelar"));
    // Enter presses OK; Esc goes to QDialog's reject, the same as Cancelar.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addLayout(buttons);
    setMinimumWidth(320);
}

QString InputBox::value() const { return m_edit->text(); }
