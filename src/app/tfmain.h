#pragma once

#include "app/commandids.h"
#include "editor/lastfolder.h"
#include "results/executecommand.h"
#include "results/exportcommand.h"
#include "sql/databasekind.h"

#include <QStringList>
#include <QWidget>
#include <array>
#include <memory>

class BevelPanel;
class BrowserDock;
class PlanCommand;
class CatalogueReader;
class ClickableLabel;
class DBNavigator;
class Database;
class EditorHost;
class EditorTabs;
class ExecuteCommand;
class ExportCommand;
class FindReplace;
class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class QTableView;
class QTableWidget;
class QTimer;
class QToolButton;
class Query;
class ResultGrid;
class SqlEditor;
class SqlFiles;
class SqlHistory;
class TemplateMenu;
class StatusPanelBar;
class StructureView;
class Transactions;
class TzmSplitter;
class WindowWait;
struct ToolbarPlace;

// The main window's components by their design names. The window keeps them
// to itself; tests reach them through their own probe.
struct TFMainComponents {
    QTabWidget* Pages = nullptr;
    QWidget* Panel3 = nullptr;
    BevelPanel* LayoutPanel1 = nullptr;
    QWidget* Panel5 = nullptr;
    TzmSplitter* zmSplitter1 = nullptr;
    QWidget* Panel2 = nullptr;
    DBNavigator* DBNavigator1 = nullptr;
    ClickableLabel* lbRequest = nullptr;
    QLabel* lblTimer = nullptr;
    QComboBox* cmbTableType = nullptr;
    QToolButton* btExport = nullptr;
    QTabWidget* Dados = nullptr;
    QWidget* pgDados = nullptr;
    QTableView* gd_dados = nullptr;
    QWidget* pgStru = nullptr;
    QTableWidget* grdStru = nullptr;
    QPushButton* btClipboard = nullptr;
    QPushButton* btOrdena = nullptr;
    StatusPanelBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;
    QAction* SelecionarTudo1 = nullptr;
    Database* DBGeral = nullptr;
};

// The main window. It creates the components, wires every button, key and
// timer to its handler, and forwards the work to the subsystems.
class TFMain : public QWidget,
               private TFMainComponents,
               private KindSource,
               private ExecutionHost,
               private ExportHost {
    Q_OBJECT
public:
    // arguments: the command line without the program name.
    explicit TFMain(const QStringList& arguments, QWidget* parent = nullptr);
    ~TFMain() override;

    // Start-up and window events.
    void FormCreate();
    void FormShow();
    bool FormKeyDown(QObject* control, int key, Qt::KeyboardModifiers modifiers);
    void FormCloseQuery(bool& canClose);
    void FormClose();

    // Timers and the live-result notice.
    void Timer1Timer();
    void Timer2Timer();
    void Timer3Timer();
    void lbRequestClick();

    // The keyboard commands.
    void ExecutaExecute();
    void RollbackExecute();
    void NovoExecute();
    void ReqLiveExecute();
    void FecharExecute();
    void GravarExecute();
    void ExportarExecute();
    void AbrirExecute();
    void ConectarExecute();
    void TransacaoExecute();
    void SelecionarTudoExecute();

    // Click handlers.
    void btcatapClick();
    void btajudaClick();
    void btNovoClick();
    void btfecharClick();
    void PagesChange();
    void SelecionarTudo1Click();
    void btConnectionClick();
    void btTransactionClick();
    void btRollbackClick();
    void btExecClick();
    void btGravaClick();
    void btabrirClick();
    void btExportClick();
    void btLocalizarClick();
    // Ctrl+F: the editor's find, or the grid's while the grid has the focus.
    void LocalizarExecute();
    void btSubstituirClick();
    void btClipboardClick();
    void btOrdenaClick();
    void PopupMenu1Popup();
    void HistoricoClick();         // the SQL history window (Ctrl+H)
    void ExecutaComandoClick();    // the selection or the statement under the cursor (Ctrl+Enter)
    void AtualizarCatalogoClick(); // reads the completion's catalogue again
    void ObjetosClick();           // shows or hides the object browser (F8)
    void PlanoClick();             // the plan of the statement under the cursor (F9)

    // The tool buttons and keyboard commands.
    QToolButton* button(ToolButton id) const { return m_buttons[std::size_t(id)]; }
    QAction* action(Command id) const { return m_actions[std::size_t(id)]; }
    // What other windows need: the status bar panels, the editors.
    StatusPanelBar& statusPanels() const { return *StatusBar1; }
    EditorHost& editorHost() const;
    SqlEditor* currentEditor() const;
    // The height of the editors' panel above the splitter, as the user left it.
    int editorPanelHeight() const;
    void setEditorPanelHeight(int pixels);

signals:
    // The window has closed for good (the close was allowed).
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TFMainProbe;

    // KindSource: the kind chosen in the login dialog, Oracle before it exists.
    int databaseKind() const override;
    // The server behind DBGeral while it is open, the login's kind before.
    SqlDialect sqlDialect() const override;
    // ExecutionHost
    void connectCommand() override { btConnectionClick(); }
    void pressTransaction() override;
    void rollbackTransaction() override;
    bool liveRequested() const override;
    void liveNoticeTick() override { Timer1Timer(); }
    QLabel& timerLabel() override { return *lblTimer; }
    void setExportEnabled(bool enabled) override;
    void showResultPage() override;
    bool commitCellEdit() override;
    // ExportHost
    QString exportFolder() const override { return m_lastFolder.initialDir(); }
    void followExportFile(const QString& file) override { m_lastFolder.followFile(file); }
    QWidget& exportWindow() override { return *this; }
    QWidget& exportStatusBar() override;

    FindReplace& findReplace();
    void buildLayout();
    void buildToolbar();
    void buildResultBar();
    void buildResultPages();
    void buildStatusBar();
    void buildActions();
    void buildMenus();
    void buildTimers();
    void buildHistory();
    void buildBrowser();
    // From the command table (app/commandtable.h).
    QToolButton* addToolButton(const ToolbarPlace& place);
    void addToolButtons(bool resultBar);
    void addMenuItems();
    void showGlyphs();
    void keepButton(ToolButton id, QToolButton* button);
    void addSeparator(int left);
    void wire(QToolButton* button, void (TFMain::*handler)());

    QStringList m_arguments;
    std::array<QToolButton*, toolButtonCount> m_buttons{};
    std::array<QAction*, commandCount> m_actions{};
    EditorTabs* m_tabs = nullptr;
    CatalogueReader* m_catalogue = nullptr;
    QBoxLayout* m_body = nullptr; // the object browser beside the editors and results
    BrowserDock* m_browser = nullptr;
    int m_browserGrowth = 0; // what showing the browser added to the window's width
    std::unique_ptr<PlanCommand> m_plan;
    TemplateMenu* m_templates = nullptr;
    Query* m_query = nullptr;
    bool m_shown = false;
    std::unique_ptr<Transactions> m_transactions;
    ResultGrid* m_resultGrid = nullptr;
    std::unique_ptr<StructureView> m_structure;
    std::unique_ptr<ExecuteCommand> m_execute;
    std::unique_ptr<ExportCommand> m_export;
    SqlFiles& sqlFiles();
    LastFolder m_lastFolder;
    std::unique_ptr<SqlFiles> m_sqlFiles;
    FindReplace* m_findReplace = nullptr;
    std::unique_ptr<WindowWait> m_wait;
    // Last, so that it ends first, while the tabs still exist.
    std::unique_ptr<SqlHistory> m_history;
};
