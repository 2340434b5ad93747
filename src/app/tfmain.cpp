/*
 * Builds the main window and routes its commands to the subsystems that do the work. The
 * constructor creates the shared connection DBGeral and its query, lays out the controls, actions,
 * menus and timers, and then hands them to the editor tabs, transactions, result grid, execute,
 * export, history and browser objects. Window events, timers, key presses and clicks each run
 * their handler inside runCommand. SqlFiles and FindReplace are made on first use. Start-up runs
 * FormCreate at the end of construction and FormShow on the first show; a close runs
 * FormCloseQuery and then FormClose.
 */
#include "app/tfmain.h"
#include "app/actionkeysfilter.h"
#include "app/commandtable.h"
#include "app/tfrmsobre.h"
#include "app/windowrefs.h"
#include "app/windowwait.h"
#include "browser/plancommand.h"
#include "connection/cataloguereader.h"
#include "connection/connectcommand.h"
#include "connection/tfrmlogin.h"
#include "connection/transactions.h"
#include "editor/editortabs.h"
#include "editor/findreplace.h"
#include "editor/sqlfiles.h"
#include "engine/database.h"
#include "engine/query.h"
#include "export/designfonts.h"
#include "history/sqlhistory.h"
#include "platform/errors.h"
#include "platform/gui/commandrunner.h"
#include "platform/gui/dialogs.h"
#include "results/executecommand.h"
#include "results/executionsummary.h"
#include "results/exportcommand.h"
#include "results/formatcombo.h"
#include "results/gridtools.h"
#include "results/resultgrid.h"
#include "results/resultpages.h"
#include "results/structureview.h"
#include "sessions/managerentry.h"
#include "templates/templatemenu.h"
#include "widgets/clickablelabel.h"
#include "widgets/imagelist.h"
#include "widgets/sqleditor.h"
#include "widgets/statuspanelbar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

TFMain::TFMain(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), m_arguments(arguments) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("Zelmar Vantelo"));
    setWindowIcon(QIcon(ImageList::windowIcon(32)));
    setAttribute(Qt::WA_AlwaysShowToolTips);
    setFont(mainWindowFont());

    // DBGeral is the one connection that the transactions, execution, plan, catalogue and browser
    // all share. Login prompting is off so that connecting goes through the login dialog, and
    // isolation is set to dirty read.
    DBGeral = new Database(this);
    DBGeral->setObjectName(QStringLiteral("DBGeral"));
    DBGeral->setDatabaseName(QStringLiteral("Geral"));
    DBGeral->setAliasName(QStringLiteral("ZELMAR"));
    DBGeral->setLoginPrompt(false);
    DBGeral->setTransIsolation(tiDirtyRead);
    // m_query runs statements on DBGeral and is handed to the transactions, the result grid, the
    // execute command and the export command.
    m_query = new Query(this);
    m_query->setObjectName(QStringLiteral("Query"));
    m_query->setDatabase(DBGeral);

    // The order matters. buildLayout creates the panels and tool buttons that buildMenus (btabrir)
    // and the subsystems below dereference, and buildTimers must come before Transactions, which
    // takes Timer1.
    buildLayout();
    buildActions();
    buildMenus();
    buildTimers();
    // These are the window seen only through its private host and kind interfaces, so the
    // subsystems get those views and not the whole window.
    ExecutionHost& host = *this;
    const KindSource& kind = *this;
    // The save button btGrava already exists here because buildLayout built the toolbar.
    m_tabs = new EditorTabs(Pages, this, *button(ToolButton::btGrava), this);
    m_tabs->setKindSource(&kind);
    m_tabs->setCompletionKeys(keysReadBy(KeyReader::Editor));
    // The completion's catalogue follows the main connection's logins.
    m_catalogue = new CatalogueReader(this);
    m_tabs->setCatalogue(m_catalogue);
    // The catalogue read starts on every connect and stops on every disconnect. Using m_catalogue
    // as the context object ends this connection when the catalogue is destroyed.
    connect(DBGeral, &Database::connectedChanged, m_catalogue, [this](bool connected) {
        if (connected)
            m_catalogue->start(*DBGeral);
        else
            m_catalogue->stop();
    });
    m_templates = new TemplateMenu(PopupMenu1, button(ToolButton::btabrir),
                                   {*m_tabs, *StatusBar1, kind}, this);
    m_transactions = std::make_unique<Transactions>(*DBGeral, *m_query,
                                                    *button(ToolButton::btTransaction), *Timer1);
    m_resultGrid = new ResultGrid(*m_query, *gd_dados, *DBNavigator1, this);
    // An open cell edit in the grid is committed through the result grid, which is created on the
    // line before this one.
    m_transactions->setCellEditCommit([this] { return commitCellEdit(); });
    m_structure = std::make_unique<StructureView>(*grdStru);
    m_execute =
        std::make_unique<ExecuteCommand>(*DBGeral, *m_query, *m_tabs, *m_structure, host, kind);
    // Panel 8 is the panel after the eight label and value panels that buildStatusBar lists before
    // pnResultado.
    m_execute->setSummary(new ExecutionSummary(*StatusBar1->panel(8), this));
    m_execute->setPages(new ResultPages(*Dados, *DBGeral, this));
    FormatCombo::setUp(*cmbTableType);
    m_export = std::make_unique<ExportCommand>(*m_query, *m_resultGrid, *cmbTableType,
                                               static_cast<ExportHost&>(*this));
    // buildHistory calls setLog on m_execute, so it must follow it. buildBrowser uses m_tabs,
    // m_structure and grdStru, which all exist by now.
    buildHistory();
    buildBrowser();
    // Waits on the server keep this window alive and can be cancelled.
    m_wait = std::make_unique<WindowWait>(*this, *lblTimer, *StatusBar1);
    // The wait object stays owned by m_wait while ServerWait is given only its address.
    ServerWait::install(m_wait.get());
    // No pointer is kept; the filter is parented to the window, which deletes it.
    new ActionKeysFilter(this);
    resize(639, 447);
    // FormCreate runs last, once every button and m_tabs exist.
    FormCreate();
}

