/*
 * Holds the main window's one table of commands, from which its actions, toolbar buttons and menu
 * items and the other key readers take their keys. makeTable builds the rows, and commandTable
 * keeps them in a function-local static for the rest of the run. keysReadBy filters the rows by
 * the reader that handles a key.
 */
#include "app/commandtable.h"

#include "app/tfmain.h"
#include "history/sqlhistory.h"

namespace {

using enum ToolButton;
using enum ButtonBar;
using K = QKeySequence;

// Rows are positional: name, keys, handler, id, button, menu item, reader, presence test. Each
// ToolbarPlace is id, bar, left, width, hint, click, glyph, checkable. For example, Executa binds
// Ctrl+E to ExecutaExecute, has Command::Executa, and puts btExec on the toolbar at left 81, 25
// pixels wide, with picture 4 of the image list. A row with no handler names keys read by
// FormKeyDown or the editor. A menu item without a click uses the row's handler, and Historico's
// row carries SqlHistory::enabled as its presence test.
QList<CommandRow> makeTable() {
    // clang-format off
    return {
        {"Executa", {K(Qt::CTRL | Qt::Key_E)}, &TFMain::ExecutaExecute, Command::Executa,
         ToolbarPlace{btExec, Tool, 81, 25, "Executar. (Ctrl+E)", &TFMain::btExecClick, 4}},
        {"Rollback", {K(Qt::CTRL | Qt::Key_R)}, &TFMain::RollbackExecute, Command::Rollback,
         ToolbarPlace{btRollback, Tool, 53, 25, "Rollback. (Ctrl+R)", &TFMain::btRollbackClick, 3}},
        {"Fechar", {K(Qt::Key_F4)}, &TFMain::FecharExecute, Command::Fechar,
         ToolbarPlace{btfechar, Tool, 227, 25, "Fechar Guia. (F4)", &TFMain::btfecharClick, 0},
         MenuPlace{CommandMenu::Tab, "FecharGuia1", "&Fechar Guia", &TFMain::btfecharClick}},
        {"Novo", {K(Qt::CTRL | Qt::Key_N)}, &TFMain::NovoExecute, Command::Novo,
         ToolbarPlace{btNovo, Tool, 135, 25, "Nova pasta SQL. (Ctrl+N)", &TFMain::btNovoClick, 5},
         MenuPlace{CommandMenu::Tab, "NovaGuia1", "&Nova Guia", &TFMain::btNovoClick}},
        {"ReqLive", {K(Qt::Key_F5)}, &TFMain::ReqLiveExecute, Command::ReqLive,
         ToolbarPlace{btReqLive, Tool, 107, 25,
                      "Permitir manutenção dos dados. Não funciona para Views e seleções com mais "
                      "de uma tabela ! (F5)",
                      &TFMain::btTransactionClick, 6, true}},
        {"Gravar", {K(Qt::CTRL | Qt::Key_S)}, &TFMain::GravarExecute, Command::Gravar,
         ToolbarPlace{btGrava, Tool, 200, 26, "Gravar Query atual. (CTRL+S)", &TFMain::btGravaClick, 7}},
        {"Exportar", {K(Qt::Key_F12)}, &TFMain::ExportarExecute, Command::Exportar,
         ToolbarPlace{btExport, Result, 604, 25, "Exportar a seleção atual. (F12)",
                      &TFMain::btExportClick, 10}},
        {"Abrir", {K(Qt::CTRL | Qt::Key_O)}, &TFMain::AbrirExecute, Command::Abrir,
         ToolbarPlace{btabrir, ToolDropDown, 162, 37, "Abrir Query.(CTRL+O)", &TFMain::btabrirClick}},
        {"Conectar", {K(Qt::Key_F6)}, &TFMain::ConectarExecute, Command::Conectar,
         ToolbarPlace{btConnection, Tool, 1, 25, "Conectar/Reconectar ao Banco de Dados.(F6)",
                      &TFMain::btConnectionClick, 9}},
        {"Transacao", {K(Qt::Key_F7)}, &TFMain::TransacaoExecute, Command::Transacao,
         ToolbarPlace{btTransaction, Tool, 27, 25, "Transação.(F7)", &TFMain::btTransactionClick, 1,
                      true}},
        {"SelecionarTudo", {K(Qt::CTRL | Qt::Key_A)}, &TFMain::SelecionarTudoExecute,
         Command::SelecionarTudo,
         ToolbarPlace{btselecionartudo, Tool, 254, 25, "Selecionar Tudo. (Ctrl+A)",
                      &TFMain::SelecionarTudo1Click, 12},
         MenuPlace{CommandMenu::Edit, "SelecionarTudo1", "Selecionar &Tudo",
                   &TFMain::SelecionarTudo1Click}},
        {"Gerenciador", {K(Qt::CTRL | Qt::Key_T)}, &TFMain::btcatapClick, Command::Gerenciador,
         ToolbarPlace{btcatap, Tool, 331, 25, "Gerenciador de Conexões. (Ctrl+T)",
                      &TFMain::btcatapClick, 13}},
        {"Localizar", {K(Qt::CTRL | Qt::Key_F)}, &TFMain::LocalizarExecute, Command::Localizar,
         ToolbarPlace{btLocalizar, Tool, 280, 25, "Localizar. (Ctrl+F)", &TFMain::btLocalizarClick, 14}},
        {"Substiuir", {K(Qt::CTRL | Qt::Key_U)}, &TFMain::btSubstituirClick, Command::Substiuir,
         ToolbarPlace{btSubstituir, Tool, 306, 25, "Substituir. (Ctrl+U)",
                      &TFMain::btSubstituirClick, 15}},
        {"Action1", {K(Qt::Key_F1)}, &TFMain::btajudaClick, Command::Action1,
         ToolbarPlace{btajuda, Tool, 356, 25, "Ajuda. (F1)", &TFMain::btajudaClick, 16}},
        // Off by a setting; then neither the key nor the menu item exists.
        {"Historico", {K(Qt::CTRL | Qt::Key_H)}, &TFMain::HistoricoClick, Command::Historico,
         std::nullopt, MenuPlace{CommandMenu::Tab, "HistoricoSQL1", "&Histórico de SQL"},
         KeyReader::Action, &SqlHistory::enabled},
        // Either Enter key; shown as Ctrl+Enter, the name every peer gives the key.
        {"ExecutaComando",
         {K(Qt::CTRL | Qt::Key_Return),
          K(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))},
         &TFMain::ExecutaComandoClick, Command::ExecutaComando, std::nullopt,
         MenuPlace{CommandMenu::Tab, "ExecutarComando1", "E&xecutar Comando", nullptr,
                   K(Qt::CTRL | Qt::Key_Enter)}},
        {"AtualizarCatalogo", {}, &TFMain::AtualizarCatalogoClick, std::nullopt, std::nullopt,
         MenuPlace{CommandMenu::Tab, "AtualizarCatalogo1", "&Atualizar Catálogo"}},
        // The object browser's; its button shows whether the panel is shown.
        {"Objetos", {K(Qt::Key_F8)}, &TFMain::ObjetosClick, std::nullopt,
         ToolbarPlace{btObjetos, Tool, 384, 25, "Objetos do banco. (F8)", &TFMain::ObjetosClick, -1,
                      true},
         MenuPlace{CommandMenu::Tab, "Objetos1", "&Objetos do Banco"}},
        {"Plano", {K(Qt::Key_F9)}, &TFMain::PlanoClick, std::nullopt, std::nullopt,
         MenuPlace{CommandMenu::Tab, "Plano1", "&Plano de Execução"}},
        // Read by FormKeyDown and by the editor, not by an action.
        {"ProximaGuia", {K(Qt::CTRL | Qt::Key_Tab)}, nullptr, std::nullopt, std::nullopt,
         std::nullopt, KeyReader::FormKeyDown},
        {"GuiaAnterior", {K(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), K(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab)},
         nullptr, std::nullopt, std::nullopt, std::nullopt, KeyReader::FormKeyDown},
        {"Completar", {K(Qt::CTRL | Qt::Key_Space)}, nullptr, std::nullopt, std::nullopt,
         std::nullopt, KeyReader::Editor},
    };
    // clang-format on
}

} // namespace

const QList<CommandRow>& commandTable() {
    // The table is built on the first call only. The returned reference stays valid until the
    // program ends.
    static const QList<CommandRow> table = makeTable();
    return table;
}

// Collects the keys of every row read by that reader, in table order, without consulting a row's
// presence test. FormKeyDown gives Ctrl+Tab, Ctrl+Shift+Tab and Ctrl+Shift+Backtab; Editor gives
// Ctrl+Space alone.
QList<QKeySequence> keysReadBy(KeyReader reader) {
    QList<QKeySequence> keys;
    for (const CommandRow& row : commandTable())
        if (row.reader == reader)
            keys += row.keys;
    // A row with an empty key list, such as AtualizarCatalogo, adds nothing.
    return keys;
}
