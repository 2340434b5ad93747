#pragma once

#include <QWidget>

class EditorHost;
class QAction;
class QModelIndex;
class QPushButton;
class QTableView;
class SessionListModel;
class TDMGerenciador;

// The session window: lists the server's user sessions coloured by status,
// refreshes the list and terminates the selected session. Not modal; it
// shows itself when created and is destroyed when it closes, which ends the
// manager session.
class TfrmGerenciador : public QWidget {
    Q_OBJECT
public:
    // editors: the main window's editors, where the account hint goes.
    TfrmGerenciador(TDMGerenciador& data, EditorHost& editors, QWidget* parent = nullptr);
    ~TfrmGerenciador() override;

    // Handlers.
    void FormShow();
    void btatualizarClick();
    void btGerenciadorClick();
    void gridCalcCellColors(int row, QFont& font, QColor& colour) const;
    void FormClose();

    // The system message box with a caption (text cut to 4096 characters);
    // the window asks only Yes/No questions. Returns 6 for Yes.
    int Mensagem(const QString& text, const QString& caption);

    // The statements that create NDKILL: eight lines of 80 characters joined
    // by CR LF, the password from the settings.
    static QString accountHint();

    QWidget* Panel1;
    QPushButton* btatualizar;
    QPushButton* btGerenciador;
    QTableView* grid;
    QAction* Atualizar;
    QAction* Gerenciador;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void sizeColumns();
    void showCurrentRow();
    void gridCurrentChanged(const QModelIndex& current);
    void checkNdkill();

    TDMGerenciador& m_data;
    EditorHost& m_editors;
    SessionListModel* m_model;
    bool m_shown = false;
    bool m_syncing = false;
    int m_column = 0; // the grid's current column, kept across refreshes
    bool m_refocusGrid = false;
};