TFMain::~TFMain() {
    // The global is cleared only when it still points at this window, so a pointer to another
    // window is left alone.
    if (FMain == this)
        FMain = nullptr;
}

SqlEditor* TFMain::currentEditor() const { return m_tabs->currentEditor(); }
EditorHost& TFMain::editorHost() const { return *m_tabs; }

// The kind is read from the login dialog each time, as it may change.
int TFMain::databaseKind() const { return frmlogin ? frmlogin->databaseKind() : int(kindOracle); }

SqlDialect TFMain::sqlDialect() const {
    // While connected, the dialect comes from the server's capabilities, so it can differ from the
    // one the login kind would give.
    if (DBGeral && DBGeral->Connected())
        return DBGeral->capabilities().server;
    return dialectOfLoginKind(databaseKind());
}

void TFMain::pressTransaction() { m_transactions->press(); }
void TFMain::rollbackTransaction() { m_transactions->btRollbackClick(); }
bool TFMain::liveRequested() const { return button(ToolButton::btReqLive)->isChecked(); }

void TFMain::setExportEnabled(bool enabled) {
    cmbTableType->setEnabled(enabled);
    btExport->setEnabled(enabled);
}

void TFMain::showResultPage() { Dados->setCurrentWidget(pgDados); }
bool TFMain::commitCellEdit() { return m_resultGrid->commitOpenEditor(); }

QWidget& TFMain::exportStatusBar() { return *StatusBar1; }

