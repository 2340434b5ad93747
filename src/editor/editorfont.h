#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class SqlEditor;

// The editors' font size: Ctrl++ (or Ctrl+=) and Ctrl+- in an editor, or
// Ctrl and the mouse wheel over it, make every editor's text larger or
// smaller; the size is kept in Editor.ini for the next run.
class EditorFont : public QObject {
    Q_OBJECT
public:
    explicit EditorFont(QObject* parent = nullptr);

    // Gives editor the size, and follows its keys and wheel.
    void attach(SqlEditor& editor);
    int pointSize() const { return m_size; }
    // Steps the size up (positive) or down, within readable bounds.
    void change(int steps);

    static constexpr int kDefault = 10;
    static constexpr int kMin = 6;
    static constexpr int kMax = 40;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(SqlEditor& editor) const;
    void save() const;

    int m_size = kDefault;
    QList<QPointer<SqlEditor>> m_editors;
};
