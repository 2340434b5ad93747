// Read-only queries over the data dictionary and the ERP's own metadata.

#include "templates/templatecatalogue.h"

namespace {

// Each line ends at its '|'; the blanks before it belong to the line.

// Layout Simples, for Oracle and Outros
const char* const layoutSimplesOracle = R"(
select substr(table_name,1,15) AS TABELA,                                       |
    substr(column_name,1,20) AS CAMPO,                                         |
     (CASE nullable WHEN 'N' THEN 'NOT NULL  ' ELSE 'NULL      ' END) AS NULO,             |
     substr(trim(data_type)||'('||trim(data_length)||(CASE data_precision WHEN NULL THEN ''  |
                                    ELSE ','||trim(data_precision) END)||')',1,20) AS TIPO , |
     character_set_name AS CHARSET                                              |
from all_tab_columns                                                            |
where table_name='{table}'                                            |
  and owner =   '{owner}'                                            |
order by nullable,column_name                                                   |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite tabelas, views em formato simples                                  |
     Mudar NOME_TABELA E OWNER_TABELA.                                          |
     O OWNER por exemplo pode ser ZELMAR e NOME_TABELA -->  ZM_CLI      --*/    |)";

// Layout Simples, for PostgreSQL
const char* const layoutSimplesPostgres = R"(
select substr(table_name,1,15) AS TABELA,                                       |
     substr(column_name,1,20) AS CAMPO,                                         |
     (CASE nullable WHEN 'N' THEN 'NOT NULL  ' ELSE 'NULL      ' END) AS NULO,             |
     substr(trim(data_type)||'('||trim(data_length)||(CASE data_precision WHEN NULL THEN ''  |
                                    ELSE ','||trim(data_precision) END)||')',1,20) AS TIPO --, |
 --  character_set_name AS CHARSET                                              |
from all_tab_columns                                                            |
where table_name='{table}'                                            |
  and owner =   '{owner}'                                            |
order by nullable,column_name                                                   |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/*-- Permite tabelas, views em formato simples                                  |
     Mudar NOME_TABELA E OWNER_TABELA.                                          |
     O OWNER por exemplo pode ser ZELMAR e NOME_TABELA -->  ZM_CLI      --*/    |)";

// Layout Completo, for Oracle and Outros
const char* const layoutCompletoOracle = R"(
select codtab as ALIAS, substr(nomcpo,1,30) as CAMPO, tipcpo as TIPO,           |
(select                                                                         |
substr(desdom||(case lay.tipcpo when 'L' then ' (T=True/Sim F=False/Nao)'   |
                else '' end),1,31)                                            |
from zm_dom                                                                     |
  where nomcpo='TIPCPO'                                                       |
    and CODARQ='LAY'                                                          |
    and codchr = LAY.TIPCPO) as DESC_TIPO,                                      |
        tamcpo as TAMANHO,numdec as DECIMAIS,                                   |
        nomusu as NOME_EXTENSO, descpo as DESCRICAO,                            |
        substr(Dominios(CODTAB,NOMCPO,TIPCPO),1,254) DOMINIOS                   |
from zm_lay lay where codtab = '{code}'  order by nomcpo         |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite visualizar layout de tabelas completo.                             |
     Mudar CODIGO_TABELA. Um exemplo seria --> PRO                  --*/    |)";

// Layout Completo, for PostgreSQL
const char* const layoutCompletoPostgres = R"(
select codtab as ALIAS, substr(nomcpo,1,30) as CAMPO, tipcpo as TIPO,           |
(select                                                                         |
substr(desdom||(case lay.tipcpo when 'L' then ' (T=True/Sim F=False/Nao)'   |
                else '' end),1,31)                                            |
from zm_dom                                                                     |
  where nomcpo='TIPCPO'                                                       |
    and CODARQ='LAY'                                                          |
    and codchr = LAY.TIPCPO) as DESC_TIPO,                                      |
        tamcpo as TAMANHO,numdec as DECIMAIS,                                   |
        nomusu as NOME_EXTENSO, descpo as DESCRICAO -- ,                        |
    --  substr(Dominios(CODTAB,NOMCPO,TIPCPO),1,254) DOMINIOS                   |
