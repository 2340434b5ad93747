// Statements and command lines that change a database or its server. The
// template only writes them; the user runs them.

#include "templates/templatecatalogue.h"

namespace {

// Each line ends at its '|'; the blanks before it belong to the line.

// Adicionar
const char* const adicionar = R"(
alter table {table} add {column} {type}                  |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite alterar a tabela com o nome, tipo e tamanho do campo/coluna --*/   |
/*-- Exemplo alter table TP_CLI add teste varchar(20)                        --*/   |
/*-- Mudar a opção NOME_TABELA, NOME_COLUNA e TIPO_DADO_E_TAMANHO conforme a necessidade   --*/    |)";

// Excluir
const char* const excluir = R"(
alter table {table} drop column {column}                         |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite alterar a tabela com o nome, tipo e tamanho do campo/coluna --*/   |
/*-- Exemplo alter table TP_CLI drop column TESTE2                           --*/   |
/*-- Mudar a opção NOME_TABELA, NOME_COLUNA e TIPO_DADO_E_TAMANHO conforme a necessidade   --*/    |)";

// Análise de Consulta, for Oracle and Outros
const char* const analiseOracle = R"(
SET AUTOTRACE TRACE EXP                                                         |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite analizar uma base de dadados.                      --*/            |)";

// Análise de Consulta, for PostgreSQL
const char* const analisePostgres = R"(
Explain analyse select * from {table}                                   |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/*-- Permite analizar uma tabela.       --*/                                    |
/*-- Mudar a opção NOME_TABELA conforme a necessidade   --*/             |)";

// Atribuição de Permissões
const char* const permissoes = R"(
Grant select,update,insert,delete on {table} to {user}    |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite fonececer privilégios de seleção, alteração, inserção e exclusão.  |
 Mudar NOME_TABELA e NOME_USUARIO conforme necessário             --*/|)";

// Criação de Sinônimo
const char* const sinonimo = R"(
create synonym {user}.{object} for {owner}.{object}|
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite criar sinônimo para objetos(tabelas, views...).                    |
     Mudar NOME_USUARIO, OWNER_TABELA E NOME_OBJETO.            |
     O OWNER por exemplo pode ser ZELMAR e NOME_DO_OBJETO ZM_CLI        --*/    |)";

// Criação de Usuário
const char* const criacaoUsuario = R"(
CONNECT SYSTEM@{server};                                               |
CREATE USER {user} IDENTIFIED BY "{password}";                         |
GRANT DBA TO {user};                                                  |
GRANT CREATE SESSION TO {user};                                       |
/*-- ********** Query pode ser utilizada apenas em Oracle     ********** --*/   |
/*-- Permite criar um usuário na base                                    --*/   |
/*-- Exemplo                                                                    |
CONNECT SYSTEM@ZMDESENV;                                                        |
CREATE USER ZELMAR62 IDENTIFIED BY "5937";                                      |
GRANT DBA TO ZELMAR62;                                                          |
GRANT CREATE SESSION TO ZELMAR62;                                        --*/   |
/*-- Mudar a opção NOME_SERVIDOR, NOME_USUARIO E SENHA                   --*/   |
/*-- Observação Executar cada linha independemente. Foi colocado ; para indicar cada linha de comando  --*/|
/*-- Para executar deve-se retirar os ";"                               --*/    |)";

// Eliminar Processos, for Oracle and Outros
const char* const eliminarProcessosOracle = R"(
ALTER SYSTEM KILL SESSION '{sid},{serial}'                      |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/* SINTAXE PARA MATAR PROCESSOS DO ORACLE. Alterar SID e SERIAL# conforme       |
retorna a consulta de usuários logados. Verificar os números e digitar nos      |
referidos campos designados. --*/                                               |)";

// Eliminar Processos, for PostgreSQL
const char* const eliminarProcessosPostgres = R"(
KILL -{signal} {pid}                                               |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/* SINTAXE PARA MATAR PROCESSOS DO POSTGRESQL. Alterar NUMERO_SINAL e PID.      |
Lista de Número de Sinais:                                                      |
-9 (KILL) - "mata" instantaneamente um processo.                                |
-15 (TERM) - tenta fechar normalmente a execução do processo, e encerrá-lo.     |
-19 (STOP) - pausa um processo, equivalente ao Ctrl - Z.                        |
Para utilizar este comando é necessário encontrar o PID utilizando a query      |
usuários logados --> PostGreSQL                                                 |
Verificar o número do processo e digitar no lugar do PID. Feito isto é          |
possível matar o processo requerido. --*/                                       |)";

