#include "editor/startupload.h"

#include "widgets/sqleditor.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QThreadPool>
#include <QTimer>

#include <optional>

StartUpLoad::StartUpLoad(SqlEditor& editor, QWidget& statusBar, const QString& path,
                         std::function<void()> beforeReplace, std::function<void(End)> finished)
    : m_editor(&editor), m_path(path),
      m_input(*editor.window(), statusBar, BusyInput::Scope::Window,
              QStringLiteral("loadProgress")),
      m_beforeReplace(std::move(beforeReplace)), m_finished(std::move(finished)) {
    m_input.setEscapeHandler([this] { end(End::Stopped); });
    m_input.setCloseHandler([this] { end(End::Closing); });
}

StartUpLoad::~StartUpLoad() {
    if (m_editor && m_replaced)
        m_editor->document()->setUndoRedoEnabled(true);
}

int StartUpLoad::linesLoaded() const { return m_lines; }

void StartUpLoad::start() {
    m_running = true;
    std::optional<SqlFileFormat::EditorText> read;
    try {
        if (SqlFileFormat::fileSize(m_path) <= decodeHereBytes)
            read = SqlFileFormat::readEditorText(m_path);
    } catch (...) {
        end(End::Unreadable);
        return;
    }
    if (read) {
        readDone(std::move(*read));
        return;
    }
    m_input.hold();
    showProgress();
    // Reading and decoding a big file takes a while: the window goes on meanwhile.
    QPointer<StartUpLoad> self(this);
    QThreadPool::globalInstance()->start([self, path = m_path] {
        std::optional<SqlFileFormat::EditorText> read;
        try {
            read = SqlFileFormat::readEditorText(path);
        } catch (...) {
        }
        // Back on the window's thread; the load may have ended meanwhile.
        QMetaObject::invokeMethod(
            qApp,
            [self, read = std::move(read)]() mutable {
                if (!self || !self->m_running)
                    return;
                if (read)
                    self->readDone(std::move(*read));
                else
                    self->end(End::Unreadable);
            },
            Qt::QueuedConnection);
    });
}

void StartUpLoad::readDone(SqlFileFormat::EditorText read) {
    m_read = std::move(read);
    if (m_beforeReplace)
        m_beforeReplace();
    if (!m_editor) {
        end(End::Stopped);
        return;
    }
    // The slices are one text: no undo steps, and the whole replaces what
    // the editor had, as one open does.
    m_replaced = true;
    m_editor->document()->setUndoRedoEnabled(false);
    m_done = std::min(m_read.text.size(), sliceChars);
    m_editor->setPlainText(m_read.text.left(m_done));
    sliceDone();
}

void StartUpLoad::next() {
    if (!m_running)
        return;
    if (!m_editor) { // the tab went away
        end(End::Stopped);
        return;
    }
    const QString& text = m_read.text;
    // A slice ends at a line end when one is near, so that a line goes in whole.
    qsizetype count = std::min(text.size() - m_done, sliceChars);
    if (m_done + count < text.size()) {
        const qsizetype lineEnd = text.lastIndexOf(QLatin1Char('\n'), m_done + count - 1);
        if (lineEnd >= m_done + count / 2)
            count = lineEnd + 1 - m_done;
    }
    QTextCursor cursor(m_editor->document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(text.mid(m_done, count));
    m_done += count;
    sliceDone();
}

void StartUpLoad::sliceDone() {
    if (!m_running || !m_editor) // stopped while the slice went in
        return;
    const QString& text = m_read.text;
    m_editor->setModified(false);
    // The last block is a line only when the text so far does not end at a line end.
    const int blocks = m_editor->document()->blockCount();
    m_lines = m_done > 0 && text.at(m_done - 1) == QLatin1Char('\n') ? blocks - 1 : blocks;
    if (m_done >= text.size()) {
        end(End::Complete);
        return;
    }
    m_input.hold();
    showProgress();
    QTimer::singleShot(0, this, [this] { next(); });
}

void StartUpLoad::showProgress() {
    m_input.showProgress(QStringLiteral("Abrindo o arquivo %1: %2%. Esc interrompe.")
                             .arg(m_path)
                             .arg(int(m_done * 100 / std::max<qsizetype>(1, m_read.text.size()))));
}

void StartUpLoad::end(End how) {
    if (!m_running)
        return;
    m_running = false;
    m_input.clearProgress();
    m_input.release();
    if (m_editor && m_replaced) {
        m_editor->document()->setUndoRedoEnabled(true);
        m_editor->setModified(false);
    }
    m_replaced = false;
    m_read.text.clear();
    if (m_finished)
        m_finished(how);
}

namespace {

class FirstPaint : public QObject {
public:
    FirstPaint(QWidget& widget, std::function<void()> then)
        : QObject(&widget), m_then(std::move(then)) {
        widget.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // After this paint, so that the window shows before the work.
            QTimer::singleShot(0, parent(), m_then);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> m_then;
};

} // namespace

void afterFirstPaint(QWidget& widget, std::function<void()> then) {
    new FirstPaint(widget, std::move(then));
}
