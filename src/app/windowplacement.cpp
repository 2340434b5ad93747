/*
 * Restores the main window where the user left it and records it on close, through WindowMemory
 * under three keys. show first hooks save to the window's closed signal. An area on no reachable
 * screen takes the design path instead. Otherwise it restores the geometry, the editor height when
 * it is stored, and the maximised state. save stores normalGeometry, so a maximised window reopens
 * maximised over its last normal size.
 */
#include "app/windowplacement.h"

#include "app/tfmain.h"
#include "platform/gui/windowmemory.h"

#include <QGuiApplication>
#include <QRect>
#include <QScreen>

namespace {

const QString kArea = QStringLiteral("JanelaPrincipal/area");
const QString kMaximized = QStringLiteral("JanelaPrincipal/maximizada");
const QString kEditors = QStringLiteral("JanelaPrincipal/alturaEditores");

void centre(QWidget& w) {
    if (QScreen* screen = QGuiApplication::primaryScreen())
        w.move(screen->availableGeometry().center() - w.rect().center());
}

void showAtDesign(TFMain& window) {
    centre(window);
    window.show();
    // The design size is the outer size, frame included, where the frame is known.
    const QSize frame = window.frameGeometry().size() - window.size();
    // The frame is known only after show. For example, an 8 × 31 frame turns a 639 × 447 window
    // into 631 × 416 inside, which is then centred again.
    if (frame.width() > 0 || frame.height() > 0) {
        window.resize(window.size() - frame);
        centre(window);
    }
}

} // namespace

void WindowPlacement::show(TFMain& window) {
    QObject::connect(&window, &TFMain::closed, &window, [&window] { save(window); });
    const QRect area = WindowMemory::value(kArea).toRect();
    if (!WindowMemory::reachable(area))
        return showAtDesign(window);
    window.setGeometry(area);
    const QVariant editors = WindowMemory::value(kEditors);
    if (editors.isValid())
        window.setEditorPanelHeight(editors.toInt());
    if (WindowMemory::value(kMaximized).toBool())
        window.showMaximized();
    else
        window.show();
}

void WindowPlacement::save(const TFMain& window) {
    WindowMemory::setValue(kArea, window.normalGeometry());
    WindowMemory::setValue(kMaximized, window.isMaximized());
    WindowMemory::setValue(kEditors, window.editorPanelHeight());
}
