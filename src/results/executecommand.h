#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <functional>

class Database;
class EditorHost;
class QLabel;
class QTabWidget;
class QWidget;
class Query;
class StructureView;

// Elapsed time as the timer label shows it: the locale's long time format
// on a 24-hour clock (hours, minutes and seconds; no zone).
QString elapsedTimeText(qint64 milliseconds, const QLocale& locale = QLocale::system());

// The execute command: runs the current editor's text on the main
// connection, a SELECT as a result (live on request, with one read-only
// retry) and anything else as a statement inside a transaction.
class ExecuteCommand {
public:
    struct Controls {
        QLabel* lblTimer;
        QWidget* cmbTableType;
        QWidget* btExport;
        QTabWidget* Dados;
        QWidget* pgDados;
    };
    struct Hooks {
        std::function<void()> connect;          // the connect command (may abort)
        std::function<void()> pressTransaction; // transaction button down, then its handler
        std::function<bool()> liveRequested;    // the live-request toggle is down
        std::function<int()> databaseKind;
        std::function<void()> noticeTick; // the live-result notice's first timer
    };

    ExecuteCommand(Database& database, Query& query, EditorHost& editors, StructureView& structure,
                   Controls controls, Hooks hooks);

    void btExecClick();

    // The clock the elapsed time is measured with (tests step it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

private:
    void runStatement();
    void openResult(const QString& sql);
    void showElapsed(const QDateTime& start);
    void failed();

    Database& m_db;
    Query& m_query;
    EditorHost& m_editors;
    StructureView& m_structure;
    Controls m_controls;
    Hooks m_hooks;
    std::function<QDateTime()> m_now = [] { return QDateTime::currentDateTime(); };
};
