/*
 * Creates and closes the SQL tab sheets, each holding one editor as a direct child, and tracks the
 * current editor used by the text commands and the save indicator. The tab widget's currentChanged
 * calls PagesChange, which resyncs the current editor unless m_creating marks the change as the
 * code's own. Each new editor gets the key filter, a highlighter, a completer and the shared font,
 * and its Tag holds the save state that Timer3Timer advances.
 */
#include "editor/editortabs.h"

#include "editor/editorfont.h"
#include "editor/saveindicator.h"
#include "editor/sqlcompleter.h"
#include "editor/sqlhighlighter.h"
#include "platform/errors.h"
#include "sql/databasekind.h"
#include "widgets/imagelist.h"
#include "widgets/sqleditor.h"

#include <QTabWidget>
#include <QVBoxLayout>

EditorTabs::EditorTabs(QTabWidget* pages, QObject* keyHandler, QAbstractButton& btGrava,
                       QObject* parent)
    : QObject(parent), m_pages(pages), m_keyHandler(keyHandler), m_btGrava(btGrava),
      m_font(new EditorFont(this)) {
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { PagesChange(); });
}

SqlEditor* EditorTabs::editorOf(QWidget* tab) {
    return tab ? tab->findChild<SqlEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void EditorTabs::btNovoClick() {
    auto* sheet = new QWidget;
    ++m_counter;
    const QString name = QStringLiteral("SQL_%1").arg(m_counter);
    sheet->setObjectName(name);
    // addTab and setCurrentIndex activate the sheet before its editor exists, so PagesChange must
    // not sync here; m_current is set by hand below.
    m_creating = true;
    m_pages->addTab(sheet, name);
    m_pages->setCurrentIndex(m_pages->count() - 1);
    m_creating = false;

    auto* editor = new SqlEditor(sheet);
    auto* layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    editor->installEventFilter(m_keyHandler);
    const auto dialect = [this] { return m_kind ? m_kind->sqlDialect() : SqlDialect::Generic; };
    new SqlHighlighter(*editor, dialect);
    (new SqlCompleter(*editor, m_catalogue, dialect))->setKeys(m_completionKeys);
    m_font->attach(*editor);
    editor->show(); // now, not on the next loop pass, so it can take the focus

    m_current = editor;
    editor->setFocus();
    // With -1 the next tick shows the blank glyph and sets the state to 0 whatever the text; text
    // that is not blank then shows the text glyph one tick later.
    editor->Tag = -1;
}

void EditorTabs::btfecharClick() {
    // The last tab is never closed; the command ends with a silent abort.
    if (m_pages->count() == 1)
        throw Abort();
    const int active = m_pages->currentIndex();
    // The successor is the tab to the right, or the one to the left when the last tab is active;
    // e.g. with 3 tabs, closing index 2 activates index 1.
    const int successor = active == m_pages->count() - 1 ? active - 1 : active + 1;
    QWidget* next = m_pages->widget(successor);
    QWidget* doomed = m_pages->widget(active);
    m_creating = true; // the removal's own activation is not the user's
    m_pages->setCurrentWidget(next);
    m_pages->removeTab(m_pages->indexOf(doomed));
    m_creating = false;
    // m_current is cleared before the delete so it cannot point at the destroyed editor;
    // syncCurrent then takes the new active tab's editor.
    if (m_current && m_current->parentWidget() == doomed)
        m_current = nullptr;
    delete doomed;
    syncCurrent();
    if (m_current)
        m_current->setFocus();
}

void EditorTabs::PagesChange() {
    if (!m_creating)
        syncCurrent();
}

void EditorTabs::syncCurrent() {
    if (SqlEditor* editor = editorOf(m_pages->currentWidget())) {
        m_current = editor;
        editor->Tag = -1;
    }
}

void EditorTabs::SelecionarTudo1Click() {
    if (m_current)
        m_current->selectAll();
}

void EditorTabs::Timer3Timer() {
    if (!m_current)
        return;
    const auto t = SaveIndicator::tick(m_current->Tag, SaveIndicator::editorIsBlank(*m_current));
    m_current->Tag = t.state;
    if (t.glyph >= 0)
        showGlyph(m_btGrava, t.glyph);
}

void EditorTabs::activateNeighbour(bool forward) {
    const int n = m_pages->count();
    if (n == 0)
        return;
    if (m_current)
        m_current->setFocus();
    const int i = m_pages->currentIndex();
    // Wraps around: with 3 tabs, going back from 0 gives 2 and going forward from 2 gives 0. With
    // a single tab, target equals i.
    const int target = forward ? (i + 1) % n : (i - 1 + n) % n;
    if (target != i)
        m_pages->setCurrentIndex(target); // PagesChange makes it current
    if (m_current)
        m_current->setFocus();
}

QWidget* EditorTabs::currentTab() const { return m_current ? m_current->parentWidget() : nullptr; }

QString EditorTabs::tabCaption(QWidget* tab) const {
    return m_pages->tabText(m_pages->indexOf(tab));
}

void EditorTabs::setTabCaption(QWidget* tab, const QString& caption) {
    m_pages->setTabText(m_pages->indexOf(tab), caption);
}
