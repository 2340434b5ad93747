#include "results/executecommand.h"

#include "editor/editorhost.h"
#include "engine/database.h"
#include "engine/engineerror.h"
#include "engine/query.h"
#include "platform/errors.h"
#include "platform/trimming.h"
#include "results/executionsummary.h"
#include "results/resultpages.h"
#include "results/structureview.h"
#include "sql/casefolding.h"
#include "sql/databasekind.h"
#include "sql/executionlog.h"
#include "sql/scriptstatements.h"
#include "sql/sqllexer.h"
#include "sql/textpositions.h"
#include "widgets/sqleditor.h"

#include <QLabel>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTime>
#include <exception>

QString elapsedTimeText(qint64 milliseconds, const QLocale& locale) {
    QString format = locale.timeFormat(QLocale::LongFormat);
    // An elapsed time has no zone, and on a 12-hour clock it would read as "12:00:02 AM".
    format.remove(QRegularExpression(QStringLiteral("\\s*t+\\s*")));
    if (format.contains(QLatin1Char('a'), Qt::CaseInsensitive) ||
        !format.contains(QLatin1Char('s')))
        format = QStringLiteral("HH:mm:ss");
    return QTime(0, 0).addMSecs(std::max<qint64>(0, milliseconds)).toString(format.trimmed());
}

ExecuteCommand::ExecuteCommand(Database& database, Query& query, EditorHost& editors,
                               StructureView& structure, ExecutionHost& host,
                               const KindSource& kind)
    : m_db(database), m_query(query), m_editors(editors), m_structure(structure), m_host(host),
      m_kind(kind) {}

void ExecuteCommand::btExecClick() {
    const SqlEditor* editor = m_editors.currentEditor();
    run(editor ? Piece{editor->text(), 0} : Piece{});
}

void ExecuteCommand::ExecutaComandoClick() {
    const SqlEditor* editor = m_editors.currentEditor();
    run(editor ? statementAtCursor(*editor) : Piece{});
}

ExecuteCommand::Piece ExecuteCommand::statementAtCursor(const SqlEditor& editor) const {
    const QString text = editor.text();
    const auto offsetOf = [&text](int position) { return TextPositions::toCrlf(text, position); };
    const QTextCursor cursor = editor.textCursor();
    if (cursor.hasSelection()) {
        const qsizetype start = offsetOf(cursor.selectionStart());
        return {text.mid(start, offsetOf(cursor.selectionEnd()) - start), start};
    }
    const SqlLexer::Range range =
        SqlLexer::statementAt(text, offsetOf(cursor.position()), m_kind.sqlDialect());
    return {text.mid(range.start, range.length), range.start};
}

void ExecuteCommand::run(const Piece& piece) {
    if (!m_db.Connected())
        m_host.connectCommand(); // an abort ends the command; a cancelled login goes on
    if (!Trimming::isBlank(piece.text)) {
        const QString sql = Trimming::trimControl(piece.text);
        // A live record's edits are posted (or dropped when nothing changed)
        // before its result is replaced; a failed post stops the command.
        // A value the field refuses stays typed in its cell; the error was shown.
        if (!m_host.commitCellEdit())
            throw Abort();
        m_query.checkBrowseMode();
        if (m_pages)
            m_pages->clear();
        const QList<Piece> script = statementsOf(piece);
        m_query.setSQL(sql);
        m_host.timerLabel().setVisible(true);
        if (m_summary)
            m_summary->begin();
        const QDateTime start = m_now();
        Piece running = piece;
        try {
            if (script.size() > 1)
                runScript(script, running);
            else
                runOne(sql);
        } catch (const Abort&) {
            throw; // nothing ran
        } catch (const std::exception& e) {
            const QDateTime end = m_now();
            if (m_summary)
                m_summary->finish(start.msecsTo(end), true);
            report(sql, start, end, errorMessage(e));
            showErrorPlace(running, Trimming::trimControl(running.text), e);
            throw;
        }
        const QDateTime end = m_now(); // one reading, for the label and the history
        report(sql, start, end, QString());
        showElapsed(start, end);
        if (m_summary)
            m_summary->finish(start.msecsTo(end), false);
        const bool rows = !m_query.IsEmpty();
        m_host.setExportEnabled(rows);
        m_host.liveNoticeTick();
    }
    if (m_query.Active())
        m_structure.fill(m_query);
    m_host.showResultPage();
}