from zm_lay lay where codtab = '{code}'  order by nomcpo         |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/*-- Permite visualizar layout de tabelas completo.                             |
     Mudar CODIGO_TABELA. Um exemplo seria --> PRO                  --*/    |)";

// Índices
const char* const indices = R"(
SELECT * FROM ALL_INDEXES                                                       |
WHERE TABLE_NAME = '{table}' AND OWNER = '{owner}' |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
-- VERIFICA ÍNDICES DE UMA TABELA. Alterar NOME_TABELA e OWNER_TABELA p/consulta. |)";

// Domínios Fixos
const char* const dominiosFixos = R"(
select dom.codarq AS ALIAS, dom.nomcpo AS CAMPO,                                |
       dom.codint AS VINCULO_CMP_TIPO_NUM,                                      |
       dom.codchr AS VINCULO_CMP_TIPO_CHAR,                                     |
       dom.desdom AS DESCRICAO                                                  |
from zm_dom dom, zm_lay lay                                                     |
where lay.codtab = '{code}'                                      |
      and lay.codtab = dom.codarq                                               |
      and lay.nomcpo = dom.nomcpo                                               |
      order by dom.nomcpo,                                                      |
      CASE COALESCE(dom.codchr,'-') WHEN '-' THEN to_char(dom.codint)       |
      ELSE dom.codchr END                                                       |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite Domínios de uma Tabela.                                            |
     Mudar CODIGO_TABELA. Um exemplo seria --> PRO                  --*/    |)";

// AK, FK E PK
const char* const akFkPk = R"(
SELECT A.TABLE_NAME,A.R_CONSTRAINT_NAME,A.CONSTRAINT_NAME,B.COLUMN_NAME,B.POSITION,             |
(CASE WHEN A.DELETE_RULE = 'CASCADE' THEN 'ON DELETE CASCADE' ELSE '' END) AS DELETE_RULE |
  FROM ALL_CONS_COLUMNS B, ALL_CONSTRAINTS A                                                    |
 WHERE A.OWNER         = B.OWNER                                                                |
 AND A.TABLE_NAME      = B.TABLE_NAME                                                           |
 AND A.CONSTRAINT_NAME = B.CONSTRAINT_NAME                                                      |
 AND A.OWNER = '{owner}'                                                             |
 AND A.TABLE_NAME LIKE '{table}'                                                      |
 AND A.CONSTRAINT_TYPE = 'R'                                                                  |
/*-- ************** Query pode ser utilizada tanto em Oracle  como PostGreSQL ************ --*/ |
/*-- Permite verificar quais são as AKs, FKs e PKs da base            --*/   |)";

// Constraints
const char* const constraints = R"(
SELECT * FROM ALL_CONS_COLUMNS WHERE OWNER='{owner}'                 |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite verificar conteúdo das constraints do tipo CK,FK e PK      --*/   |
/*-- Exemplo SELECT * FROM ALL_CONS_COLUMNS WHERE CONSTRAINT_NAME='pk_dbco' AND OWNER='ZELMAR' --*/ |
/*-- Mudar a opção OWNER_TABELA conforme a necessidade e pk_dbco conforme a necessidade  --*/    |)";

// Chaves Primárias
const char* const chavesPrimarias = R"(
SELECT * FROM ALL_CONSTRAINTS CONS, ALL_CONS_COLUMNS COLU                       |
WHERE CONS.CONSTRAINT_TYPE = 'P'                                              |
  AND CONS.OWNER = QUALDONO()                                                   |
  AND CONS.TABLE_NAME = '{table}'                                 |
  AND CONS.CONSTRAINT_NAME = COLU.CONSTRAINT_NAME                               |
  AND CONS.OWNER = COLU.OWNER                                                   |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite visualizar chave(s) primária(s) de uma tabela.                     |
    Mudar NOME_TABELA para a tabela que deseja exibir a(s) chave(s)--*/    |)";