// Eliminar Tabela
const char* const eliminarTabela = R"(
drop table {table}                                                      |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite excluir a tabela informada                                  --*/   |
/*-- Mudar a opção NOME_TABELA conforme a necessidade                    --*/   |)";

// Exportação
const char* const exportacao = R"(
exp {user}/{password}@{server} owner={owner} grants=n, rows=y indexes=y   |
constraints=y log={drive}:\{log}.txt file={drive}:\{backup}.dmp|
/*-- ********** Query pode ser utilizada apenas em Oracle     ********** --*/   |
/*-- Permite alterar a tabela com o nome, tipo e tamanho do campo/coluna --*/   |
/*-- Exemplo exp zelmar62/4826@zmdesenv owner=zelmar62 grants=n, rows=y indexes=y constraints=y log=c:\log.txt file=c:\zelmar62.dmp --*/   |
/*-- Mudar a opção USUARIO, SENHA, SERVIDOR, NOME_PROPRIETARIO, UNIDADE, NOME_LOG e NOME_BACKUP conforme a necessidade   --*/    |)";

// Importação
const char* const importacao = R"(
IMP {user}/{password}@{server} FILE={backup}.dmp GRANTS=N ROWS=Y COMPILE=N COMMIT=Y  |
IGNORE=Y FROMUSER={user} TOUSER={user} statistics=none LOG={log}.TXT  |
/*-- ********** Query pode ser utilizada apenas em Oracle     ********** --*/        |
/*-- Permite alterar a tabela com o nome, tipo e tamanho do campo/coluna --*/        |
/*-- Exemplo IMP zelmar62/4826@zmdesenv FILE=zelmar62.dmp GRANTS=N ROWS=Y COMPILE=N COMMIT=Y IGNORE=Y FROMUSER=zelmar62 TOUSER=zelmar62 statistics=none LOG=ERRO_IMP_zelmar62.TXT --*/   |
/*-- Mudar a opção USUARIO, SENHA, SERVIDOR, NOME_ARQUIVO,QUAL_USUARIO e NOME_LOG conforme a necessidade   --*/    |)";

// Every literal in this file becomes its TemplateText through this one helper, so each record's
// oracleText and postgresText are built from the marked form in the same way.
TemplateText text(const char* marked) { return TemplateText::fromMarked(marked); }

// Builds a prompt from four UTF-8 literals, in the order answer key, caption, question and default
// value; askedFor defaults to KindScope::All, and of the calls in this file only the serial,
// signal and pid prompts pass a narrower scope.
TemplatePrompt prompt(const char* answer, const char* caption, const char* question,
                      const char* defaultValue, KindScope askedFor = KindScope::All) {
    // QString::fromUtf8 decodes each literal's bytes as UTF-8, which keeps the accented letters of
    // the captions and questions intact.
    TemplatePrompt p{QString::fromUtf8(answer), QString::fromUtf8(caption),
                     QString::fromUtf8(question), QString::fromUtf8(defaultValue)};
    // askedFor is set by name after the braces, which fill only the first four fields in
    // declaration order.
    p.askedFor = askedFor;
    return p;
}

// Both the add-column and the drop-column records call this, so they ask the same question with
// the same default.
TemplatePrompt column() {
    // The answer key matches the {column} placeholder that the adicionar and excluir texts both
    // hold.
    return prompt("column", "Parâmetro Nome da Coluna", "Informe o nome da Coluna:", "TESTE");
}

// upperCase: the user creation script upper-cases it, the export and import
// command lines take it as typed.
TemplatePrompt password(bool upperCase) {
    // The default is left empty here; the two fields set below change how this prompt's value is
    // sourced and treated.
    TemplatePrompt p = prompt("password", "Parâmetro da Senha", "Informe Senha:", "");
    // The default source is switched to DefaultSource::Password, which no other prompt in this
    // file sets.
    p.source = DefaultSource::Password;
    // Only the flag differs between the two callers: true for the user-creation record, false for
    // the shared export and import prompts.
    p.upperCase = upperCase;
    return p;
}

// The two callers differ only in the question wording, one from the user-creation record and one
// from dumpPrompts; caption, answer key and default are the same for both.
TemplatePrompt server(const char* question) {
    return prompt("server", "Parâmetro do Servidor", question, "ZMDESENV");
}