// The statements of a text of several, each with its place in the editor's
// text; one piece for a text of one statement.
QList<ExecuteCommand::Piece> ExecuteCommand::statementsOf(const Piece& piece) const {
    if (!m_pages)
        return {piece};
    QList<Piece> out;
    const auto ranges = ScriptStatements::split(piece.text, m_kind.sqlDialect());
    if (ranges.size() < 2)
        return {piece};
    for (const SqlLexer::Range& r : ranges)
        out.append(Piece{piece.text.mid(r.start, r.length), piece.offset + r.start});
    return out;
}

// One statement along its path: a SELECT opens a result, anything else runs
// inside the transaction.
void ExecuteCommand::runOne(const QString& sql) {
    if (CaseFolding::isSelect(sql))
        openResult(sql);
    else
        runStatement();
    if (!m_summary)
        return;
    if (m_query.Active())
        m_summary->addResult(m_query);
    else
        m_summary->addStatement(m_query.RowsAffected());
}

// Several statements, one after another, each along its own path; the first
// failure stops the rest. The last one is the main grid's, as a single
// statement is; a result before it goes to a page of its own.
void ExecuteCommand::runScript(const QList<Piece>& script, Piece& running) {
    for (qsizetype i = 0; i < script.size(); ++i) {
        running = script[i];
        const QString sql = script[i].text;
        m_query.setSQL(sql);
        if (i + 1 == script.size()) {
            runOne(sql);
            break;
        }
        if (CaseFolding::isSelect(sql)) {
            openPage(sql);
            continue;
        }
        try {
            m_host.pressTransaction();
            if (!m_db.InTransaction())
                throw Abort();
            if (m_query.returnsRows().value_or(false)) {
                openPage(sql);
                continue;
            }
            m_query.ExecSQL();
        } catch (...) {
            failed();
            throw;
        }
        if (m_summary)
            m_summary->addStatement(m_query.RowsAffected());
    }
}

void ExecuteCommand::openPage(const QString& sql) {
    try {
        Query& q = m_pages->open(sql);
        if (m_summary)
            m_summary->addResult(q);
    } catch (...) {
        failed();
        throw;
    }
}

void ExecuteCommand::report(const QString& sql, const QDateTime& start, const QDateTime& end,
                            const QString& error) {
    if (!m_log)
        return;
    ExecutedSql run;
    run.started = start;
    run.sql = sql;
    run.alias = m_db.AliasName();
    run.databaseKind = m_kind.databaseKind();
    run.userName = m_db.login().user; // never the password
    run.elapsedMs = start.msecsTo(end);
    run.error = error;
    if (error.isEmpty()) {
        // What is known without fetching more: a result counts what it has.
        if (m_query.Active()) {
            run.rows = m_query.fetchedCount();
            run.moreRows = m_query.canFetchMore();
        } else {
            run.rows = m_query.RowsAffected();
        }
    }
    m_log->executed(run);
}

