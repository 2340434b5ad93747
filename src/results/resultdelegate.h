#pragma once

#include <QPointer>
#include <QStyledItemDelegate>
#include <functional>

// Cell editor of the result grid. Opening an editor first puts the record
// into edit state (refused: no editor); Enter commits the cell and asks to
// move on; the open editor can be committed or reverted from outside, as
// the navigator needs before it acts.
class ResultDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using BeginEdit = std::function<bool(const QModelIndex&)>;
    ResultDelegate(BeginEdit beginEdit, QObject* parent = nullptr);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    // False when the model refused the typed value: the editor stays open.
    bool commitOpenEditor();
    void revertOpenEditor();

signals:
    void enterPressed();
    void escapePressed();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    BeginEdit m_beginEdit;
    mutable QPointer<QWidget> m_editor;
    mutable bool m_posted = true; // what the model said of the last value
};
