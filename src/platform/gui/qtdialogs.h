#pragma once

#include "platform/gui/dialogs.h"

class QMessageBox;

// The Dialogs seam on real Qt windows.
class QtDialogs : public Dialogs {
public:
    void showMessage(const QString& text) override;
    int messageDlg(const QString& text, MsgType type, int buttons) override;
    int messageBox(const QString& text, const QString& caption, MsgType icon, int buttons) override;
    void showError(const QString& text) override;
    QString inputBox(const QString& caption, const QString& prompt,
                     const QString& defaultValue) override;
    std::optional<FileChoice> openFile(const FileDialogOptions& options) override;
    std::optional<FileChoice> saveFile(const FileDialogOptions& options) override;
    int exec(QDialog& dialog) override;

    // The error display's look of a message: several lines in fixed pitch.
    static void showFixedPitch(QMessageBox& box);
};