void TFMain::wire(QToolButton* b, void (TFMain::*handler)()) {
    // A pointer to a member lets each command-table row name its handler. Each click runs that
    // handler inside runCommand.
    connect(b, &QToolButton::clicked, this,
            [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
}

// --- Start-up ---------------------------------------------------------------

void TFMain::FormCreate() {
    using enum ToolButton;
    // The padlock starts unchecked. Every button's text is cleared so that only the glyphs set by
    // showGlyphs show.
    button(btTransaction)->setChecked(false);
    for (QToolButton* b : m_buttons)
        b->setText(QString());
    showGlyphs();
    // The tab counter starts from the number of editor tabs present at creation.
    m_tabs->setCounter(Pages->count());
}

void TFMain::FormShow() {
    // A first new editor tab is opened before any start-up file is loaded.
    btNovoClick();
    QString name;
    // Each argument is followed by one space, so a path split on spaces is joined again: {"my",
    // "file.sql"} gives "my file.sql " (with the trailing space). No arguments leaves name empty,
    // and no file is loaded.
    for (const QString& argument : std::as_const(m_arguments))
        name += argument + QLatin1Char(' ');
    // It comes once the window shows; a file that cannot be read leaves SQL_1.
    if (!name.isEmpty())
        sqlFiles().loadStartUpFile(name, *StatusBar1);
    // Timer3 (100 ms) starts only once the window shows, and each tick goes to the editor tabs.
    Timer3->start();
}

void TFMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // m_shown makes FormShow run only on the first show and not on later ones, such as after a
    // restore.
    if (!m_shown) {
        m_shown = true;
        runCommand([this] { FormShow(); });
        // After the usual start-up, once the window is up.
        if (m_history)
            QTimer::singleShot(0, this,
                               [this] { runCommand([this] { m_history->offerRecovery(); }); });
    }
}

// --- Shutdown ---------------------------------------------------------------

void TFMain::closeEvent(QCloseEvent* event) {
    // canClose starts true and FormCloseQuery may clear it. A failed runCommand also keeps the
    // window open.
    bool canClose = true;
    if (!runCommand([&] { FormCloseQuery(canClose); }) || !canClose) {
        event->ignore();
        return;
    }
    // FormClose runs only once the close has been allowed. If it fails, the window stays open and
    // closed is not emitted.
    if (!runCommand([this] { FormClose(); })) {
        event->ignore();
        return;
    }
    event->accept();
    emit closed();
}

void TFMain::FormCloseQuery(bool& canClose) { m_transactions->FormCloseQuery(canClose); }

void TFMain::FormClose() {
    sqlFiles().FormClose();
    if (m_history)
        m_history->finish();
}

// --- Keyboard ---------------------------------------------------------------

bool TFMain::FormKeyDown(QObject*, int key, Qt::KeyboardModifiers modifiers) {
    // Only Ctrl combinations are handled. Ctrl+Tab moves to the next editor tab, Ctrl+Shift+Tab
    // (Tab or Backtab) moves to the previous one, and anything else returns false so the key goes
    // on.
    if (!(modifiers & Qt::ControlModifier))
        return false;
    const bool shift = modifiers & Qt::ShiftModifier;
    if (key == Qt::Key_Tab && !shift)
        m_tabs->activateNeighbour(true);
    else if ((key == Qt::Key_Backtab || key == Qt::Key_Tab) && shift)
        m_tabs->activateNeighbour(false);
    else
        return false;
    return true;
}

bool TFMain::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        // Key presses are handled only from SQL editors, the result grid and the format combo.
        // Events from every other watched object go to the base filter.
        const bool editor = qobject_cast<SqlEditor*>(watched) != nullptr;
        if (!editor && watched != gd_dados && watched != cmbTableType)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        bool handled = false;
        runCommand([&] { handled = FormKeyDown(watched, key->key(), key->modifiers()); });
        // Only the editor tab changes: going on, the key would switch the
        // editor tabs again (from an editor) or the result pages (from the grid).
        return handled;
    }
    // When pgStru is resized, grdStru takes the page's height and keeps its fixed width of 313.
    case QEvent::Resize:
        if (watched == pgStru)
            grdStru->setFixedHeight(pgStru->height());
        break;
    default: break;
    }
    return QWidget::eventFilter(watched, event);
}

// --- Live-result notice -----------------------------------------------------

void TFMain::Timer1Timer() {
    // Timer1 and Timer2 alternate. After 1 s the notice is shown if the query asks for live
    // results, after 3 s more it is hidden, and then Timer1 starts again, so the notice blinks.
    Timer1->stop();
    lbRequest->setVisible(m_query->RequestLive());
    Timer2->start();
}

void TFMain::Timer2Timer() {
    Timer2->stop();
    lbRequest->hide();
    Timer1->start();
}

void TFMain::lbRequestClick() {
    // Clicking the notice stops both timers, so it stays as it is until Timer1 is started again.
    Timer1->stop();
    Timer2->stop();
}

void TFMain::Timer3Timer() { m_tabs->Timer3Timer(); }

// --- Keyboard commands: each clicks its button ------------------------------

void TFMain::ExecutaExecute() { btExecClick(); }
void TFMain::RollbackExecute() { btRollbackClick(); }
void TFMain::NovoExecute() { btNovoClick(); }
void TFMain::FecharExecute() { btfecharClick(); }
void TFMain::GravarExecute() { btGravaClick(); }
void TFMain::ExportarExecute() { btExportClick(); }
void TFMain::AbrirExecute() { btabrirClick(); }
void TFMain::ConectarExecute() { btConnectionClick(); }
// F7 acts as a click on the padlock: it flips the wish, then brings the engine in line.
void TFMain::TransacaoExecute() {
    QToolButton* transaction = button(ToolButton::btTransaction);
    transaction->setChecked(!transaction->isChecked());
    btTransactionClick();
}
void TFMain::SelecionarTudoExecute() { SelecionarTudo1Click(); }

