#pragma once

#include <QDialog>

class HistoryStore;
class QLineEdit;
class QTreeWidget;

// The history window: entries newest first with time, alias, outcome and
// first line, a filter on the text that applies as one types, Enter or a
// double click to take an entry, Delete to remove one.
class HistoryWindow : public QDialog {
    Q_OBJECT
public:
    explicit HistoryWindow(HistoryStore& store, QWidget* parent = nullptr);

    // The entry taken, 0 when none.
    qint64 chosenId() const { return m_chosen; }
    QLineEdit* edtFiltro = nullptr;
    QTreeWidget* lvHistorico = nullptr;

    void reload();

    // Remembers the size and the columns however the window closes.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void recall();
    void take();
    void removeCurrent();

    HistoryStore& m_store;
    qint64 m_chosen = 0;
};
