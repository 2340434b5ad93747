#pragma once

#include "platform/gui/dialogs.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>
#include <variant>

// Answers dialogs in the order a test scripted them and records everything
// that was asked. A dialog with no scripted answer fails the test and is
// answered as if cancelled.
class ScriptedDialogs : public Dialogs {
public:
    struct Asked {
        QString kind;    // "message", "messageDlg", "messageBox", "error", "input", "open", "save",
                         // "exec"
        QString caption; // caption or title shown
        QString text;    // message, prompt or proposed file name
        int buttons = 0; // messageDlg buttons
        QString defaultValue;
        FileDialogOptions file;              // open and save only
        MsgType icon = MsgType::Information; // messageBox only
    };

    ScriptedDialogs();           // installs itself
    ~ScriptedDialogs() override; // restores the previous seam

    // Script the next answers.
    ScriptedDialogs& answer(int modalResult);   // messageDlg or messageBox
    ScriptedDialogs& type(const QString& text); // input box, confirmed with OK
    ScriptedDialogs& cancelInput();             // input box, cancelled
    // Open or save; check sets the dialog's check box, if it has one.
    ScriptedDialogs& choose(const QString& path, int filterIndex = 1,
                            std::optional<bool> check = {});
    ScriptedDialogs& cancelFile();                             // open or save, cancelled
    ScriptedDialogs& run(std::function<int(QDialog&)> script); // one of our own dialogs

    const QList<Asked>& asked() const { return m_asked; }
    QList<Asked> askedOf(const QString& kind) const;
    QStringList messages() const; // texts of plain messages and error displays, in order
    int pending() const { return int(m_script.size()); }
    void clear();

    void showMessage(const QString& text) override;
    int messageDlg(const QString& text, MsgType type, int buttons) override;
    int messageBox(const QString& text, const QString& caption, MsgType icon, int buttons) override;
    void showError(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultValue) override;
    std::optional<FileChoice> openFile(const FileDialogOptions& options) override;
    std::optional<FileChoice> saveFile(const FileDialogOptions& options) override;
    int exec(QDialog& dialog) override;

private:
    struct Input {
        bool ok;
        QString text;
    };
    struct File {
        bool ok;
        QString path;
        int filterIndex;
        std::optional<bool> check;
    };
    using Step = std::variant<int, Input, File, std::function<int(QDialog&)>>;
    template <class T> std::optional<T> next(const char* what);
    std::optional<FileChoice> file(const char* kind, const FileDialogOptions& options);

    QList<Step> m_script;
    QList<Asked> m_asked;
    Dialogs* m_previous;
};
