/*
 * Builds the frameless splash window: a background picture loaded from a JPEG path, the system
 * code and version line from an Identity, a notice label and an underlined label that opens the
 * maker's web address. The constructor fixes a 502 × 235 size and a button-coloured background. It
 * then runs buildControls, which creates every widget and leaves the picture hidden, and then
 * FormCreate, which fills the texts and shows the picture behind them. FormCreate relies on the
 * pointers buildControls sets, so the order is fixed. The window watches the link's Enter and
 * Leave events to recolour it, and centres itself on its screen each time it is shown.
 */
#include "app/tfrmespera.h"

#include "app/windowtexts.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/shellopen.h"
#include "widgets/clickablelabel.h"
#include "widgets/jpegimage.h"

#include <QDebug>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>

namespace {

// Sets the font before adjustSize so the size fits the text at that pixel height. It returns the
// same label so a new one can be made and placed in one expression.
QLabel* placeLabel(QLabel* label, int left, int top, int pixelHeight) {
    label->setFont(designSansSerif(pixelHeight));
    setTextColour(label, Qt::black);
    label->adjustSize();
    label->move(left, top);
    return label;
}

} // namespace

TfrmEspera::TfrmEspera(QWidget* parent, const Identity& id, const QString& picture)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint), m_id(id) {
    setObjectName(QStringLiteral("frmEspera"));
    setFixedSize(502, 235);
    setFont(designSansSerif(11));
    QPalette palette = this->palette();
    // The window colour is taken from the palette's button colour, so the background matches the
    // control face.
    palette.setColor(QPalette::Window, palette.color(QPalette::Button));
    palette.setColor(QPalette::WindowText, Qt::black);
    setPalette(palette);
    setAutoFillBackground(true);
    buildControls(picture);
    // Must follow buildControls: FormCreate dereferences the labels it creates.
    FormCreate();
}

void TfrmEspera::buildControls(const QString& picturePath) {
    // Designed hidden: the create handler places and shows it.
    picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->hide();
    QString why;
    // On failure only the reason goes to the log; the label stays without a pixmap and the window
    // is still built.
    const QImage artwork = JpegImage::load(picturePath, &why);
    if (artwork.isNull())
        qWarning().noquote() << "Splash picture not shown:" << why;
    else
        picture->setPixmap(QPixmap::fromImage(artwork));

    fcTitulo = placeLabel(new QLabel(this), 180, 105, 19);
    fcTitulo->setObjectName(QStringLiteral("fcTitulo"));
    fcVersao = placeLabel(new QLabel(this), 180, 145, 19);
    fcVersao->setObjectName(QStringLiteral("fcVersao"));

    fcLabel = new QLabel(Maker::ownershipNotice() + QLatin1Char('\n') + Maker::companyName() +
                             QStringLiteral(" - ") + Maker::rightsReserved() +
                             QStringLiteral("\nVisite-nos em "),
                         this);
    fcLabel->setObjectName(QStringLiteral("fcLabel"));
    placeLabel(fcLabel, 180, 187, 11);
    fcLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // placeLabel sized the label to its text; this fixes it to a 210 × 42 box at the same place,
    // so the three-line notice keeps its design area.
    fcLabel->setGeometry(180, 187, 210, 42);

    link = new ClickableLabel(Maker::webAddress(), this);
    link->setObjectName(QStringLiteral("link"));
    placeLabel(link, 245, 215, 11);
    link->setFont(designSansSerif(11, true));
    link->adjustSize();
    // At its design place unless this system's font makes "Visite-nos em "
    // wider than the design font did.
    const QString visit = fcLabel->text().section(QLatin1Char('\n'), 2);
    // For example, an advance of 70 gives 180 + 70 = 250, past 245, so the link moves to x 250; a
    // narrower font keeps 245.
    link->move(std::max(245, fcLabel->x() + fcLabel->fontMetrics().horizontalAdvance(visit)), 215);
    link->setCursor(Qt::PointingHandCursor);
    link->installEventFilter(this);
    // The click does not call linkClick directly; it goes through runCommand.
    connect(link, &ClickableLabel::clicked, this, [this] { runCommand([this] { linkClick(); }); });
}

void TfrmEspera::FormCreate() {
    picture->setGeometry(0, 0, 500, 235);
    picture->show();
    // Keeps the picture under every label, so they are drawn over the artwork.
    picture->lower();
    // Doubled so that a "&" in the code is shown, not taken as an accelerator mark.
    fcTitulo->setText(
        captionText(ReplaceAll(m_id.SystemCode, QStringLiteral("&"), QStringLiteral("&&"), false)));
    fcTitulo->adjustSize();
    fcVersao->setText(m_id.splashVersionLine());
    fcVersao->adjustSize();
}

void TfrmEspera::linkMouseEnter() { setTextColour(link, QColor(0, 0, 255)); }

void TfrmEspera::linkMouseLeave() { setTextColour(link, Qt::black); }

void TfrmEspera::linkClick() { shellOpen(Maker::webAddress()); }

bool TfrmEspera::eventFilter(QObject* watched, QEvent* event) {
    // Only the link is watched; the base result is returned, so the events still reach the label.
    if (watched == link && event->type() == QEvent::Enter)
        linkMouseEnter();
    else if (watched == link && event->type() == QEvent::Leave)
        linkMouseLeave();
    return QWidget::eventFilter(watched, event);
}

void TfrmEspera::showEvent(QShowEvent* event) {
    if (QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    QWidget::showEvent(event);
}

void TfrmEspera::closeEvent(QCloseEvent* event) {
    FormClose();
    QWidget::closeEvent(event);
}
