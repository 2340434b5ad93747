#pragma once

#include <QGroupBox>

class QButtonGroup;
class QRadioButton;

// A captioned group of radio buttons in columns, addressed by item index.
class RadioGroup : public QGroupBox {
    Q_OBJECT
public:
    RadioGroup(const QString& caption, const QStringList& items, int columns,
               QWidget* parent = nullptr);

    int itemIndex() const { return m_index; }
    // Selecting another item emits clicked, as a click on it would.
    void setItemIndex(int index);
    QString itemText(int index) const;
    QRadioButton* item(int index) const;

signals:
    void clicked();

private:
    QButtonGroup* m_buttons;
    int m_index = -1;
};
