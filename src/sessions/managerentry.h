#pragma once

class EditorHost;
class QWidget;

namespace SessionManager {

// The main window's entry to the session manager (button btcatap, Ctrl+T):
// brings the open session window forward, or else asks for a manager login
// in a new dialog owned by mainWindow. Any failure shows "Erro ao tentar
// exibir a tela de Login!!". editors: where the account hint goes.
void btcatapClick(QWidget* mainWindow, EditorHost& editors);

} // namespace SessionManager