// Novas Tabelas ou Campos
const char* const novasTabelas = R"(
SELECT TABLE_NAME, CODTAB FROM (                                                |
  SELECT TAB_ORA.TABLE_NAME, TAB_ORA.COLUMN_NAME                                |
    FROM (                                                                      |
      SELECT TAB_ORA.TABLE_NAME, COL_ORA.COLUMN_NAME                            |
/* Todas as tabelas e colunas do ORACLE usadas pela ZELMAR */              |
      FROM ALL_TABLES TAB_ORA, ALL_TAB_COLUMNS COL_ORA                          |
      WHERE TAB_ORA.TABLE_NAME LIKE 'T_\_%' ESCAPE '\'                      |
        AND TAB_ORA.OWNER = QUALDONO()                                          |
        AND COL_ORA.OWNER = QUALDONO()                                          |
        AND TAB_ORA.TABLE_NAME = COL_ORA.TABLE_NAME                             |
        UNION ALL                                                               |
        SELECT VIEW_ORA.VIEW_NAME, COL_ORA.COLUMN_NAME                          |
/* Todas as views e colunas do ORACLE usadas pela ZELMAR */                |
        FROM ALL_VIEWS VIEW_ORA, ALL_TAB_COLUMNS COL_ORA                        |
        WHERE VIEW_ORA.VIEW_NAME LIKE 'T_\_%' ESCAPE '\'                    |
          AND VIEW_ORA.VIEW_NAME = COL_ORA.TABLE_NAME                           |
          AND VIEW_ORA.OWNER = QUALDONO()                                       |
          AND COL_ORA.OWNER = QUALDONO()                                        |
) TAB_ORA,                                                                      |
(SELECT rtrim(ARQ.PATH) TABLE_NAME, rtrim(LAY.NOMCPO) COLUMN_NAME               |
/* Colunas e tabelas do metadados */                                            |
FROM ZM_ARQ ARQ, ZM_LAY LAY                                                     |
WHERE ARQ.CODTAB = LAY.CODTAB                                                   |
) TAB_LAY                                                                       |
WHERE TAB_ORA.TABLE_NAME = TAB_LAY.TABLE_NAME(+)                                |
  AND TAB_ORA.COLUMN_NAME = TAB_LAY.COLUMN_NAME(+)                              |
  AND TAB_LAY.TABLE_NAME IS NULL), ZM_ARQ                                       |
WHERE TABLE_NAME = PATH(+)                                                      |
GROUP BY TABLE_NAME, CODTAB                                                     |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite visualizar todas as novas tabelas criadas e não documentadas       |
     para o ZELMARBI                                                     --*/    |)";

