// Building the main window's controls at their design places.
#include "app/tfmain.h"

#include "platform/gui/commandrunner.h"
#include "widgets/bevelpanel.h"
#include "widgets/clickablelabel.h"
#include "widgets/dbnavigator.h"
#include "widgets/imagelist.h"
#include "widgets/statuspanelbar.h"
#include "widgets/tzmsplitter.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// This is the editor panel's design height. It is also the splitter's minimum, so the panel never
// shrinks below its starting height.
constexpr int kPanel3Height = 199;
}

int TFMain::editorPanelHeight() const { return Panel3->height(); }

void TFMain::setEditorPanelHeight(int pixels) {
    // Heights below the splitter's minimum are raised to it: with the 199 set in buildLayout,
    // asking for 150 gives 199.
    Panel3->setFixedHeight(std::max(pixels, zmSplitter1->minSize()));
}

void TFMain::buildLayout() {
    // The root column holds the body (browser beside a column of editors, splitter, result bar and
    // results) and then the status bar.
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Panel3 = new QWidget(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFixedHeight(kPanel3Height);
    auto* top = new QVBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    LayoutPanel1 = new BevelPanel(BevelPanel::Lowered, BevelPanel::Raised, Panel3);
    LayoutPanel1->setObjectName(QStringLiteral("LayoutPanel1"));
    // The toolbar is 29 px high, which fits the 24 px buttons at top 2 and the 27 px drop-down
    // wrappers at top 1.
    LayoutPanel1->setFixedHeight(29);
    Panel5 = new BevelPanel(BevelPanel::None, BevelPanel::Lowered, Panel3);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    Panel5->setFixedHeight(6);
    Pages = new QTabWidget(Panel3);
    Pages->setObjectName(QStringLiteral("Pages"));
    Pages->setUsesScrollButtons(true);
    Pages->setDocumentMode(false);
    Pages->tabBar()->setExpanding(false);
    top->addWidget(LayoutPanel1);
    top->addWidget(Panel5);
    top->addWidget(Pages, 1);
    // The toolbar is built only after LayoutPanel1 exists, since its buttons and separators are
    // placed on it.
    buildToolbar();

    zmSplitter1 = new TzmSplitter(this);
    zmSplitter1->setObjectName(QStringLiteral("zmSplitter1"));
    zmSplitter1->setAlign(TzmSplitter::alTop); // resizes and collapses Panel3 above it
    zmSplitter1->setMinSize(kPanel3Height);

    // The result bar, result pages and status bar must exist before the column and root layouts
    // add them below.
    buildResultBar();
    buildResultPages();
    buildStatusBar();

    // The object browser goes before the column (buildBrowser).
    m_body = new QHBoxLayout;
    // The body is horizontal so that buildBrowser can insert the browser at index 0, to the left
    // of the column.
    m_body->setSpacing(0);
    auto* column = new QVBoxLayout;
    column->setSpacing(0);
    column->addWidget(Panel3);
    column->addWidget(zmSplitter1);
    column->addWidget(Panel2);
    // Dados and the column take stretch 1, so extra height goes to the results and extra width to
    // the column, while Panel3 keeps its fixed height.
    column->addWidget(Dados, 1);
    m_body->addLayout(column, 1);
    root->addLayout(m_body, 1);
    root->addWidget(StatusBar1);
}

void TFMain::keepButton(ToolButton id, QToolButton* b) {
    b->setObjectName(QLatin1String(componentName(id)));
    // button() reads this slot, and a button id that no row creates stays null in m_buttons.
    m_buttons[std::size_t(id)] = b;
}

void TFMain::addSeparator(int left) {
    auto* bevel = new QFrame(LayoutPanel1);
    bevel->setFrameStyle(QFrame::VLine | QFrame::Sunken);
    bevel->setLineWidth(1);
    bevel->setGeometry(left, 3, 2, 22);
}

void TFMain::buildToolbar() {
    addToolButtons(false);
    // The separators sit at fixed x positions on the toolbar, between groups of buttons.
    for (int left : {80, 134, 252, 330})
        addSeparator(left);
}

void TFMain::buildResultBar() {
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(26);

    DBNavigator1 = new DBNavigator(Panel2);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->move(0, 0);

    // The notice stays hidden until Timer1Timer finds that live results were requested; clicking
    // it runs lbRequestClick.
    lbRequest = new ClickableLabel(QStringLiteral("Query Live Required !"), Panel2);
    lbRequest->setObjectName(QStringLiteral("lbRequest"));
    QFont bold = lbRequest->font();
    bold.setBold(true);
    lbRequest->setFont(bold);
    QPalette red = lbRequest->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lbRequest->setPalette(red);
    lbRequest->adjustSize();
    lbRequest->move(334, 6);
    lbRequest->hide();
    connect(lbRequest, &ClickableLabel::clicked, this,
            [this] { runCommand([this] { lbRequestClick(); }); });

    // lblTimer starts hidden; it is given to the execution host as timerLabel and to WindowWait.
    lblTimer = new QLabel(QStringLiteral("Timer"), Panel2);
    lblTimer->setObjectName(QStringLiteral("lblTimer"));
    lblTimer->setGeometry(478, 6, 52, 14);
    lblTimer->hide();

    cmbTableType = new QComboBox(Panel2);
    cmbTableType->setObjectName(QStringLiteral("cmbTableType"));
    cmbTableType->setGeometry(533, 2, 68, 21);
    cmbTableType->setEnabled(false);
    // Key presses on the combo go through FormKeyDown, so Ctrl+Tab switches editor tabs from here
    // too.
    cmbTableType->installEventFilter(this);

    addToolButtons(true);
    // btExport is kept in its own field for setExportEnabled, taken from the button table after
    // addToolButtons made it.
    btExport = button(ToolButton::btExport);
}

void TFMain::buildResultPages() {
    Dados = new QTabWidget(this);
    Dados->setObjectName(QStringLiteral("Dados"));
    Dados->setTabPosition(QTabWidget::South);

    pgDados = new QWidget;
    pgDados->setObjectName(QStringLiteral("pgDados"));
    gd_dados = new QTableView(pgDados);
    gd_dados->setObjectName(QStringLiteral("gd_dados"));
    // The grid's key presses are filtered like the combo's; LocalizarExecute also checks its
    // focus.
    gd_dados->installEventFilter(this);
    auto* dl = new QVBoxLayout(pgDados);
    dl->setContentsMargins(0, 0, 0, 0);
    dl->addWidget(gd_dados);
    Dados->addTab(pgDados, QStringLiteral("Dados"));

    pgStru = new QWidget;
    pgStru->setObjectName(QStringLiteral("pgStru"));
    // The structure grid starts with 5 rows and 3 columns at 313 px wide; the two buttons sit at x
    // 328, which is 313 + 15.
    grdStru = new QTableWidget(5, 3, pgStru);
    grdStru->setObjectName(QStringLiteral("grdStru"));
    grdStru->horizontalHeader()->hide();
    grdStru->verticalHeader()->hide();
    grdStru->horizontalHeader()->setDefaultSectionSize(100);
    grdStru->verticalHeader()->setMinimumSectionSize(16); // the style's minimum is taller
    grdStru->verticalHeader()->setDefaultSectionSize(16);
    grdStru->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPixelSize(13);
    grdStru->setFont(courier);
    QPalette info = grdStru->palette();
    // The grid's background takes the palette's tooltip colour.
    info.setColor(QPalette::Base, info.color(QPalette::ToolTipBase));
    grdStru->setPalette(info);
    grdStru->setGeometry(0, 0, 313, 200);
    btClipboard = new QPushButton(QStringLiteral("Área Trans&ferência"), pgStru);
    btClipboard->setObjectName(QStringLiteral("btClipboard"));
    btClipboard->setGeometry(313 + 15, 0, 105, 25);
    btOrdena = new QPushButton(QStringLiteral("&Ordem Alfabética"), pgStru);
    btOrdena->setObjectName(QStringLiteral("btOrdena"));
    btOrdena->setGeometry(313 + 15, 28, 105, 25);
    connect(btClipboard, &QPushButton::clicked, this,
            [this] { runCommand([this] { btClipboardClick(); }); });
    connect(btOrdena, &QPushButton::clicked, this,
            [this] { runCommand([this] { btOrdenaClick(); }); });
    // The structure grid fills the page's height at its fixed width.
    pgStru->installEventFilter(this);
    Dados->addTab(pgStru, QStringLiteral("Estrutura"));
    // The data page is the one shown first.
    Dados->setCurrentWidget(pgDados);
}

void TFMain::buildStatusBar() {
    using P = StatusPanelBar::Panel;
    // There are nine panels: four label and value pairs, then pnResultado with width 0.
    StatusBar1 = new StatusPanelBar(
        {
            P{QStringLiteral("Data"), QStringLiteral("Data/Hora:"), {}, 60, Qt::AlignHCenter},
            P{QStringLiteral("pnData"),
              {},
              QStringLiteral("Data do Sistema Operacional"),
              90,
              Qt::AlignLeft,
              true},
            P{QStringLiteral("Banco"), QStringLiteral("Banco:"), {}, 45, Qt::AlignHCenter},
            P{QStringLiteral("pnBanco"),
              {},
              QStringLiteral("Tipo de Banco de Dados"),
              80,
              Qt::AlignLeft},
            P{QStringLiteral("Servidor"), QStringLiteral("Servidor:"), {}, 50, Qt::AlignLeft},
            P{QStringLiteral("pnServidor"),
              {},
              QStringLiteral("Servidor Atual"),
              120,
              Qt::AlignLeft},
            P{QStringLiteral("Usuario"), QStringLiteral("Usuário:"), {}, 45, Qt::AlignLeft},
            P{QStringLiteral("pnUsuario"),
              {},
              QStringLiteral("Usuário Logado"),
              100,
              Qt::AlignLeft},
            // What the last execution did (rows and time), after the eight panels.
            // It takes what the window leaves (the tooltip has the whole text),
            // so the window keeps its design width.
            P{QStringLiteral("pnResultado"),
              {},
              QStringLiteral("O que a última execução fez"),
              0,
              Qt::AlignLeft},
        },
        this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setFixedHeight(20);
}

void TFMain::buildMenus() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1, &QMenu::aboutToShow, this,
            [this] { runCommand([this] { PopupMenu1Popup(); }); });
    // btabrir shows PopupMenu1 both as its drop-down and on a right click; aboutToShow fills the
    // menu through PopupMenu1Popup.
    QToolButton* btabrir = button(ToolButton::btabrir);
    btabrir->setMenu(PopupMenu1);
    connect(btabrir, &QWidget::customContextMenuRequested, this,
            [this, btabrir](const QPoint& at) { PopupMenu1->popup(btabrir->mapToGlobal(at)); });

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    // After the items are added, SelecionarTudo1 is found by object name, and it stays null if no
    // row gives that name.
    addMenuItems();
    SelecionarTudo1 = PopupMenu2->findChild<QAction*>(QStringLiteral("SelecionarTudo1"));
    // A right click on the editor tabs opens PopupMenu3 at the clicked point.
    Pages->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(Pages, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(Pages->mapToGlobal(at)); });
}

void TFMain::buildTimers() {
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Timer1 runs at 1 s, Timer2 at 3 s and Timer3 at 100 ms. Only Timer1 starts here; Timer1Timer
    // starts Timer2, and FormShow starts Timer3.
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(3000);
    Timer3 = new QTimer(this);
    Timer3->setObjectName(QStringLiteral("Timer3"));
    Timer3->setInterval(100);
    connect(Timer1, &QTimer::timeout, this, [this] { runCommand([this] { Timer1Timer(); }); });
    connect(Timer2, &QTimer::timeout, this, [this] { runCommand([this] { Timer2Timer(); }); });
    connect(Timer3, &QTimer::timeout, this, [this] { runCommand([this] { Timer3Timer(); }); });
    Timer1->start();
}
