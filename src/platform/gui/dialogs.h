#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class QDialog;

// Kinds of message dialog, each with the runtime's Portuguese caption.
enum class MsgType { Warning, Error, Information, Confirmation };

// Buttons of a message dialog (combinable) and the results they give.
enum MsgButton { mbYes = 0x1, mbNo = 0x2, mbOK = 0x4, mbCancel = 0x8 };
enum ModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrYes = 6, mrNo = 7 };

QString msgTypeCaption(MsgType type);

// What an open or save dialog is shown with.
struct FileDialogOptions {
    QString title;
    QList<QPair<QString, QString>> filters; // (name, pattern), e.g. ("Arquivos SQL", "*.sql")
    int filterIndex = 1;                    // 1-based, as the user sees the list
    QString defaultExt;                     // without dot; appended to a name typed without one
    QString fileName;                       // proposed name
    QString initialDir;
    bool mustExist = true; // open dialogs: only an existing file may be chosen
    QString checkBox;      // a check box under the file list, when not empty
    bool checked = false;  // its state as the dialog opens
};

struct FileChoice {
    QString path;         // absolute path of the chosen file
    int filterIndex;      // 1-based index of the filter in use when it was chosen
    bool checked = false; // the check box's state, when there was one
};

// Every modal interaction with the user goes through this seam, so tests can
// answer for the user and check what was asked.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    // Plain message box: the application's title as caption, no icon, OK.
    virtual void showMessage(const QString& text) = 0;
    // Message dialog with a typed caption and icon; returns a ModalResult.
    virtual int messageDlg(const QString& text, MsgType type, int buttons) = 0;
    // The system's message box with a caption of the caller's; the type
    // chooses only the icon. Returns a ModalResult.
    virtual int messageBox(const QString& text, const QString& caption, MsgType icon,
                           int buttons) = 0;
    // The application's error display; text is shown as given.
    virtual void showError(const QString& text) = 0;
    // The input box: the typed text (at most 255 characters) after OK,
    // the empty text otherwise.
    virtual QString inputBox(const QString& caption, const QString& prompt,
                             const QString& defaultValue) = 0;
    virtual std::optional<FileChoice> openFile(const FileDialogOptions& options) = 0;
    virtual std::optional<FileChoice> saveFile(const FileDialogOptions& options) = 0;
    // Runs one of our own modal dialogs; returns its result code.
    virtual int exec(QDialog& dialog) = 0;
};

// The process-wide seam. Until something is installed, the Qt implementation.
Dialogs& dialogs();
// Installs a replacement (not owned) and returns the previous one; nullptr
// restores the Qt implementation.
Dialogs* setDialogs(Dialogs* replacement);
