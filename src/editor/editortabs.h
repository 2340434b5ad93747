#pragma once

#include "editor/editorhost.h"

#include <QKeySequence>
#include <QList>
#include <QObject>

class CatalogueSource;
class EditorFont;
class KindSource;
class QAbstractButton;
class QTabWidget;
class SqlEditor;

// The SQL tabs of the main window: creating and closing them, the tab
// counter, the current editor that every text command acts on, and the save
// indicator's tick.
class EditorTabs : public QObject, public EditorHost {
    Q_OBJECT
public:
    // keyHandler is installed as event filter on every editor (the main
    // window's key handler); the save indicator's pictures go on btGrava.
    EditorTabs(QTabWidget* pages, QObject* keyHandler, QAbstractButton& btGrava,
               QObject* parent = nullptr);

    // The dialect of the connected server (else the login's kind), for the
    // editors' colours and completion (Generic without one).
    void setKindSource(const KindSource* kind) { m_kind = kind; }
    // The names the editors complete (keywords only without it).
    void setCatalogue(const CatalogueSource* catalogue) { m_catalogue = catalogue; }
    // The keys that open the completion popup in the editors made from now on.
    void setCompletionKeys(const QList<QKeySequence>& keys) { m_completionKeys = keys; }

    int counter() const { return m_counter; }
    void setCounter(int counter) { m_counter = counter; }

    void btNovoClick();          // new tab
    void btfecharClick();        // close the active tab
    void PagesChange();          // the user activated a tab
    void SelecionarTudo1Click(); // select all in the current editor
    void Timer3Timer();          // save indicator tick

    // Activates the next (or previous) tab, wrapping around, as the keyboard
    // tab switching does; the new current editor gets the focus.
    void activateNeighbour(bool forward);
    // Makes the active tab's editor the current one, with save state -1.
    void syncCurrent();

    static SqlEditor* editorOf(QWidget* tab);
    // The size every editor's text has (Ctrl++, Ctrl+-, Ctrl+wheel).
    EditorFont& font() const { return *m_font; }
    QTabWidget* pages() const { return m_pages; }

    // EditorHost
    SqlEditor* currentEditor() const override { return m_current; }
    QWidget* currentTab() const override;
    QString tabCaption(QWidget* tab) const override;
    void setTabCaption(QWidget* tab, const QString& caption) override;
    void newTab() override { btNovoClick(); }

private:
    QTabWidget* m_pages;
    QObject* m_keyHandler;
    QAbstractButton& m_btGrava;
    SqlEditor* m_current = nullptr;
    int m_counter = 0;
    const KindSource* m_kind = nullptr;
    const CatalogueSource* m_catalogue = nullptr;
    QList<QKeySequence> m_completionKeys = {QKeySequence(Qt::CTRL | Qt::Key_Space)};
    bool m_creating = false;
    EditorFont* m_font;
};
