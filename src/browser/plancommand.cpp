/*
 * Finds the statement to explain in the current editor, asks the connected server for its plan in
 * that server's own form, and opens a PlanView on it. PlanoClick drives the flow: statementAt
 * picks the text, plan builds the server's EXPLAIN variant and hands its rows or JSON to
 * PlanReader, and when canAnalyze holds the view gets a callback into analyzed. PostgreSQL's
 * EXPLAIN goes through undone, with or without ANALYZE, and so does Oracle's EXPLAIN PLAN, which
 * writes rows into plan_table; undone rolls their effects back. Every query runs on m_db's own
 * connection.
 */
#include "browser/plancommand.h"

#include "browser/objectcatalogue.h"
#include "browser/planview.h"
#include "editor/editorhost.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "platform/errors.h"
#include "platform/gui/dialogs.h"
#include "platform/trimming.h"
#include "sql/databasekind.h"
#include "sql/sqllexer.h"
#include "widgets/sqleditor.h"

#include <QTextBlock>

// Only references are kept, so the database, editor host and kind source must outlive the command.
PlanCommand::PlanCommand(Database& database, EditorHost& editors, const KindSource& kind)
    : m_db(database), m_editors(editors), m_kind(kind) {}

// The statement under the cursor (or the selection), as Ctrl+Enter finds it.
QString PlanCommand::statementAt(const SqlEditor& editor, SqlDialect dialect) {
    const QTextCursor cursor = editor.textCursor();
    if (cursor.hasSelection())
        return cursor.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const QString text = editor.toPlainText();
    // Without a selection, the lexer finds the statement whose range covers the cursor position,
    // using the editor's dialect so that its separators and quoting are respected.
    const SqlLexer::Range range = SqlLexer::statementAt(text, cursor.position(), dialect);
    return text.mid(range.start, range.length);
}

// Every word token is checked, not just the first, so a keyword anywhere counts: WITH x AS (DELETE
// FROM t RETURNING *) SELECT * FROM x is flagged because of DELETE. The match ignores case because
// each word is upper-cased first.
bool PlanCommand::changesData(const QString& statement) {
    static const QStringList writers = {
        QStringLiteral("INSERT"), QStringLiteral("UPDATE"),   QStringLiteral("DELETE"),
        QStringLiteral("MERGE"),  QStringLiteral("TRUNCATE"), QStringLiteral("CREATE"),
        QStringLiteral("DROP"),   QStringLiteral("ALTER"),    QStringLiteral("REFRESH"),
        QStringLiteral("CALL"),   QStringLiteral("EXECUTE"),  QStringLiteral("COPY"),
        QStringLiteral("GRANT"),  QStringLiteral("REVOKE"),   QStringLiteral("LOCK"),
    };
    for (const SqlLexer::Token& t : SqlLexer::tokens(statement, SqlLexer::Dialect::PostgreSQL))
        if (t.kind == SqlLexer::TokenKind::Word &&
            writers.contains(statement.mid(t.start, t.length).toUpper()))
            return true;
    return false;
}

bool PlanCommand::canAnalyze() const {
    // ANALYZE is offered only on a live PostgreSQL connection, because only that branch of plan
    // adds ANALYZE.
    return m_db.Connected() && m_db.capabilities().server == SqlDialect::PostgreSQL;
}

// Runs work so that nothing it does stays: inside a savepoint of the user's
// transaction, or a transaction of its own, rolled back either way.
template <typename Work> auto PlanCommand::undone(Work work) {
    DriverConnection& c = m_db.connection();
    // With a user transaction already open, a savepoint keeps their uncommitted work and undoes
    // only what work did; otherwise a fresh read-committed transaction is started and rolled back
    // whole.
    const bool savepoint = c.inTransaction();
    const QString name = QStringLiteral("vantelo_plano");
    if (savepoint)
        c.execute(QStringLiteral("SAVEPOINT ") + name);
    else
        c.startTransaction(tiReadCommitted);
    const auto back = [&] {
        if (!savepoint)
            return c.rollback();
        c.execute(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name);
        // RELEASE is sent only where the capabilities allow it; the rollback alone has already
        // undone the changes, but it leaves the savepoint defined.
        if (m_db.capabilities().releasesSavepoints)
            c.execute(QStringLiteral("RELEASE SAVEPOINT ") + name);
    };
    try {
        // The result is held in a local and returned after the rollback, so work must not return
        // anything that needs the transaction to stay open.
        auto result = work(c);
        back();
        return result;
    } catch (...) {
        try {
            back();
        } catch (...) {
            // The first failure is the one to tell.
        }
        throw;
    }
}