// Objetos Inválidos
const char* const objetosInvalidos = R"(
SELECT DISTINCT * FROM ( SELECT 'ALTER '||LTRIM(RTRIM(REPLACE(OBJECT_TYPE,'BODY','')))||' '||LTRIM(RTRIM(OBJECT_NAME))||' COMPILE' AS COMANDO, |
CASE OBJECT_TYPE WHEN 'PACKAGE'  THEN 1  WHEN 'PACKAGE BODY' THEN 1  WHEN 'PROCEDURE' THEN 2 WHEN 'FUNCTION' THEN 3 WHEN 'VIEW' THEN 4         |
  WHEN 'TRIGGER'  THEN 5  ELSE 6 END AS ORDEM FROM ALL_OBJECTS WHERE OBJECT_TYPE IN                                                                    |
 ('TRIGGER','VIEW','PACKAGE','PACKAGE BODY','FUNCTION','PROCEDURE') AND STATUS != 'VALID' AND OWNER = QualDono UNION ALL                   |
 SELECT 'ALTER TRIGGER '||LTRIM(RTRIM(TRIGGER_NAME))||' ENABLE' AS COMANDO, 7 AS ORDEM FROM ALL_TRIGGERS WHERE STATUS != 'ENABLED'                 |
 AND OWNER = QualDono UNION ALL SELECT 'ALTER TABLE '||LTRIM(RTRIM(TABLE_NAME))||' ENABLE CONSTRAINT '||LTRIM(RTRIM(CONSTRAINT_NAME)) AS COMANDO,    |
 8 AS ORDEM FROM ALL_CONSTRAINTS WHERE (STATUS != 'ENABLED' OR VALIDATED != 'VALIDATED') AND TABLE_NAME LIKE 'T_\_%' ESCAPE '\' AND              |
 CONSTRAINT_TYPE != 'O' AND OWNER = QualDono) ORDER BY 2,1                                                                                             |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite verificar quais são os objetos inválidos da base            --*/   |)";

// Sequências
const char* const sequencias = R"(
 SELECT * FROM ALL_SEQUENCES  ORDER BY SEQUENCE_NAME                            |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite visualizar todas as sequências do banco.                   --*/    |)";

// Tabelas Existentes
const char* const tabelasExistentes = R"(
Select * from all_tables where owner='{owner}' and table_name like '{table}%' |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite visualizar as tabelas existentes no banco.                --*/     |)";

// Tabelas Filhas
const char* const tabelasFilhas = R"(
SELECT FKCON.TABLE_NAME||'.'||substr(FKCOL.COLUMN_NAME,1,40) AS COLUNA_FILHA, |
  PKCOL.TABLE_NAME||'.'||substr(PKCOL.COLUMN_NAME,1,40) AS COLUNA_PAI         |
FROM ALL_CONS_COLUMNS PKCOL,                                                    |
  ALL_CONS_COLUMNS FKCOL,                                                       |
  ALL_CONSTRAINTS FKCON                                                         |
WHERE FKCON.CONSTRAINT_TYPE = 'R'                                             |
  AND FKCON.R_CONSTRAINT_NAME IN (SELECT CONSTRAINT_NAME                        |
                                  FROM all_CONSTRAINTS                          |
                                  WHERE CONSTRAINT_TYPE IN ('P','U')        |
                                    and owner = '{owner}'         |
                                    and TABLE_NAME   = '{table}')  |
  AND FKCOL.CONSTRAINT_NAME = FKCON.CONSTRAINT_NAME                             |
  AND PKCOL.CONSTRAINT_NAME = FKCON.R_CONSTRAINT_NAME                           |
  AND PKCOL.POSITION        = FKCOL.POSITION                                    |
  and PKCOL.owner = '{owner}'                                     |
  and FKCOL.owner = '{owner}'                                     |
  and FKCON.owner = '{owner}'                                     |
  ORDER BY  FKCON.TABLE_NAME,FKCON.CONSTRAINT_NAME,FKCOL.POSITION               |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Exibe Tabelas Filhas e seus relacionamentos(Tabelas Pais).          --*/   |
/*-- Mudar OWNER_TABELA e TABELA_PAI. O OWNER p/exemplo pode ser ZELMAR e --*/|
/*-- a TABELA_PAI alterar para tabela que deseja visualizar os relacionamentos--*/   |)";

// Tabelas Pais
const char* const tabelasPais = R"(
SELECT PAI_TAB.TABLE_NAME||'.'||substr(PAI_COL.COLUMN_NAME,1,40) AS COLUNA_PAI,|
filho_TAB.TABLE_NAME||'.'||substr(FILHO_COL.COLUMN_NAME,1,40) AS COLUNA_FILHO |
FROM all_CONS_COLUMNS FILHO_COL,                                                |
   all_CONS_COLUMNS PAI_COL,                                                    |
   all_CONSTRAINTS PAI_TAB,                                                     |
   all_CONSTRAINTS FILHO_TAB                                                    |
