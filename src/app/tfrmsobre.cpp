/*
 * Builds the frameless About dialog: a picture label at the origin covering the dialog, plain
 * labels at design positions, two word-wrapped labels, and two underlined links made by addLink.
 * The constructor fixes a 441 × 303 size, builds the controls, then runs FormCreate, which fills
 * the version line, the window title and the system line from the Identity. Esc goes through
 * keyPressEvent and runCommand to FormKeyDown, and a click on "aqui" goes to fcLabel1Click; both
 * reject the dialog. The web link opens the maker's address. One event filter recolours either
 * link under the mouse.
 */
#include "app/tfrmsobre.h"

#include "app/windowtexts.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/shellopen.h"
#include "widgets/clickablelabel.h"
#include "widgets/jpegimage.h"

#include <QDebug>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace {

// Room for the wrapped labels: the width of the box less their left margin.
constexpr int kTextWidth = 441 - 2 * 15;

} // namespace

TfrmSobre::TfrmSobre(QWidget* parent, const Identity& id, const QString& picture)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), m_id(id) {
    setObjectName(QStringLiteral("frmSobre"));
    setFixedSize(441, 303);
    setFont(designSansSerif());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls(picture);
    FormCreate();
}

void TfrmSobre::buildControls(const QString& picturePath) {
    fcImager1 = new QLabel(this);
    fcImager1->setObjectName(QStringLiteral("fcImager1"));
    // Set at the origin and at least the dialog's size, so it covers the whole client area; later
    // siblings are stacked above it.
    fcImager1->setGeometry(0, 0, 449, 305);
    fcImager1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QString why;
    const QImage artwork = JpegImage::load(picturePath, &why);
    // A damaged or missing picture is only logged; the dialog still opens, without artwork.
    if (artwork.isNull())
        qWarning().noquote() << "About picture not shown:" << why;
    else
        fcImager1->setPixmap(QPixmap::fromImage(artwork));

    // Makes a label sized to its text at the dialog's font and places its top-left corner; the
    // text may be empty and set later.
    auto label = [this](const QString& name, const QString& text, int left, int top) {
        auto* l = new QLabel(text, this);
        l->setObjectName(name);
        l->adjustSize();
        l->move(left, top);
        return l;
    };
    // Word wrap is set before the height is asked for, so heightForWidth measures the wrapped text
    // in 441 − 30 = 411 pixels.
    auto wrapped = [this, &label](const QString& name, const QString& text, int left, int top) {
        QLabel* l = label(name, text, left, top);
        l->setWordWrap(true);
        // The width is fixed to kTextWidth and the height follows the text, so a longer text grows
        // downwards instead of past the right edge.
        l->resize(kTextWidth, l->heightForWidth(kTextWidth));
        return l;
    };
    ProductName = label(QStringLiteral("ProductName"),
                        QStringLiteral("Produzido por ") + Maker::companyName(), 15, 150);
    Version = label(QStringLiteral("Version"), QString(), 15, 165);
    lbSistema = label(QStringLiteral("lbSistema"), QString(), 15, 192);
    Comments = wrapped(QStringLiteral("Comments"),
                       QStringLiteral("é um sistema para Automação Comercial"), 15, 206);
    Label1 = label(QStringLiteral("Label1"), QStringLiteral("Visite a nossa página: "), 15, 233);
    // Only word wrap is turned on here; the label keeps the size adjustSize gave it.
    Label1->setWordWrap(true);
    // At its design place unless this system's font makes the text in front
    // of it wider than the design font did.
    link = addLink(
        QStringLiteral("link"), Maker::webAddress(),
        std::max(121, Label1->x() + Label1->fontMetrics().horizontalAdvance(Label1->text())), 233);
    // The gap of nine blanks holds the "aqui" link.
    Label2 = wrapped(QStringLiteral("Label2"),
                     QStringLiteral("Clique         para sair ou pressione a tecla Esc."), 15, 267);
    // Made after Label2 and raised by addLink, so the link is drawn over the blank gap instead of
    // under it.
    fcLabel1 = addLink(QStringLiteral("fcLabel1"), QStringLiteral("aqui"), 48, 267);

    connect(link, &ClickableLabel::clicked, this, [this] { runCommand([this] { linkClick(); }); });
    // Both links, like Esc, run their handlers through runCommand.
    connect(fcLabel1, &ClickableLabel::clicked, this,
            [this] { runCommand([this] { fcLabel1Click(); }); });
}

// Every link gets an underlined 11-pixel font, starts black, and shows a hand cursor. It is raised
// above the picture and the labels made before it, and is filtered by this dialog for the hover
// colour.
ClickableLabel* TfrmSobre::addLink(const QString& name, const QString& text, int left, int top) {
    auto* l = new ClickableLabel(text, this);
    l->setObjectName(name);
    l->setFont(designSansSerif(11, true));
    setTextColour(l, Qt::black);
    l->setCursor(Qt::PointingHandCursor);
    l->adjustSize();
    l->move(left, top);
    l->raise();
    l->installEventFilter(this);
    return l;
}

void TfrmSobre::FormCreate() {
    Version->setText(m_id.aboutVersionLine());
    Version->adjustSize();
    // The title follows SystemName; the & in it is not doubled.
    setWindowTitle(QStringLiteral("Sobre o ") + m_id.SystemName);
    // Doubled so that a "&" in the name is shown, not taken as an accelerator mark.
    lbSistema->setText(
        captionText(QStringLiteral("O \"") +
                    ReplaceAll(m_id.SystemName, QStringLiteral("&"), QStringLiteral("&&"), false) +
                    QLatin1Char('"')));
    lbSistema->adjustSize();
}

// Only Escape acts; reject closes the dialog with the rejected result.
void TfrmSobre::FormKeyDown(int key) {
    if (key == Qt::Key_Escape)
        reject();
}

void TfrmSobre::linkMouseEnter(QLabel* label) { setTextColour(label, QColor(0, 0, 255)); }

void TfrmSobre::linkMouseLeave(QLabel* label) { setTextColour(label, Qt::black); }

void TfrmSobre::linkClick() { shellOpen(Maker::webAddress()); }

void TfrmSobre::fcLabel1Click() { reject(); }

bool TfrmSobre::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    // qobject_cast guards against other watched objects; only the two links change colour.
    if (label && (label == link || label == fcLabel1)) {
        if (event->type() == QEvent::Enter)
            linkMouseEnter(label);
        else if (event->type() == QEvent::Leave)
            linkMouseLeave(label);
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSobre::keyPressEvent(QKeyEvent* event) {
    // Esc is taken here and not passed on, so QDialog's own Escape handling does not also reject;
    // the return skips the base handler.
    if (event->key() == Qt::Key_Escape) {
        runCommand([this] { FormKeyDown(Qt::Key_Escape); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmSobre::showEvent(QShowEvent* event) {
    // Centred on the available area of the dialog's own screen each time it is shown.
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
