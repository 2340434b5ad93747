#include "results/formatcombo.h"

#include <QComboBox>
#include <QKeyEvent>

namespace {

// Display text and value, the combo's mapped list.
const char* const formats[][2] = {
    {"ASCII", "ttASCII"},   {"DBase", "ttDBase"}, {"Excel", "ttExcel"},
    {"FoxPro", "ttFoxPro"}, {"HTML", "ttHTML"},   {"Paradox", "ttParadox"},
    {"Script", "ttScript"}, {"CSV", "ttCSV"},     {"XLSX", "ttXLSX"}};

class ClearKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
                static_cast<QComboBox*>(watched)->setCurrentIndex(-1);
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

namespace FormatCombo {

void setUp(QComboBox& combo) {
    combo.clear();
    for (const auto& [display, value] : formats)
        combo.addItem(QLatin1String(display), QLatin1String(value));
    combo.model()->sort(0);
    combo.setMaxVisibleItems(8);
    combo.setCurrentIndex(combo.findData(QStringLiteral("ttDBase")));
    combo.installEventFilter(new ClearKeys(&combo));
}

QString value(const QComboBox& combo) {
    return combo.currentIndex() < 0 ? QString() : combo.currentData().toString();
}

} // namespace FormatCombo
