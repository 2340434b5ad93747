/*
 * Connects the editor tabs to the history store. Executed statements become entries, and unsaved
 * tab text becomes an entry when a tab is closed or replaced by an opened file. Every two seconds
 * keepDrafts stores the text of modified tabs as drafts. finish, which runs once and is called by
 * the destructor, records every unsaved tab and ends the run. offerRecovery turns drafts left by
 * dead runs into entries and can reopen them, and showWindow places a chosen entry's text in an
 * editor.
 */
#include "history/sqlhistory.h"

#include "editor/editorhost.h"
#include "history/historywindow.h"
#include "platform/gui/dialogs.h"
#include "platform/settings.h"
#include "platform/trimming.h"
#include "widgets/sqleditor.h"

#include <QDir>
#include <QTabWidget>
#include <QTextDocument>

namespace {

// A tab counts only when an SqlEditor is its direct child; a null tab gives null.
SqlEditor* editorOf(QWidget* tab) {
    return tab ? tab->findChild<SqlEditor*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// History is on unless the trimmed setting begins with N in either case; an empty value counts as
// on.
bool SqlHistory::enabled() {
    const QString value = Settings::historyActive.read();
    return !value.trimmed().startsWith(QLatin1Char('N'), Qt::CaseInsensitive);
}

// A blank setting falls back to the store's default path.
QString SqlHistory::configuredPath() {
    const QString path = Settings::historyFile.read().trimmed();
    return path.isEmpty() ? HistoryStore::defaultPath() : path;
}

SqlHistory::SqlHistory(QTabWidget& pages, EditorHost& editors, const QString& path,
                       HistoryLimits limits, QObject* parent)
    : QObject(parent), m_pages(pages), m_editors(editors),
      m_store(std::make_unique<HistoryStore>(path, limits)) {
    // Reported from the event loop, once; the program goes on without history.
    m_store->onFailure([this](const QString& message) {
        // The timer's context is this object, so the message is not shown after it has been
        // destroyed.
        QTimer::singleShot(0, this, [message] {
            dialogs().showMessage(
                QStringLiteral("Não foi possível usar o histórico de SQL. Erro: ") + message);
        });
    });
    m_drafts.setInterval(2000);
    connect(&m_drafts, &QTimer::timeout, this, &SqlHistory::keepDrafts);
    // The draft timer runs only when the store opened; keepDrafts stops it if the store fails
    // later.
    if (m_store->isWorking())
        m_drafts.start();
}

SqlHistory::~SqlHistory() { finish(); }

void SqlHistory::executed(const ExecutedSql& run) {
    HistoryEntry e;
    e.when = run.started;
    e.origin = HistoryEntry::Executed;
    e.alias = run.alias;
    e.databaseKind = run.databaseKind;
    e.userName = run.userName;
    e.elapsedMs = run.elapsedMs;
    e.rows = run.rows;
    e.moreRows = run.moreRows;
    e.error = run.error;
    e.text = run.sql;
    m_store->add(std::move(e));
}

// Text is captured only from a modified editor, and unsaved is set only when that text is not
// blank; a tab without an editor gives an empty Closing.
SqlHistory::Closing SqlHistory::closing(QWidget* tab) const {
    Closing c;
    const SqlEditor* editor = editorOf(tab);
    if (!editor)
        return c;
    c.tab = tab->objectName();
    c.caption = m_editors.tabCaption(tab);
    if (editor->isModified()) {
        c.text = editor->text();
        c.unsaved = !Trimming::isBlank(c.text);
    }
    return c;
}

void SqlHistory::keepUnsaved(const Closing& tab, HistoryEntry::Origin origin) {
    if (!tab.unsaved)
        return;
    HistoryEntry e;
    e.when = QDateTime::currentDateTime();
    e.origin = origin;
    e.caption = tab.caption;
    e.text = tab.text;
    m_store->add(std::move(e));
}

void SqlHistory::closed(const Closing& tab) {
    keepUnsaved(tab, HistoryEntry::ClosedUnsaved);
    // Forgets the tab's tracking and queues the delete of its draft.
    m_tracks.remove(tab.tab);
    m_store->dropDraft(tab.tab);
}

// The tab stays open; only its unsaved text is recorded before the file replaces it.
void SqlHistory::replacedByOpen(QWidget* tab) {
    keepUnsaved(closing(tab), HistoryEntry::ReplacedByOpen);
}

void SqlHistory::finish() {
    if (m_finished)
        return;
    m_finished = true;
    // Stopping the timer first keeps drafts from being saved while the tabs are recorded; endRun
    // then deletes this run's drafts.
    m_drafts.stop();
    for (int i = 0; i < m_pages.count(); ++i) {
        const Closing c = closing(m_pages.widget(i));
        if (c.unsaved)
            closed(c);
    }
    m_store->endRun();
}

// Each tab's Track holds the last revision seen, whether a change is waiting and whether a draft
// is stored. Text is saved only on the tick after the revision stops changing: revision 5, then 7,
// marks it waiting, and a tick still at 7 saves it.
void SqlHistory::keepDrafts() {
    if (!m_store->isWorking()) {
        m_drafts.stop();
        return;
    }
    QSet<QString> present;
    for (int i = 0; i < m_pages.count(); ++i) {
        QWidget* tab = m_pages.widget(i);
        const SqlEditor* editor = editorOf(tab);
        if (!editor)
            continue;
        const QString name = tab->objectName();
        present.insert(name);
        Track& t = m_tracks[name];
        const int revision = editor->document()->revision();
        // An unmodified tab, such as one just saved, loses its draft and starts clean at its
        // current revision.
        if (!editor->isModified()) {
            if (t.kept)
                m_store->dropDraft(name);
            t = Track{revision, false, false};
            continue;
        }
        if (revision != t.revision) {
            // Still typing: the text is kept once it has stood still a while.
            t.revision = revision;
            t.waiting = true;
            continue;
        }
        // Already handled at this revision.
        if (!t.waiting)
            continue;
        t.waiting = false;
        const QString text = editor->text();
        if (Trimming::isBlank(text)) {
            if (t.kept)
                m_store->dropDraft(name);
            t.kept = false;
        } else {
            m_store->saveDraft(name, m_editors.tabCaption(tab), text);
            t.kept = true;
        }
    }
    // Tabs gone since the last tick lose their tracking and their draft.
    for (auto it = m_tracks.begin(); it != m_tracks.end();) {
        if (present.contains(it.key())) {
            ++it;
            continue;
        }
        m_store->dropDraft(it.key());
        it = m_tracks.erase(it);
    }
}

void SqlHistory::offerRecovery() {
    const QList<HistoryDraft> drafts = m_store->orphanDrafts();
    if (drafts.isEmpty())
        return;
    const QString question =
        drafts.size() == 1
            ? QStringLiteral("O programa não foi encerrado normalmente e deixou um texto SQL não "
                             "salvo. Deseja reabri-lo em uma nova guia?")
            : QStringLiteral("O programa não foi encerrado normalmente e deixou %1 textos SQL não "
                             "salvos. Deseja reabri-los em novas guias?")
                  .arg(drafts.size());
    const bool reopen =
        dialogs().messageDlg(question, MsgType::Confirmation, mbYes | mbNo) == mrYes;
    // Asked once: whatever the answer, the texts stay in the history.
    QStringList runs;
    // Each draft becomes a Recovered entry, and runs collects each run once.
    for (const HistoryDraft& d : drafts) {
        HistoryEntry e;
        e.when = d.when;
        e.origin = HistoryEntry::Recovered;
        e.caption = d.caption;
        e.text = d.text;
        m_store->add(std::move(e));
        if (!runs.contains(d.run))
            runs.append(d.run);
        if (reopen) {
            // Each reopened draft gets a new tab, marked modified so it counts as unsaved.
            m_editors.newTab();
            SqlEditor* editor = m_editors.currentEditor();
            editor->setText(d.text);
            editor->setModified(true);
        }
    }
    // The entries are written before forgetRuns deletes the drafts they came from.
    m_store->flush();
    m_store->forgetRuns(runs);
}

void SqlHistory::showWindow() {
    HistoryWindow window(*m_store, m_pages.window());
    // Nothing happens on cancel or when no entry was taken.
    if (dialogs().exec(window) != QDialog::Accepted || window.chosenId() == 0)
        return;
    const QString text = m_store->text(window.chosenId());
    // As generated text is placed: the editor if it is empty, otherwise a new tab.
    SqlEditor* editor = m_editors.currentEditor();
    if (!editor || !editor->text().isEmpty()) {
        m_editors.newTab();
        editor = m_editors.currentEditor();
    }
    // An entry that is no longer in the store gives empty text.
    editor->setText(text);
}
