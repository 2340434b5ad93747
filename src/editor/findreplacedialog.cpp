/*
 * Builds the find or replace dialog: a grid of labelled fields and the match-case box, beside a
 * column of buttons whose clicks are re-emitted as the dialog's signals. The getters read the
 * fields at call time. present shows the dialog and focuses the search field, and updateButtons
 * keeps the search buttons disabled while that field is empty.
 */
#include "editor/findreplacedialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& text) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    // Not auto-default, so Enter in a field triggers only the default button set below, not
    // whichever button last had the focus.
    b->setAutoDefault(false);
    return b;
}

QLineEdit* makeField(QWidget* parent, const char* name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(220);
    return e;
}

} // namespace

FindReplaceDialog::FindReplaceDialog(bool withReplace, QWidget* parent) : QDialog(parent) {
    setObjectName(withReplace ? QStringLiteral("RDSubstituir") : QStringLiteral("FDLocalizar"));
    setWindowTitle(withReplace ? QStringLiteral("Substituir") : QStringLiteral("Localizar"));
    // Modeless, so the editor stays usable while the dialog is open.
    setModal(false);

    auto* fields = new QGridLayout;
    m_find = makeField(this, "findText");
    auto* findLabel = new QLabel(QStringLiteral("&Localizar:"), this);
    // The buddy makes the label's Alt shortcut (the letter after &) focus the field.
    findLabel->setBuddy(m_find);
    fields->addWidget(findLabel, 0, 0);
    fields->addWidget(m_find, 0, 1);
    if (withReplace) {
        m_replace = makeField(this, "replaceText");
        auto* replaceLabel = new QLabel(QStringLiteral("Substituir p&or:"), this);
        replaceLabel->setBuddy(m_replace);
        fields->addWidget(replaceLabel, 1, 0);
        fields->addWidget(m_replace, 1, 1);
    }
    m_matchCase = new QCheckBox(QStringLiteral("&Diferenciar maiúsculas de minúsculas"), this);
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    // rowCount() is 1 or 2 here, so the box lands in the first free row whichever fields exist,
    // spanning both columns.
    fields->addWidget(m_matchCase, fields->rowCount(), 0, 1, 2);
    // An empty stretching row takes the extra height, keeping the fields at the top.
    fields->setRowStretch(fields->rowCount(), 1);

    auto* buttons = new QVBoxLayout;
    m_findNext = makeButton(this, "findNext", QStringLiteral("Localizar &próxima"));
    // Find Next is the default button, so Enter in the search field searches.
    m_findNext->setDefault(true);
    buttons->addWidget(m_findNext);
    connect(m_findNext, &QPushButton::clicked, this, &FindReplaceDialog::findNextClicked);
    if (withReplace) {
        m_replaceOne = makeButton(this, "replace", QStringLiteral("&Substituir"));
        m_replaceAll = makeButton(this, "replaceAll", QStringLiteral("Substituir &tudo"));
        buttons->addWidget(m_replaceOne);
        buttons->addWidget(m_replaceAll);
        connect(m_replaceOne, &QPushButton::clicked, this, &FindReplaceDialog::replaceClicked);
        connect(m_replaceAll, &QPushButton::clicked, this, &FindReplaceDialog::replaceAllClicked);
    }
    auto* cancel = makeButton(this, "cancel", QStringLiteral("Cancelar"));
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);

    connect(m_find, &QLineEdit::textChanged, this, &FindReplaceDialog::updateButtons);
    // Called once now so the buttons start out disabled for the empty field.
    updateButtons();
}

QString FindReplaceDialog::findText() const { return m_find->text(); }

// The find dialog has no replacement field and returns an empty string.
QString FindReplaceDialog::replaceText() const { return m_replace ? m_replace->text() : QString(); }

bool FindReplaceDialog::matchCase() const { return m_matchCase->isChecked(); }

void FindReplaceDialog::present() {
    show();
    raise();
    activateWindow();
    m_find->setFocus();
    // The old text is selected, so typing replaces it at once.
    m_find->selectAll();
}

// As in the system's own dialogs, nothing can be searched for an empty text.
void FindReplaceDialog::updateButtons() {
    const bool any = !m_find->text().isEmpty();
    // The replace buttons are null in the find dialog and are skipped.
    for (QPushButton* b : {m_findNext, m_replaceOne, m_replaceAll})
        if (b)
            b->setEnabled(any);
}