// The seven prompts of the export and import command lines.
QList<TemplatePrompt> dumpPrompts() {
    // The export and import records each call this, so each gets its own freshly built but equal
    // list. The export text uses all seven answers, {owner} and {drive} included; the password is
    // taken as typed because false is passed here.
    return {Prompts::user(),
            password(false),
            server("Informe Servidor:"),
            Prompts::owner(QStringLiteral("ZELMAR62")),
            prompt("drive", "Parâmetro Unidade de Destino", "Informe a Unidade de Destino:", "C"),
            prompt("log", "Parâmetro Nome Log", "Informe nome para Log:", "log_zelmar62"),
            prompt("backup", "Parâmetro Nome Backup", "Informe Nome para Backup:", "zelmar62")};
}

} // namespace

// Returns one TemplateRecord per administrative syntax, built with C++20 designated initialisers.
// These must follow the members' declaration order, so a field can be given to a record but not
// written ahead of a field declared before it, and any field left out keeps its default. Records
// given only oracleText set no postgresText of their own.
QList<TemplateRecord> adminSyntaxTemplates() {
    // The table default shared by the add-column, drop-column and drop-table records.
    const QString tpCli = QStringLiteral("TP_CLI");
    // Records whose text holds several placeholders list one prompt per placeholder. offeredFor is
    // given only on the synonym, user-creation, export and import records, and each of these
    // narrows it to KindScope::OracleOutros.
    return {
        {.component = QStringLiteral("ModificaodeTabelas1"),
         .prompts = {Prompts::table(tpCli), column(),
                     prompt("type", "Parâmetro do Tipo de Dados",
                            "Informe o Tipo de Dados/Tamanho:", "varchar(20)")},
         .oracleText = text(adicionar)},
        {.component = QStringLiteral("EXclusodeTabelas1"),
         .prompts = {Prompts::table(tpCli), column()},
         .oracleText = text(excluir)},
        // The PostgreSQL variant alone asks, and writes even without a name.
        {.component = QStringLiteral("SintaxedeAnlisedeQuery1"),
         .stopOnBlank = false,
         .prompts = {[] {
             // An immediately invoked lambda lets a changed copy of the shared table prompt stand
             // inline in the braced prompts list, which accepts expressions but not statements.
             TemplatePrompt p = Prompts::table(QStringLiteral("ZM_CLI"));
             // Narrowed to PostgreSQL because only analisePostgres holds a {table} placeholder;
             // analiseOracle has none to fill.
             p.askedFor = KindScope::PostgreSQL;
             // The copy is returned by value, so the prompt that Prompts::table hands to other
             // records keeps the scope it had.
             return p;
         }()},
         .oracleText = text(analiseOracle),
         .postgresText = text(analisePostgres)},
        {.component = QStringLiteral("Permisses1"),
         .prompts = {Prompts::table(QStringLiteral("ZM_CLI")), Prompts::user()},
         .oracleText = text(permissoes)},
        {.component = QStringLiteral("SintaxeCriaodeSinnimo1"),
         .offeredFor = KindScope::OracleOutros,
         .prompts = {Prompts::user(), Prompts::owner(QStringLiteral("ZELMAR")),
                     prompt("object", "Parâmetro do Nome do Objeto",
                            "Informe o nome do Objeto:", "ZM_CLI")},
         .oracleText = text(sinonimo)},
        {.component = QStringLiteral("SintaxedeCriaodeUsurio1"),
         .offeredFor = KindScope::OracleOutros,
         .prompts = {Prompts::user(), password(true), server("Informe nome Servidor:")},
         .oracleText = text(criacaoUsuario)},
        {.component = QStringLiteral("SintaxeMatarProcessos1"),
         .prompts = {prompt("sid", "Parâmetro para SID", "Informe valor para SID:", "25"),
                     prompt("serial", "Parâmetro para Serial",
                            "Informe valor para Serial:", "32640", KindScope::OracleOutros),
                     prompt("signal", "Parâmetro para NUMERO_SINAL",
                            "Informe valor para NUMERO_SINAL:", "9", KindScope::PostgreSQL),
                     prompt("pid", "Parâmetro para PID", "Informe valor para PID:", "32640",
                            KindScope::PostgreSQL)},
         .oracleText = text(eliminarProcessosOracle),
         .postgresText = text(eliminarProcessosPostgres)},
        {.component = QStringLiteral("SintaxeExcluirTabela1"),
         .prompts = {Prompts::table(tpCli)},
         .oracleText = text(eliminarTabela)},
        {.component = QStringLiteral("Exportao1"),
         .offeredFor = KindScope::OracleOutros,
         .prompts = dumpPrompts(),
         .oracleText = text(exportacao)},
        {.component = QStringLiteral("Importao1"),
         .offeredFor = KindScope::OracleOutros,
         .prompts = dumpPrompts(),
         .oracleText = text(importacao)},
    };
}
