/*
 * Gives each main-window tool button and command a typed id, and a compile-time table of its
 * component name indexed by the enum's value. Static assertions check that every table row sits at
 * its enumerator's index. That lets componentName index directly, and a reordered row fails the
 * build instead of returning the wrong name.
 */
#pragma once

#include <array>
#include <cstddef>
#include <utility>

// The main window's tool buttons and keyboard commands, named as their
// components, so that a wrong name is a compile error and not a null pointer.
enum class ToolButton {
    btConnection,
    btTransaction,
    btRollback,
    btExec,
    btReqLive,
    btNovo,
    btabrir,
    btGrava,
    btfechar,
    btselecionartudo,
    btLocalizar,
    btSubstituir,
    btcatap,
    btajuda,
    btExport,
    btObjetos, // the object browser
};
// Derived from the last enumerator, btObjetos = 15, giving 16. An enumerator added after btObjetos
// must take its place here.
constexpr std::size_t toolButtonCount = std::size_t(ToolButton::btObjetos) + 1;

enum class Command {
    Executa,
    Rollback,
    Novo,
    ReqLive,
    Fechar,
    Gravar,
    Exportar,
    Abrir,
    Conectar,
    Transacao,
    SelecionarTudo,
    Gerenciador,
    Localizar,
    Substiuir,
    Action1,
    Historico,
    ExecutaComando,
};
// ExecutaComando is 16, so there are 17 commands. Like toolButtonCount, this depends on that
// enumerator staying last.
constexpr std::size_t commandCount = std::size_t(Command::ExecutaComando) + 1;

// The component (object) name of each, in enum order.
// clang-format off
constexpr std::array<std::pair<ToolButton, const char*>, toolButtonCount> toolButtonNames = {{
    {ToolButton::btConnection, "btConnection"},   {ToolButton::btTransaction, "btTransaction"},
    {ToolButton::btRollback, "btRollback"},       {ToolButton::btExec, "btExec"},
    {ToolButton::btReqLive, "btReqLive"},         {ToolButton::btNovo, "btNovo"},
    {ToolButton::btabrir, "btabrir"},             {ToolButton::btGrava, "btGrava"},
    {ToolButton::btfechar, "btfechar"},           {ToolButton::btselecionartudo, "btselecionartudo"},
    {ToolButton::btLocalizar, "btLocalizar"},     {ToolButton::btSubstituir, "btSubstituir"},
    {ToolButton::btcatap, "btcatap"},             {ToolButton::btajuda, "btajuda"},
    {ToolButton::btExport, "btExport"},           {ToolButton::btObjetos, "btObjetos"},
}};
constexpr std::array<std::pair<Command, const char*>, commandCount> commandNames = {{
    {Command::Executa, "Executa"},       {Command::Rollback, "Rollback"},
    {Command::Novo, "Novo"},             {Command::ReqLive, "ReqLive"},
    {Command::Fechar, "Fechar"},         {Command::Gravar, "Gravar"},
    {Command::Exportar, "Exportar"},     {Command::Abrir, "Abrir"},
    {Command::Conectar, "Conectar"},     {Command::Transacao, "Transacao"},
    {Command::SelecionarTudo, "SelecionarTudo"}, {Command::Gerenciador, "Gerenciador"},
    {Command::Localizar, "Localizar"},   {Command::Substiuir, "Substiuir"},
    {Command::Action1, "Action1"},       {Command::Historico, "Historico"},
    {Command::ExecutaComando, "ExecutaComando"},
}};
// clang-format on

template <typename Table> constexpr bool inEnumOrder(const Table& table) {
    // Row i must hold the enumerator whose value is i. A table with too few initialisers leaves
    // default rows of value 0, which fail here at any index above 0.
    for (std::size_t i = 0; i < table.size(); ++i)
        if (std::size_t(table[i].first) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(toolButtonNames));
static_assert(inEnumOrder(commandNames));

// There is no range check: every enumerator below the count has its row, as the assertions above
// check.
constexpr const char* componentName(ToolButton id) {
    return toolButtonNames[std::size_t(id)].second;
}
constexpr const char* componentName(Command id) { return commandNames[std::size_t(id)].second; }
