/*
 * Implements the Dialogs seam for tests. Each dialog call is first recorded in m_asked and then
 * takes the front step of the first-in, first-out script that answer, type, choose and the other
 * builders fill. next checks the step's kind against the call. On an empty script or a mismatch it
 * records a test failure, and the call returns its cancel-like default. Construction installs the
 * object as the current Dialogs, and destruction puts the previous one back.
 */
#include "support/scripteddialogs.h"

#include <QDialog>
#include <gtest/gtest.h>

namespace {
ScriptedDialogs::Asked ask(const QString& kind, const QString& caption, const QString& text,
                           int buttons = 0, const QString& defaultValue = QString()) {
    ScriptedDialogs::Asked a;
    a.kind = kind;
    a.caption = caption;
    a.text = text;
    a.buttons = buttons;
    a.defaultValue = defaultValue;
    return a;
}
} // namespace

ScriptedDialogs::ScriptedDialogs() : m_previous(setDialogs(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
    setDialogs(m_previous);
    // Answers scripted but never consumed mean the test expected dialogs that did not come.
    EXPECT_TRUE(m_script.isEmpty()) << m_script.size() << " scripted answer(s) never asked for";
}

ScriptedDialogs& ScriptedDialogs::answer(int modalResult) {
    m_script.append(Step(modalResult));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::type(const QString& text) {
    m_script.append(Step(Input{true, text}));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::cancelInput() {
    m_script.append(Step(Input{false, {}}));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::choose(const QString& path, int filterIndex,
                                         std::optional<bool> check) {
    m_script.append(Step(File{true, path, filterIndex, check}));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::cancelFile() {
    m_script.append(Step(File{false, {}, 0, {}}));
    return *this;
}
ScriptedDialogs& ScriptedDialogs::run(std::function<int(QDialog&)> script) {
    m_script.append(Step(std::move(script)));
    return *this;
}

QList<ScriptedDialogs::Asked> ScriptedDialogs::askedOf(const QString& kind) const {
    QList<Asked> out;
    for (const Asked& a : m_asked)
        if (a.kind == kind)
            out.append(a);
    return out;
}

QStringList ScriptedDialogs::messages() const {
    QStringList out;
    for (const Asked& a : m_asked)
        if (a.kind == QLatin1String("message") || a.kind == QLatin1String("error"))
            out.append(a.text);
    return out;
}

// Drops both the pending steps and the record, so the destructor's check finds no leftovers.
void ScriptedDialogs::clear() {
    m_script.clear();
    m_asked.clear();
}

// The step is taken off before its kind is checked, so a mismatch consumes it and the next dialog
// meets the following step. m_asked.back() names the dialog in the message, which relies on every
// caller appending to m_asked first.
template <class T> std::optional<T> ScriptedDialogs::next(const char* what) {
    if (m_script.isEmpty()) {
        ADD_FAILURE() << "unscripted " << what << " dialog: " << m_asked.back().text.toStdString();
        return std::nullopt;
    }
    Step step = m_script.takeFirst();
    if (!std::holds_alternative<T>(step)) {
        ADD_FAILURE() << "the script expected another kind of dialog than " << what << ": "
                      << m_asked.back().text.toStdString();
        return std::nullopt;
    }
    return std::get<T>(step);
}

void ScriptedDialogs::showMessage(const QString& text) {
    m_asked.append(ask(QStringLiteral("message"), QString(), text));
}

int ScriptedDialogs::messageDlg(const QString& text, MsgType type, int buttons) {
    m_asked.append(ask(QStringLiteral("messageDlg"), msgTypeCaption(type), text, buttons));
    // Without a usable step the result is mrCancel when the buttons include mbCancel and mrNo
    // otherwise, so Yes and No alone give mrNo.
    return next<int>("message").value_or(buttons & mbCancel ? mrCancel : mrNo);
}

int ScriptedDialogs::messageBox(const QString& text, const QString& caption, MsgType icon,
                                int buttons) {
    Asked a = ask(QStringLiteral("messageBox"), caption, text, buttons);
    a.icon = icon;
    m_asked.append(a);
    return next<int>("message").value_or(buttons & mbCancel ? mrCancel : mrNo);
}

void ScriptedDialogs::showError(const QString& text) {
    m_asked.append(ask(QStringLiteral("error"), QString(), text));
}

QString ScriptedDialogs::inputBox(const QString& caption, const QString& prompt,
                                  const QString& defaultValue) {
    m_asked.append(ask(QStringLiteral("input"), caption, prompt, 0, defaultValue));
    const auto input = next<Input>("input");
    // Cancelled, unscripted or mismatched input gives a null string. Confirmed text is cut to 255
    // characters.
    return input && input->ok ? input->text.left(255) : QString();
}

std::optional<FileChoice> ScriptedDialogs::file(const char* kind,
                                                const FileDialogOptions& options) {
    Asked a = ask(QString::fromLatin1(kind), options.title, options.fileName);
    a.file = options;
    m_asked.append(a);
    // kind is open or save, and it serves both as Asked.kind and in failure messages.
    const auto f = next<File>(kind);
    if (!f || !f->ok)
        return std::nullopt;
    // A check box the script leaves alone keeps what the dialog showed.
    return FileChoice{f->path, f->filterIndex, f->check.value_or(options.checked)};
}

std::optional<FileChoice> ScriptedDialogs::openFile(const FileDialogOptions& options) {
    return file("open", options);
}

std::optional<FileChoice> ScriptedDialogs::saveFile(const FileDialogOptions& options) {
    return file("save", options);
}

int ScriptedDialogs::exec(QDialog& dialog) {
    m_asked.append(ask(QStringLiteral("exec"), dialog.windowTitle(), dialog.objectName()));
    const auto script = next<std::function<int(QDialog&)>>("exec");
    // Without a matching script step the dialog is never run here and counts as rejected.
    return script ? (*script)(dialog) : int(QDialog::Rejected);
}