WHERE FILHO_TAB.R_CONSTRAINT_NAME = PAI_TAB.CONSTRAINT_NAME                     |
  AND PAI_TAB.CONSTRAINT_NAME = PAI_COL.CONSTRAINT_NAME                         |
  AND FILHO_TAB.CONSTRAINT_NAME = FILHO_COL.CONSTRAINT_NAME                     |
  AND PAI_COL.POSITION = FILHO_COL.POSITION                                     |
  AND FILHO_TAB.CONSTRAINT_TYPE = 'R'                                         |
  AND FILHO_TAB.TABLE_NAME = '{table}'                             |
  and FILHO_COL.owner = '{owner}'                                 |
  and PAI_COL.owner   = '{owner}'                                 |
  and PAI_TAB.owner   = '{owner}'                                 |
  and FILHO_TAB.owner = '{owner}'                                 |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Exibe Tabelas Pais e seus relacionamentos(Tabelas Filhas).                 |
     Mudar OWNER_TABELA e TABELA_FILHA. A OWNER por exemplo pode ser ZELMAR e  |
a TABELA_FILHA alterar para tabela que deseja visualizar os relacionamentos --*/|)";

// Triggers
const char* const triggers = R"(
SELECT * FROM  ALL_TRIGGERS                                                     |
WHERE OWNER = '{owner}' AND TABLE_NAME = '{table}' |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite procurar os gatilhos(triggers) de determinada tabela.      --*/    |
/*-- Mudar a opção OWNER_TABELA e NOME_TABELA conforme a necessidade --*/  |)";

// Usuários Logados, for Oracle and Outros
const char* const usuariosLogadosOracle = R"(
SELECT SID, OSUSER, SERIAL#, USERNAME ,PROGRAM,STATUS FROM V$SESSION            |
WHERE USERNAME IS NOT NULL AND USERNAME <> 'NDKILL'                           |
--AND STATUS = 'ACTIVE'                                                       |
ORDER BY USERNAME                                                               |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- VERIFICA USUÁRIOS LOGADOS NO SISTEMA DE BANCO.                             |
     Habilitar opção STATUS para visualizar apenas usuários com transação       |
     e alterar NDKILL conforme necessidade                                  --*/|)";

// Usuários Logados, for PostgreSQL
const char* const usuariosLogadosPostgres = R"(
SELECT * FROM PG_STAT_ACTIVITY                                                  |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/*-- VERIFICA USUÁRIOS LOGADOS NO SISTEMA DE BANCO.                         --*/|)";

// Função, for Oracle and Outros
const char* const funcaoOracle = R"(
select *                                                                        |
from all_procs                                                                  |
where owner = qualdono()                                                        |
  and name = capslock('{function}')                                      |
/*-- ************** Query pode ser utilizada apenas em Oracle ********** --*/   |
/*-- Permite visualizar Funções.       --*/                                     |
/*-- Mudar a opção NOME_FUNCAO conforme a necessidade   --*/               |)";

// Função, for PostgreSQL
const char* const funcaoPostgres = R"(
select *                                                                        |
from all_procs                                                                  |
where owner = qualdono()                                                        |
  and proc_name = capslock('{function}')                                 |
/*-- ********** Query pode ser utilizada apenas em PostGreSQL ********** --*/   |
/*-- Permite visualizar Funções.       --*/                                     |
/*-- Mudar a opção NOME_FUNCAO conforme a necessidade   --*/               |)";

// View
const char* const view = R"(
select owner, view_name, text                                                   |
from all_views                                                                  |
where owner = qualdono()                                                        |
  and view_name = capslock('{view}')                             |
