#include "results/formatcombo.h"

#include "export/exportformats.h"

#include <QComboBox>
#include <QKeyEvent>

namespace {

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
    for (const ExportFormat& f : ExportFormats::all())
        combo.addItem(f.display, f.id);
    combo.setMaxVisibleItems(8);
    // Styles that drop a list under a closed combo as a menu show every
    // item and ignore the count above; the list kind of popup keeps it.
    combo.setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    combo.setCurrentIndex(combo.findData(ExportFormats::defaultId()));
    combo.installEventFilter(new ClearKeys(&combo));
}

QString value(const QComboBox& combo) {
    return combo.currentIndex() < 0 ? QString() : combo.currentData().toString();
}

} // namespace FormatCombo
