/*
 * Lays the panels out left to right as sunken, fixed-width plain-text labels addressed by their
 * order in the given list. Panels flagged dateTime are remembered by index and rewritten by a
 * one-second timer the constructor starts, after one immediate update.
 */
#include "widgets/statuspanelbar.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QTimer>

StatusPanelBar::StatusPanelBar(const QList<Panel>& panels, QWidget* parent)
    : QFrame(parent), m_clock(new QTimer(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 2, 0, 0);
    layout->setSpacing(2);
    for (const Panel& p : panels) {
        auto* label = new QLabel(p.text, this);
        label->setObjectName(p.name);
        label->setToolTip(p.toolTip);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(p.alignment | Qt::AlignVCenter);
        label->setTextFormat(Qt::PlainText);
        label->setFixedWidth(p.width);
        label->setIndent(2);
        if (p.dateTime)
            m_dateTimePanels.append(int(m_labels.size()));
        m_labels.append(label);
        layout->addWidget(label);
    }
    // The last panel takes what is left, as a status bar's last panel does.
    layout->addStretch();
    if (!m_labels.isEmpty()) {
        QLabel* last = m_labels.back();
        // Its given width becomes a minimum and the fixed maximum is lifted, so stretching only
        // ever widens it.
        last->setMinimumWidth(last->width());
        last->setMaximumWidth(QWIDGETSIZE_MAX);
        // Its text never widens the window: what does not fit is cut.
        last->setSizePolicy(QSizePolicy::Ignored, last->sizePolicy().verticalPolicy());
        layout->setStretchFactor(m_labels.back(), 1);
    }
    refreshDateTime();
    connect(m_clock, &QTimer::timeout, this, &StatusPanelBar::refreshDateTime);
    m_clock->start(1000);
}

QString StatusPanelBar::panelText(int index) const { return m_labels.at(index)->text(); }

void StatusPanelBar::setPanelText(int index, const QString& text) {
    m_labels.at(index)->setText(text);
}

void StatusPanelBar::refreshDateTime() {
    // A numeric short date, so date and time fit the panel.
    const QLocale locale = QLocale::system();
    // A narrow format that names the month is replaced by dd/MM/yy.
    QString date = locale.dateFormat(QLocale::NarrowFormat);
    if (date.contains(QLatin1String("MMM")))
        date = QStringLiteral("dd/MM/yy");
    const QString now =
        locale.toString(QDateTime::currentDateTime(), date + QStringLiteral(" hh:mm"));
    // Text set through setPanelText on a dateTime panel is overwritten at the next tick.
    for (int i : m_dateTimePanels)
        m_labels[i]->setText(now);
}
