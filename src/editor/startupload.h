#pragma once

#include "editor/sqlfileformat.h"
#include "platform/gui/busyinput.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SqlEditor;
class QWidget;

// A file put into one editor while the window goes on: the file is read and
// decoded on a worker thread, then its text goes in a slice at a time, each
// slice in a turn of the event loop of its own, so that the window shows,
// repaints and answers Esc while a big file loads. Until the load ends, the
// window's input is held (see BusyInput): nothing runs on a partial text.
// Esc, or closing the window, stops it: the editor keeps what came so far,
// unmodified, and the caller hears that the load did not end.
class StartUpLoad : public QObject {
    Q_OBJECT
public:
    enum class End { Complete, Stopped, Closing, Unreadable };

    // The text goes into editor; the progress shows over statusBar.
    // beforeReplace is called just before the editor's text is first
    // replaced; finished once, when the load ends.
    StartUpLoad(SqlEditor& editor, QWidget& statusBar, const QString& path,
                std::function<void()> beforeReplace, std::function<void(End)> finished);
    ~StartUpLoad() override;

    // Reads the file; a small one goes in at once, before this returns.
    void start();
    bool running() const { return m_running; }
    // What was read (its text goes as it is put in).
    const SqlFileFormat::EditorText& read() const { return m_read; }
    // The lines that are in the editor so far.
    int linesLoaded() const;

    // Characters put in by one slice.
    static constexpr qsizetype sliceChars = 256 * 1024;
    // A file up to this size is read and decoded at once, on the window's thread.
    static constexpr qsizetype decodeHereBytes = 1024 * 1024;

private:
    void readDone(SqlFileFormat::EditorText read);
    void next();
    void sliceDone();
    void end(End how);
    void showProgress();

    QPointer<SqlEditor> m_editor;
    QString m_path;
    SqlFileFormat::EditorText m_read;
    qsizetype m_done = 0;
    int m_lines = 0;
    bool m_running = false;
    bool m_replaced = false;
    BusyInput m_input;
    std::function<void()> m_beforeReplace;
    std::function<void(End)> m_finished;
};

// Calls then in the turn of the event loop after widget first paints (once
// its window is on the screen). Nothing is called if widget goes first.
void afterFirstPaint(QWidget& widget, std::function<void()> then);
