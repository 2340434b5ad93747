#pragma once

#include <QDateTime>
#include <QList>
#include <QLocale>
#include <QString>
#include <functional>

class Database;
class EditorHost;
class ExecutionLog;
class KindSource;
class QLabel;
class SqlEditor;
class Query;
class ExecutionSummary;
class ResultPages;
class StructureView;

// What the execute command needs of the main window.
class ExecutionHost {
public:
    virtual ~ExecutionHost() = default;
    virtual void connectCommand() = 0;               // the connect command (may abort)
    virtual void pressTransaction() = 0;             // transaction button down, then its handler
    virtual void rollbackTransaction() = 0;          // the rollback command
    virtual bool liveRequested() const = 0;          // the live-request toggle is down
    virtual void liveNoticeTick() = 0;               // the live-result notice's first timer
    virtual QLabel& timerLabel() = 0;                // lblTimer
    virtual void setExportEnabled(bool enabled) = 0; // cmbTableType and btExport
    virtual void showResultPage() = 0;               // the grid's page of Dados
    virtual bool commitCellEdit() = 0; // what is typed in the grid's open cell; false: refused
};

// Elapsed time as the timer label shows it: the locale's long time format
// on a 24-hour clock (hours, minutes and seconds; no zone).
QString elapsedTimeText(qint64 milliseconds, const QLocale& locale = QLocale::system());

// The execute command: runs the current editor's text on the main
// connection, a SELECT as a result (live on request, read-only when it
// cannot be live) and anything else as a statement inside a transaction; a
// text of several statements runs them one after another.
class ExecuteCommand {
public:
    ExecuteCommand(Database& database, Query& query, EditorHost& editors, StructureView& structure,
                   ExecutionHost& host, const KindSource& kind);

    void btExecClick();
    // The same steps for the selection, or without one for the statement
    // under the cursor (between the semicolons around it).
    void ExecutaComandoClick();

    // The clock the elapsed time is measured with (tests step it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }
    // Told about every text that runs (the SQL history); may be null.
    void setLog(ExecutionLog* log) { m_log = log; }
    // Where what the execution did is said, and where the results before
    // the last of several statements go; either may be null.
    void setSummary(ExecutionSummary* summary) { m_summary = summary; }
    void setPages(ResultPages* pages) { m_pages = pages; }

private:
    // A stretch of the editor's text (CR LF lines) and where it starts.
    struct Piece {
        QString text;
        qsizetype offset = 0;
    };
    Piece statementAtCursor(const SqlEditor& editor) const;
    void run(const Piece& piece);
    QList<Piece> statementsOf(const Piece& piece) const;
    void runOne(const QString& sql);
    void runScript(const QList<Piece>& script, Piece& running);
    void openPage(const QString& sql);
    void showErrorPlace(const Piece& piece, const QString& sql, const std::exception& e);
    void runStatement();
    bool returnsRows();
    void openReadOnly();
    void openResult(const QString& sql);
    void leaveLiveTransaction(bool startedHere);
    void showElapsed(const QDateTime& start, const QDateTime& end);
    void failed();
    void report(const QString& sql, const QDateTime& start, const QDateTime& end,
                const QString& error);

    Database& m_db;
    Query& m_query;
    EditorHost& m_editors;
    StructureView& m_structure;
    ExecutionHost& m_host;
    const KindSource& m_kind;
    ExecutionLog* m_log = nullptr;
    ExecutionSummary* m_summary = nullptr;
    ResultPages* m_pages = nullptr;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};