void TFMain::ReqLiveExecute() {
    // This only flips the button; liveRequested reads its state when a statement runs.
    QToolButton* live = button(ToolButton::btReqLive);
    live->setChecked(!live->isChecked());
}

// --- Editor tabs ------------------------------------------------------------

void TFMain::btNovoClick() { m_tabs->btNovoClick(); }
void TFMain::btfecharClick() {
    // Without history the tab simply closes. With history, the closing state is taken before the
    // close and reported only if the tab count fell, since the close can leave the tab open.
    if (!m_history)
        return m_tabs->btfecharClick();
    const int before = Pages->count();
    const SqlHistory::Closing closing = m_history->closing(m_tabs->currentTab());
    m_tabs->btfecharClick();
    if (Pages->count() < before)
        m_history->closed(closing);
}
void TFMain::PagesChange() { m_tabs->PagesChange(); }
void TFMain::SelecionarTudo1Click() { m_tabs->SelecionarTudo1Click(); }

// --- Session manager and About box ------------------------------------------

void TFMain::btcatapClick() { SessionManager::btcatapClick(this, editorHost()); }

void TFMain::btajudaClick() {
    // frmSobre points at the dialog only while it runs. clear is declared after about, so it is
    // destroyed first and clears frmSobre before the dialog is deleted, even if exec throws.
    std::unique_ptr<TfrmSobre> about(new TfrmSobre(this));
    frmSobre = about.get();
    struct Clear {
        ~Clear() { frmSobre = nullptr; }
    } clear;
    dialogs().exec(*about);
}

// --- Commands built by their own subsystems ----------------------------------

void TFMain::btConnectionClick() {
    // Connecting needs the login dialog; without it an AppError is thrown.
    if (!frmlogin)
        throw AppError(QStringLiteral("frmlogin"));
    // The transactions are prepared before ConnectCommand reconnects DBGeral.
    m_transactions->beforeReconnect();
    ConnectCommand(*DBGeral, *frmlogin).btConnectionClick();
}
void TFMain::btTransactionClick() { m_transactions->btTransactionClick(); }
void TFMain::btRollbackClick() { m_transactions->btRollbackClick(); }
void TFMain::btExecClick() { m_execute->btExecClick(); }
void TFMain::btGravaClick() { sqlFiles().btGravaClick(); }
void TFMain::btabrirClick() {
    button(ToolButton::btabrir)->setDown(true); // the template menu releases it
    sqlFiles().btabrirClick();
}
void TFMain::btExportClick() { m_export->btExportClick(); }
void TFMain::btLocalizarClick() { findReplace().btLocalizarClick(); }
void TFMain::LocalizarExecute() {
    if (gd_dados->hasFocus())
        m_resultGrid->tools().find();
    else
        btLocalizarClick();
}
void TFMain::btSubstituirClick() { findReplace().btSubstituirClick(); }

SqlFiles& TFMain::sqlFiles() {
    // SqlFiles is created on first use and shares m_lastFolder with the export command's folder.
    // Its hook lets the history record a tab before an opened file replaces it.
    if (!m_sqlFiles) {
        m_sqlFiles = std::make_unique<SqlFiles>(*m_tabs, m_lastFolder);
        m_sqlFiles->setBeforeReplace([this](QWidget* tab) {
            if (m_history)
                m_history->replacedByOpen(tab);
        });
    }
    return *m_sqlFiles;
}

FindReplace& TFMain::findReplace() {
    // FindReplace is created once, on first use, and parented to the window.
    if (!m_findReplace)
        m_findReplace = new FindReplace(*m_tabs, this, this);
    return *m_findReplace;
}
void TFMain::btClipboardClick() { m_structure->btClipboardClick(); }
void TFMain::btOrdenaClick() { m_structure->btOrdenaClick(); }
void TFMain::PopupMenu1Popup() { m_templates->PopupMenu1Popup(); }

// --- SQL history --------------------------------------------------------------

// Off by a setting; then the command table leaves out its key and menu item.
void TFMain::buildHistory() {
    // m_history stays null when history is off, so every use of it checks for null first.
    if (!SqlHistory::enabled())
        return;
    m_history = std::make_unique<SqlHistory>(*Pages, *m_tabs, SqlHistory::configuredPath());
    m_execute->setLog(m_history.get());
}

void TFMain::ExecutaComandoClick() { m_execute->ExecutaComandoClick(); }
void TFMain::AtualizarCatalogoClick() { m_catalogue->refresh(); }

void TFMain::HistoricoClick() {
    // With history off, Ctrl+H does nothing.
    if (m_history)
        m_history->showWindow();
}
