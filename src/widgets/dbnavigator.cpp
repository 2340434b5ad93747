/*
 * Builds the navigator as a fixed row of tool buttons, one per Button value, naming, hinting and
 * drawing each from tables indexed by that value. Each click is re-emitted as clicked with the
 * button's value, and setState turns the owner's reported dataset flags into every button's
 * enabled state. The tables and the enabled array are all read by position, so their order must
 * follow the Button enum.
 */
#include "widgets/dbnavigator.h"

#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

// The program speaks Portuguese, its record navigator too.
const char* const kHints[DBNavigator::nbCount] = {"Primeiro registro",
                                                  "Voltar 10 registros",
                                                  "Registro anterior",
                                                  "Próximo registro",
                                                  "Avançar 10 registros",
                                                  "Último registro",
                                                  "Inserir registro",
                                                  "Excluir registro",
                                                  "Editar registro",
                                                  "Gravar alterações do registro",
                                                  "Cancelar alterações do registro",
                                                  "Marcar registro",
                                                  "Voltar ao registro marcado"};

// Object names by which the buttons can be found; like kHints they are read at the index of each
// Button value.
const char* const kNames[DBNavigator::nbCount] = {
    "First",  "PriorPage", "Prior", "Next",   "NextPage",    "Last",        "Insert",
    "Delete", "Edit",      "Post",  "Cancel", "SetBookmark", "GotoBookmark"};

// Fills a triangle with its upright base at x from y 4 to 12 and its tip 4 pixels away at y 8: dir
// 1 points right, -1 left, so triangle(p, 11, -1) spans x 7 to 11.
void triangle(QPainter& p, qreal x, qreal dir) {
    QPainterPath path;
    path.moveTo(x, 4);
    path.lineTo(x, 12);
    path.lineTo(x + 4 * dir, 8);
    path.closeSubpath();
    p.fillPath(path, p.pen().color());
}

// Small pictures in the style of a classic record navigator.
QIcon glyph(DBNavigator::Button b) {
    // Each glyph starts as a transparent 16-pixel square; nbCount, which is no button, leaves it
    // empty.
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0, 0, 0);
    p.setPen(QPen(ink, 1));
    switch (b) {
    // A bar at x 4 to 6 before a left-pointing triangle makes the first-record picture; nbLast
    // mirrors it.
    case DBNavigator::nbFirst:
        p.fillRect(4, 4, 2, 8, ink);
        triangle(p, 11, -1);
        break;
    case DBNavigator::nbPriorPage:
        triangle(p, 8, -1);
        triangle(p, 13, -1);
        break;
    case DBNavigator::nbPrior: triangle(p, 10, -1); break;
    case DBNavigator::nbNext: triangle(p, 6, 1); break;
    case DBNavigator::nbNextPage:
        triangle(p, 3, 1);
        triangle(p, 8, 1);
        break;
    case DBNavigator::nbLast:
        triangle(p, 5, 1);
        p.fillRect(10, 4, 2, 8, ink);
        break;
    case DBNavigator::nbInsert:
        p.fillRect(7, 3, 2, 10, ink);
        p.fillRect(3, 7, 10, 2, ink);
        break;
    case DBNavigator::nbDelete: p.fillRect(3, 7, 10, 2, ink); break;
    case DBNavigator::nbEdit: {
        QPainterPath path;
        path.moveTo(8, 2);
        path.lineTo(13, 12);
        path.lineTo(3, 12);
        path.closeSubpath();
        p.fillPath(path, ink);
        break;
    }
    case DBNavigator::nbPost:
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
        break;
    case DBNavigator::nbCancel:
        p.setPen(QPen(QColor(192, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    case DBNavigator::nbSetBookmark: {
        QPainterPath path;
        path.moveTo(5, 2);
        path.lineTo(11, 2);
        path.lineTo(11, 14);
        path.lineTo(8, 11);
        path.lineTo(5, 14);
        path.closeSubpath();
        p.fillPath(path, QColor(0, 0, 160));
        break;
    }
    case DBNavigator::nbGotoBookmark: {
        QPainterPath path;
        path.moveTo(2, 2);
        path.lineTo(7, 2);
        path.lineTo(7, 14);
        path.lineTo(4.5, 11);
        path.lineTo(2, 14);
        path.closeSubpath();
        p.fillPath(path, QColor(0, 0, 160));
        triangle(p, 14, -1);
        break;
    }
    case DBNavigator::nbCount: break;
    }
    return QIcon(pm);
}

} // namespace

DBNavigator::DBNavigator(QWidget* parent) : QWidget(parent) {
    for (int i = 0; i < nbCount; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(kNames[i]));
        b->setToolTip(QString::fromUtf8(kHints[i]));
        b->setIcon(glyph(Button(i)));
        // Buttons sit side by side 25 pixels apart, so thirteen of them give the 325-pixel width
        // fixed below.
        b->setGeometry(i * 25, 0, 25, 25);
        // Holding a button repeats its click after 500 ms and then every 100 ms, so a held arrow
        // keeps stepping.
        b->setAutoRepeat(true);
        b->setAutoRepeatDelay(500);
        b->setAutoRepeatInterval(100);
        // A click leaves keyboard focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        // i is captured by value, so each button reports its own Button.
        connect(b, &QToolButton::clicked, this, [this, i] { emit clicked(Button(i)); });
        m_buttons.append(b);
    }
    setFixedSize(325, 25);
    // The default State has active false, so every button starts disabled.
    setState(State{});
}

void DBNavigator::setState(const State& s) {
    m_state = s;
    // Moving toward the start needs an active dataset not at bof, moving toward the end one not at
    // eof.
    const bool up = s.active && !s.bof;
    const bool down = s.active && !s.eof;
    const bool modify = s.active && s.canModify;
    // Entries follow the Button order. Delete is also off while bof and eof hold together, Edit is
    // on only while not editing, Post and Cancel only while editing; setting a bookmark needs just
    // an active dataset, going to one a bookmark too.
    const bool enabled[nbCount] = {up,
                                   up,
                                   up,
                                   down,
                                   down,
                                   down,
                                   modify,
                                   modify && !(s.bof && s.eof),
                                   modify && !s.editing,
                                   modify && s.editing,
                                   modify && s.editing,
                                   s.active,
                                   s.active && s.hasBookmark};
    for (int i = 0; i < nbCount; ++i)
        m_buttons[i]->setEnabled(enabled[i]);
}
