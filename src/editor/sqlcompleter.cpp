#include "editor/sqlcompleter.h"

#include "sql/catalogue.h"
#include "sql/completion.h"
#include "widgets/sqleditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTimer>

SqlCompleter::SqlCompleter(SqlEditor& editor, const CatalogueSource* catalogue,
                           std::function<SqlDialect()> dialect)
    : QObject(&editor), m_editor(editor), m_catalogue(catalogue), m_dialect(std::move(dialect)),
      m_completer(new QCompleter(this)) {
    m_completer->setWidget(&editor);
    // The SQL reader chooses and orders; the popup shows all it offers.
    m_completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    m_completer->setModel(new QStringListModel(m_completer));
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &SqlCompleter::insert);
    editor.installEventFilter(this);
    editor.setCompletionPopup(m_completer->popup());
    // While the popup shows, keys reach the editor past its filters: the
    // list follows the text instead.
    connect(&editor, &QPlainTextEdit::textChanged, this, [this] {
        if (m_completer->popup()->isVisible())
            follow();
    });
    connect(&editor, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (m_completer->popup()->isVisible() && m_editor.textCursor().position() < m_start)
            m_completer->popup()->hide();
    });
}

SqlCompletion::Completion SqlCompleter::completion() const {
    static const SqlCatalogue none;
    const std::shared_ptr<const SqlCatalogue> catalogue =
        m_catalogue ? m_catalogue->catalogue() : nullptr;
    return SqlCompletion::complete(m_editor.toPlainText(), m_editor.textCursor().position(),
                                   catalogue ? *catalogue : none, m_dialect());
}

QStringList SqlCompleter::candidates(QString* prefix) const {
    const SqlCompletion::Completion c = completion();
    if (prefix)
        *prefix = c.typed;
    return c.texts();
}

// Shows what is offered now; closes the popup when nothing is, or when
// what is typed is whole, so Enter ends the line.
void SqlCompleter::follow() {
    const SqlCompletion::Completion c = completion();
    m_start = c.start;
    if (c.candidates.isEmpty() || c.exact) {
        m_completer->popup()->hide();
        return;
    }
    static_cast<QStringListModel*>(m_completer->model())->setStringList(c.texts());
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
}

// Asked for, the list shows what else fits too; only a whole name that
// nothing else continues leaves nothing to choose.
void SqlCompleter::showPopup() {
    const SqlCompletion::Completion c = completion();
    m_start = c.start;
    if (c.candidates.isEmpty() || (c.exact && c.candidates.size() == 1)) {
        m_completer->popup()->hide();
        return;
    }
    static_cast<QStringListModel*>(m_completer->model())->setStringList(c.texts());
    m_completer->setCompletionPrefix(QString());
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    QRect rect = m_editor.cursorRect();
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) +
                  m_completer->popup()->verticalScrollBar()->sizeHint().width() + 8);
    m_completer->complete(rect);
}

void SqlCompleter::insert(const QString& text) {
    QTextCursor cursor = m_editor.textCursor();
    const int start = int(std::min<qsizetype>(m_start, cursor.position()));
    cursor.setPosition(start, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_editor.setTextCursor(cursor);
}

bool SqlCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_editor || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (m_keys.contains(QKeySequence(key->keyCombination()))) {
        showPopup();
        return true;
    }
    if (key->text() == QStringLiteral("."))
        QTimer::singleShot(0, this, [this] { showPopup(); }); // once the dot is in
    return false;
}
