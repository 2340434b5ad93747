#pragma once

#include "sql/databasekind.h"

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>

class CatalogueSource;
class QCompleter;
class SqlEditor;
namespace SqlCompletion {
struct Completion;
}

// The completion popup of an editor, on Ctrl+Space and after a typed ".":
// what the SQL reader offers at the cursor (sql/completion.h), from the
// connected database's catalogue; without one, functions and keywords. The
// popup follows the typing and closes when what is typed is whole.
class SqlCompleter : public QObject {
    Q_OBJECT
public:
    SqlCompleter(SqlEditor& editor, const CatalogueSource* catalogue,
                 std::function<SqlDialect()> dialect);

    // The texts offered at the cursor, and the word they replace.
    QStringList candidates(QString* prefix = nullptr) const;
    void showPopup();
    // The keys that open the popup (Ctrl+Space unless told).
    void setKeys(const QList<QKeySequence>& keys) { m_keys = keys; }
    QCompleter& completer() const { return *m_completer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SqlCompletion::Completion completion() const;
    void follow();
    void insert(const QString& text);

    SqlEditor& m_editor;
    const CatalogueSource* m_catalogue;
    std::function<SqlDialect()> m_dialect;
    QCompleter* m_completer;
    qsizetype m_start = 0; // where the word being completed begins
    QList<QKeySequence> m_keys = {QKeySequence(Qt::CTRL | Qt::Key_Space)};
};