QueryPlan PlanCommand::plan(const QString& statement, bool analyze) {
    const QString sql = Trimming::trimControl(statement);
    switch (m_db.capabilities().server) {
    case SqlDialect::PostgreSQL: {
        // For analyze true the text becomes EXPLAIN (ANALYZE, FORMAT JSON) followed by the
        // statement, and otherwise EXPLAIN (FORMAT JSON). PostgreSQL returns the whole plan as one
        // JSON cell, hence the first cell of the first row.
        const QString explain = QStringLiteral("EXPLAIN (%1FORMAT JSON) ")
                                    .arg(analyze ? QStringLiteral("ANALYZE, ") : QString()) +
                                sql;
        const QString json = undone([&](DriverConnection&) {
            return ObjectCatalogue::rows(m_db, explain).value(0).value(0);
        });
        return PlanReader::fromPostgresJson(json);
    }
    case SqlDialect::SQLite:
        // SQLite's EXPLAIN QUERY PLAN runs directly, without undone.
        return PlanReader::fromSqlite(
            ObjectCatalogue::rows(m_db, QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
    case SqlDialect::Oracle: {
        const auto rows = undone([&](DriverConnection& c) {
            const QString id = QStringLiteral("vantelo");
            // EXPLAIN PLAN stores its steps in plan_table under this statement id; undone removes
            // them again after they are read.
            c.execute(QStringLiteral("EXPLAIN PLAN SET STATEMENT_ID = '%1' FOR ").arg(id) + sql);
            // The columns come in the order fromPlanTable expects: id, parent id, operation with
            // options, object, cardinality and cost.
            QList<QStringList> table = ObjectCatalogue::rows(
                m_db, QStringLiteral("SELECT id, parent_id, operation || ' ' || options, "
                                     "object_name, cardinality, cost FROM plan_table WHERE "
                                     "statement_id = '%1' ORDER BY id")
                          .arg(id));
            QStringList lines;
            // DBMS_XPLAN.DISPLAY renders the same stored plan as text, one line per row, and it
            // must be read before the rollback removes the plan.
            for (const QStringList& r : ObjectCatalogue::rows(
                     m_db, QStringLiteral("SELECT plan_table_output FROM TABLE(DBMS_XPLAN.DISPLAY("
                                          "NULL, '%1', 'TYPICAL'))")
                               .arg(id)))
                lines << r.value(0);
            // work can return only one value, so the formatted text leaves undone as an extra last
            // row whose second cell holds the text.
            table.append({QStringLiteral("texto"), lines.join(QLatin1Char('\n'))});
            return table;
        });
        QList<QStringList> table = rows;
        // The extra row is taken off before parsing so that it is not read as a plan step; its
        // text becomes the summary shown under the tree.
        const QString text = table.takeLast().value(1);
        QueryPlan p = PlanReader::fromPlanTable(table);
        p.summary = text;
        return p;
    }
    case SqlDialect::Generic: break;
    }
    // Generic servers end here with an AppError.
    throw AppError(QStringLiteral("O plano de execução não está disponível para este banco"));
}

std::optional<QueryPlan> PlanCommand::analyzed(const QString& statement) {
    // Confirmation is asked only for statements that changesData flags. Declining returns nullopt,
    // and the view then keeps its current plan.
    if (changesData(statement) &&
        dialogs().messageDlg(
            QStringLiteral("O comando pode alterar dados. Para medir o plano ele será executado "
                           "e desfeito em seguida (rollback). Continuar?"),
            MsgType::Confirmation, mbYes | mbNo) != mrYes)
        return std::nullopt;
    return plan(statement, true);
}

void PlanCommand::PlanoClick() {
    const SqlEditor* editor = m_editors.currentEditor();
    const QString statement = editor ? statementAt(*editor, m_kind.sqlDialect()) : QString();
    // No editor, or a blank statement, ends quietly with Abort.
    if (Trimming::isBlank(statement))
        throw Abort();
    if (!m_db.Connected())
        throw AppError(QStringLiteral("Conecte-se ao banco de dados para ver o plano"));
    QueryPlan first;
    // Only an EngineError from the server is shown as a message and turned into Abort; other
    // exceptions, such as the AppError for unsupported servers, propagate unchanged.
    try {
        first = plan(statement, false);
    } catch (const EngineError& e) {
        dialogs().showMessage(QStringLiteral("Não foi possível obter o plano. Erro: ") +
                              e.message());
        throw Abort();
    }
    PlanView view(first, statement);
    if (canAnalyze())
        view.setAnalyze([this, statement] { return analyzed(statement); });
    dialogs().exec(view);
}
