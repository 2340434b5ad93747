#pragma once

#include <QString>

// The folder the main window's file dialogs (open, save and export) start in.
// Empty until a file is chosen in one of them; an empty folder means the
// executable's folder. It lives for the process and is never stored.
class LastFolder {
public:
    // The folder a dialog opens in.
    QString initialDir() const;
    // The folder as set by the last choice; empty before any.
    QString folder() const { return m_folder; }
    // After a file was chosen: its folder becomes the start of every dialog.
    void followFile(const QString& chosenPath);

private:
    QString m_folder;
};
