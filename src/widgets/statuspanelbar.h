#pragma once

#include "platform/gui/statuspanels.h"

#include <QFrame>
#include <QList>

class QLabel;
class QTimer;

// A status bar of fixed-width text panels, one of which may show the current
// date and time, kept current by the bar itself.
class StatusPanelBar : public QFrame, public StatusPanels {
    Q_OBJECT
public:
    struct Panel {
        QString name;
        QString text;
        QString toolTip;
        int width;
        Qt::Alignment alignment;
        bool dateTime = false;
    };

    StatusPanelBar(const QList<Panel>& panels, QWidget* parent = nullptr);

    int panelCount() const { return int(m_labels.size()); }
    QLabel* panel(int index) const { return m_labels.at(index); }
    QString panelText(int index) const override;
    void setPanelText(int index, const QString& text) override;

private:
    void refreshDateTime();

    QList<QLabel*> m_labels;
    QList<int> m_dateTimePanels;
    QTimer* m_clock;
};