/*-- *********Query pode ser utilizada em Oracle ou PostGreSQL ********* --*/   |
/*-- Permite visualizar views.       --*/                                       |
/*-- Mudar a opção NOME_VIEW conforme a necessidade   --*/              |)";

// Every literal in this file becomes its TemplateText through this one helper, so each record's
// oracleText and postgresText are built from the marked form in the same way.
TemplateText text(const char* marked) { return TemplateText::fromMarked(marked); }

// The answer key fills the {code} placeholder of both full-layout texts and of the fixed-domain
// query, which compare it with the table code column of the layout table; these three are the only
// callers.
TemplatePrompt code() {
    // QStringLiteral builds the strings at compile time, so no UTF-8 conversion runs here. The
    // braces fill the four leading fields in declaration order, answer key, caption, question and
    // default, and every later field, askedFor included, keeps its TemplatePrompt default, so this
    // prompt is asked under whatever scope that default gives.
    return {QStringLiteral("code"), QStringLiteral("Parâmetro Código da Tabela"),
            QStringLiteral("Informe Código da Tabela:"), QStringLiteral("PRO")};
}

// Serves the child-table record: the tabelasFilhas query compares this answer with TABLE_NAME
// inside the subquery that picks the table's constraints of type 'P' or 'U', and then lists the
// foreign keys that reference them.
TemplatePrompt parentTable() {
    // Starting from the shared table prompt keeps its answer key, caption and default; the
    // tabelasFilhas text fills {table} from that answer.
    TemplatePrompt p = Prompts::table(QStringLiteral("ZM_CLI"));
    // Only the question wording is replaced, so the user is told that the table asked for is the
    // parent side of the relation.
    p.prompt = QStringLiteral("Informe o nome da Tabela PAI:");
    return p;
}

// Serves the parent-table record: tabelasPais compares this answer with FILHO_TAB.TABLE_NAME, the
// table that owns a constraint of type 'R', and then walks to the constraint it references.
TemplatePrompt childTable() {
    TemplatePrompt p = Prompts::table(QStringLiteral("ZM_CLI"));
    // As in parentTable, only the question changes; both prompts share answer key and default, and
    // differ just in the side of the relation they name.
    p.prompt = QStringLiteral("Informe o nome da Tabela FILHA:");
    return p;
}

// Its answer fills the {view} placeholder of the view query, where the value is wrapped in a
// capslock(...) call inside the SQL before being compared with view_name.
TemplatePrompt viewName() {
    // Built field by field like code(), with QStringLiteral literals and the TemplatePrompt
    // defaults for every field after the fourth.
    return {QStringLiteral("view"), QStringLiteral("Parâmetro do Nome da View"),
            QStringLiteral("Informe o nome da View:"), QStringLiteral("TV_CLI")};
}

// Its answer fills the {function} placeholder of both function texts; the Oracle text compares it
// with name and the PostgreSQL text with proc_name, each after passing it through capslock(...).
TemplatePrompt functionName() {
    // Built field by field like code(), with QStringLiteral literals and the TemplatePrompt
    // defaults for every field after the fourth.
    return {QStringLiteral("function"), QStringLiteral("Parâmetro do Nome da Função"),
            QStringLiteral("Informe o nome da Função:"), QStringLiteral("QUALDONO")};
}

// Four records share this pair: simple layout, indexes, existing tables and triggers. Each of
// their texts holds both {table} and {owner}, and each call builds a new list, so no record shares
// a prompt object with another.
QList<TemplatePrompt> tableAndOwner() {
    // The table prompt comes first and the owner second, the same order as in the child-table and
    // parent-table records, which differ only in using their own table prompts.
    return {Prompts::table(QStringLiteral("ZM_CLI")), Prompts::owner(QStringLiteral("ZELMAR"))};
}

} // namespace