// The server's position of a failure (PostgreSQL's character, Oracle's
// "line n, column m"), shown in the editor that holds the statement.
void ExecuteCommand::showErrorPlace(const Piece& piece, const QString& sql,
                                    const std::exception& e) {
    SqlEditor* editor = m_editors.currentEditor();
    if (!editor)
        return;
    qsizetype at = -1;
    if (const auto* engine = dynamic_cast<const EngineError*>(&e); engine && engine->position() > 0)
        at = engine->position() - 1;
    static const QRegularExpression oracle(QStringLiteral("line (\\d+), column (\\d+)"));
    const QRegularExpressionMatch m = oracle.match(errorMessage(e));
    if (at < 0 && m.hasMatch() && m_kind.sqlDialect() == SqlDialect::Oracle) {
        qsizetype lineStart = 0;
        for (int line = m.captured(1).toInt(); line > 1 && lineStart >= 0; --line) {
            const qsizetype nl = sql.indexOf(QLatin1Char('\n'), lineStart);
            lineStart = nl < 0 ? -1 : nl + 1;
        }
        if (lineStart >= 0)
            at = lineStart + m.captured(2).toInt() - 1;
    }
    if (at < 0 || at > sql.size())
        return;
    qsizetype lead = 0; // what the trimming took off the front
    while (lead < piece.text.size() && piece.text[lead].unicode() <= 32)
        ++lead;
    const qsizetype offset = piece.offset + lead + at; // in the CR LF text
    editor->markError(int(TextPositions::toEditor(editor->text(), offset)));
}

void ExecuteCommand::failed() { m_host.timerLabel().setVisible(false); }

void ExecuteCommand::runStatement() {
    try {
        m_host.pressTransaction();
        // The statement runs only inside its transaction: when starting one
        // failed (and was reported), it does not run at all.
        if (!m_db.InTransaction())
            throw Abort();
        if (returnsRows())
            openReadOnly();
        else
            m_query.ExecSQL();
    } catch (...) {
        failed();
        throw; // to the error display; the transaction stays open
    }
}

// One statement that the server says returns rows (WITH, VALUES, SHOW,
// EXPLAIN, RETURNING...). A text of several runs as before.
bool ExecuteCommand::returnsRows() {
    const QString sql = m_query.SQL();
    if (SqlLexer::statements(sql, m_kind.sqlDialect()).size() != 1)
        return false;
    return m_query.returnsRows().value_or(false);
}

// Its rows, read-only, inside the transaction; the live request stays as it
// was for the notice.
void ExecuteCommand::openReadOnly() {
    const bool live = m_query.RequestLive();
    m_query.setRequestLive(false);
    struct Restore {
        Query& query;
        bool live;
        ~Restore() { query.setRequestLive(live); }
    } restore{m_query, live};
    m_query.Open();
}

void ExecuteCommand::openResult(const QString& sql) {
    bool startedHere = false; // the live open started the transaction
    try {
        const bool live = m_host.liveRequested();
        m_query.setSQL(
            live ? CaseFolding::foldLiveQuery(sql, m_kind.databaseKind(), m_kind.sqlDialect())
                 : sql);
        m_query.setRequestLive(live);
        m_query.setBeforeLiveRead([this, &startedHere] {
            startedHere = !m_db.InTransaction();
            m_host.pressTransaction();
        });
        struct Reset {
            Query& query;
            ~Reset() { query.setBeforeLiveRead({}); }
        } reset{m_query};
        m_query.Open();
        if (live)
            m_host.pressTransaction();
        return;
    } catch (const LiveRefused&) {
        // Refused live: the statement did not fail; the read-only open below runs it.
        leaveLiveTransaction(startedHere);
    } catch (...) {
        // The statement itself failed (or was cancelled, or lost the
        // connection): it may have done its work on the server, so it never
        // runs a second time.
        leaveLiveTransaction(startedHere);
        failed();
        throw;
    }
    try {
        m_query.Close();
        m_query.setRequestLive(false);
        m_query.Open(); // with the text it now holds
    } catch (...) {
        failed();
        throw;
    }
}

// A transaction started for a live open that did not come about holds
// nothing yet: it goes, so no transaction is left behind, as when live opens
// read their rows before starting it.
void ExecuteCommand::leaveLiveTransaction(bool startedHere) {
    if (!startedHere || !m_db.Connected() || !m_db.InTransaction())
        return;
    try {
        m_host.rollbackTransaction();
    } catch (...) {
        // The connection failed; the statement's own error tells the user.
    }
}

void ExecuteCommand::showElapsed(const QDateTime& start, const QDateTime& end) {
    QLabel& label = m_host.timerLabel();
    label.setText(elapsedTimeText(start.msecsTo(end)));
    label.repaint();
}
