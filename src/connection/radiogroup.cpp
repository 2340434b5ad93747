/*
 * Lays out radio buttons in a grid with the given number of columns, each button's id being its
 * item index. The chosen index is kept in m_index, so user clicks and setItemIndex both report
 * through the same clicked signal.
 */
#include "connection/radiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns,
                       QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 2, 6, 2);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i], this);
        m_buttons->addButton(b, i);
        // With three items in three columns, item 2 sits at row 0, column 2; a fourth item would
        // start row 1.
        grid->addWidget(b, i / columns, i % columns);
    }
    connect(m_buttons, &QButtonGroup::idClicked, this, [this](int id) {
        m_index = id;
        emit clicked();
    });
}

void RadioGroup::setItemIndex(int index) {
    // Reselecting the current item emits nothing; an index without a button still changes m_index
    // and emits.
    if (index == m_index)
        return;
    m_index = index;
    if (QAbstractButton* b = m_buttons->button(index))
        b->setChecked(true);
    emit clicked();
}

QString RadioGroup::itemText(int index) const {
    const QAbstractButton* b = m_buttons->button(index);
    return b ? b->text() : QString();
}

QRadioButton* RadioGroup::item(int index) const {
    return qobject_cast<QRadioButton*>(m_buttons->button(index));
}