// Returns one TemplateRecord per read-only query, with designated initialisers that must follow
// the members' declaration order. Four records give no prompts (new tables, invalid objects,
// sequences, logged-in users), and none of their texts holds a placeholder; the first two take the
// owner from QUALDONO() or QualDono inside the SQL instead of from an answer. Only the new-tables
// and invalid-objects records narrow offeredFor, each to KindScope::OracleOutros.
QList<TemplateRecord> catalogQueryTemplates() {
    // The owner default shared by the constraints, child-table and parent-table records; the
    // foreign-key record passes its own owner default, and tableAndOwner builds its own.
    const QString zelmar = QStringLiteral("ZELMAR");
    // Four records give a postgresText: simple layout, full layout, logged-in users and function.
    // The two PostgreSQL layout texts repeat the Oracle query but turn one output column into a
    // "--" line comment. The match style depends on the text: the foreign-key query compares the
    // table answer with LIKE, so % or _ in it act as wildcards, and the existing-tables query
    // appends % to the answer, so an answer of CLI becomes like 'CLI%' and lists every table whose
    // name starts with CLI. The primary-keys record asks only for the table, because its owner
    // comes from QUALDONO().
    return {
        {.component = QStringLiteral("Simples3"),
         .prompts = tableAndOwner(),
         .oracleText = text(layoutSimplesOracle),
         .postgresText = text(layoutSimplesPostgres)},
        {.component = QStringLiteral("Completo1"),
         .prompts = {code()},
         .oracleText = text(layoutCompletoOracle),
         .postgresText = text(layoutCompletoPostgres)},
        {.component = QStringLiteral("Listandices1"),
         .prompts = tableAndOwner(),
         .oracleText = text(indices)},
        {.component = QStringLiteral("ListaDomniosFixoa1"),
         .prompts = {code()},
         .oracleText = text(dominiosFixos)},
        {.component = QStringLiteral("VerificaodeFK1"),
         .prompts = {Prompts::table(QStringLiteral("TP_CLI")),
                     Prompts::owner(QStringLiteral("ZELMAR62"))},
         .oracleText = text(akFkPk)},
        {.component = QStringLiteral("ConstraintName1"),
         .prompts = {Prompts::owner(zelmar)},
         .oracleText = text(constraints)},
        {.component = QStringLiteral("ChavesPrimrias1"),
         .prompts = {Prompts::table(QStringLiteral("ZM_CLI"))},
         .oracleText = text(chavesPrimarias)},
        {.component = QStringLiteral("NovasTabelas1"),
         .offeredFor = KindScope::OracleOutros,
         .oracleText = text(novasTabelas)},
        {.component = QStringLiteral("VerificaodeObjetosInvlidos1"),
         .offeredFor = KindScope::OracleOutros,
         .oracleText = text(objetosInvalidos)},
        {.component = QStringLiteral("VerificarSequncia1"), .oracleText = text(sequencias)},
        {.component = QStringLiteral("TabelasExistentes1"),
         .prompts = tableAndOwner(),
         .oracleText = text(tabelasExistentes)},
        {.component = QStringLiteral("TabelasFilhas1"),
         .prompts = {parentTable(), Prompts::owner(zelmar)},
         .oracleText = text(tabelasFilhas)},
        {.component = QStringLiteral("TabelasPais1"),
         .prompts = {childTable(), Prompts::owner(zelmar)},
         .oracleText = text(tabelasPais)},
        {.component = QStringLiteral("ProcurarTrigger1"),
         .prompts = tableAndOwner(),
         .oracleText = text(triggers)},
        {.component = QStringLiteral("UsuriosLogados1"),
         .oracleText = text(usuariosLogadosOracle),
         .postgresText = text(usuariosLogadosPostgres)},
        {.component = QStringLiteral("VisualizarFuno1"),
         .prompts = {functionName()},
         .oracleText = text(funcaoOracle),
         .postgresText = text(funcaoPostgres)},
        {.component = QStringLiteral("VisualizarView2"),
         .prompts = {viewName()},
         .oracleText = text(view)},
    };
}
