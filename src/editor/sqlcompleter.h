#pragma once

#include "sql/sqllexer.h"

#include <QObject>
#include <QStringList>

#include <functional>

class CatalogueSource;
class QCompleter;
class SqlEditor;

// Completion in an editor, on Ctrl+Space and after a typed ".": keywords
// and the connected database's tables, views and columns; after "schema."
// that schema's tables, after "table." or "alias." (an alias the statement's
// FROM gives a table) its columns. Without a catalogue, keywords only.
class SqlCompleter : public QObject {
    Q_OBJECT
public:
    SqlCompleter(SqlEditor& editor, const CatalogueSource* catalogue,
                 std::function<SqlLexer::Dialect()> dialect);

    // The names offered at the cursor, and the word they replace.
    QStringList candidates(QString* prefix = nullptr) const;
    void showPopup();
    QCompleter& completer() const { return *m_completer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void insert(const QString& name);

    SqlEditor& m_editor;
    const CatalogueSource* m_catalogue;
    std::function<SqlLexer::Dialect()> m_dialect;
    QCompleter* m_completer;
};
