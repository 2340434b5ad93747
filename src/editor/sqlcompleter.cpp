#include "editor/sqlcompleter.h"

#include "widgets/cataloguesource.h"
#include "widgets/sqleditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>
#include <QScrollBar>
#include <QStringListModel>
#include <QTextBlock>
#include <QTimer>

namespace {

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool same(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Unquoted, and without the double quotes of a quoted name.
QString bare(QString name) {
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        return name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return name;
}

// The table an alias (or a table's own name) stands for in the statement:
// "FROM [schema.]table [AS] alias" and the same after JOIN or a comma.
const CatalogueTable* tableOf(const QString& name, const QString& statement,
                              const QList<CatalogueTable>& tables, SqlLexer::Dialect dialect) {
    QStringList words; // names and dots of the statement, blanks and comments left out
    for (const SqlLexer::Token& t : SqlLexer::tokens(statement, dialect)) {
        if (t.kind == SqlLexer::TokenKind::Space || t.kind == SqlLexer::TokenKind::Comment)
            continue;
        words << statement.mid(t.start, t.length);
    }
    const auto find = [&](const QString& schema, const QString& table) -> const CatalogueTable* {
        for (const CatalogueTable& t : tables)
            if (same(t.name, table) && (schema.isEmpty() || same(t.schema, schema)))
                return &t;
        return nullptr;
    };
    for (qsizetype i = 0; i < words.size(); ++i) {
        QString schema, table = bare(words[i]);
        qsizetype next = i + 1;
        if (next + 1 < words.size() && words[next] == u".") {
            schema = table;
            table = bare(words[next + 1]);
            next += 2;
        }
        const CatalogueTable* found = find(schema, table);
        if (!found)
            continue;
        if (same(table, name))
            return found;
        if (next < words.size() && same(words[next], QStringLiteral("AS")))
            ++next;
        if (next < words.size() && same(bare(words[next]), name) &&
            !SqlLexer::isKeyword(words[next]))
            return found;
    }
    return find(QString(), name);
}

} // namespace

SqlCompleter::SqlCompleter(SqlEditor& editor, const CatalogueSource* catalogue,
                           std::function<SqlLexer::Dialect()> dialect)
    : QObject(&editor), m_editor(editor), m_catalogue(catalogue), m_dialect(std::move(dialect)),
      m_completer(new QCompleter(this)) {
    m_completer->setWidget(&editor);
    m_completer->setCaseSensitivity(Qt::CaseInsensitive);
    m_completer->setCompletionMode(QCompleter::PopupCompletion);
    m_completer->setModel(new QStringListModel(m_completer));
    connect(m_completer, qOverload<const QString&>(&QCompleter::activated), this,
            &SqlCompleter::insert);
    editor.installEventFilter(this);
    editor.setCompletionPopup(m_completer->popup());
    // While the popup shows, keys reach the editor past its filters: the
    // list follows the text instead.
    connect(&editor, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_completer->popup()->isVisible())
            return;
        QString prefix;
        candidates(&prefix);
        m_completer->setCompletionPrefix(prefix);
        if (m_completer->completionCount() == 0)
            m_completer->popup()->hide();
        else
            m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    });
}

QStringList SqlCompleter::candidates(QString* prefixOut) const {
    const QTextCursor cursor = m_editor.textCursor();
    const QString line = cursor.block().text();
    qsizetype start = cursor.positionInBlock();
    while (start > 0 && isNameChar(line[start - 1]))
        --start;
    const QString prefix = line.mid(start, cursor.positionInBlock() - start);
    if (prefixOut)
        *prefixOut = prefix;
    QString qualifier;
    if (start > 0 && line[start - 1] == u'.') {
        qsizetype q = start - 1;
        if (q > 0 && line[q - 1] == u'"') {
            const qsizetype open = line.lastIndexOf(u'"', q - 2);
            qualifier = open < 0 ? QString() : line.mid(open + 1, q - 2 - open);
        } else {
            while (q > 0 && isNameChar(line[q - 1]))
                --q;
            qualifier = line.mid(q, start - 1 - q);
        }
    }
    const QList<CatalogueTable> tables =
        m_catalogue ? m_catalogue->tables() : QList<CatalogueTable>();
    QStringList out;
    if (!qualifier.isEmpty()) {
        for (const CatalogueTable& t : tables)
            if (same(t.schema, qualifier))
                out << t.name;
        if (out.isEmpty()) {
            const QString text = m_editor.toPlainText();
            const SqlLexer::Range range =
                SqlLexer::statementAt(text, m_editor.textCursor().position(), m_dialect());
            if (const CatalogueTable* t =
                    tableOf(qualifier, text.mid(range.start, range.length), tables, m_dialect()))
                out = t->columns;
        }
    } else {
        for (const CatalogueTable& t : tables)
            out << t.name;
        for (const CatalogueTable& t : tables)
            if (!t.schema.isEmpty())
                out << t.schema;
        out << SqlLexer::keywords();
    }
    out.removeDuplicates();
    return out;
}

void SqlCompleter::showPopup() {
    QString prefix;
    const QStringList names = candidates(&prefix);
    static_cast<QStringListModel*>(m_completer->model())->setStringList(names);
    m_completer->setCompletionPrefix(prefix);
    if (names.isEmpty() || m_completer->completionCount() == 0) {
        m_completer->popup()->hide();
        return;
    }
    m_completer->popup()->setCurrentIndex(m_completer->completionModel()->index(0, 0));
    QRect rect = m_editor.cursorRect();
    rect.setWidth(m_completer->popup()->sizeHintForColumn(0) +
                  m_completer->popup()->verticalScrollBar()->sizeHint().width() + 8);
    m_completer->complete(rect);
}

void SqlCompleter::insert(const QString& name) {
    QTextCursor cursor = m_editor.textCursor();
    const QString prefix = m_completer->completionPrefix();
    cursor.movePosition(QTextCursor::Left, QTextCursor::KeepAnchor, int(prefix.size()));
    cursor.insertText(name);
    m_editor.setTextCursor(cursor);
}

bool SqlCompleter::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_editor || event->type() != QEvent::KeyPress)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Space && key->modifiers() == Qt::ControlModifier) {
        showPopup();
        return true;
    }
    if (key->text() == QStringLiteral("."))
        QTimer::singleShot(0, this, [this] { showPopup(); }); // once the dot is in
    return false;
}
