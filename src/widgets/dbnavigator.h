#pragma once

#include <QList>
#include <QWidget>

class QToolButton;

// The record navigator: thirteen buttons that move through, edit and
// bookmark the records of a dataset. It knows nothing of the dataset itself:
// its owner reports the dataset's state and acts on the clicks.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum Button {
        nbFirst,
        nbPriorPage,
        nbPrior,
        nbNext,
        nbNextPage,
        nbLast,
        nbInsert,
        nbDelete,
        nbEdit,
        nbPost,
        nbCancel,
        nbSetBookmark,
        nbGotoBookmark,
        nbCount
    };

    // What the buttons' enabled states depend on.
    struct State {
        bool active = false;
        bool bof = true;
        bool eof = true;
        bool canModify = false;
        bool editing = false;
        bool hasBookmark = false;
    };

    explicit DBNavigator(QWidget* parent = nullptr);

    QToolButton* button(Button b) const { return m_buttons.at(b); }
    void setState(const State& state);
    const State& state() const { return m_state; }

signals:
    void clicked(DBNavigator::Button button);

private:
    QList<QToolButton*> m_buttons;
    State m_state;
};
