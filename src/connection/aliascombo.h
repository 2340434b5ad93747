#pragma once

#include <QComboBox>

class QCompleter;

// The alias box of the login dialog: a typing field over the alias list,
// upper case, at most three typed characters, the list dropping down as soon
// as the user types; choosing an item puts its whole name into the field.
// Enter while the list is down takes the list's choice (or keeps the typed
// text) and then goes on to the field, so it does there what Enter does.
class AliasCombo : public QComboBox {
    Q_OBJECT
public:
    explicit AliasCombo(QWidget* parent = nullptr);
    void setAliases(const QStringList& names);
    QString text() const { return currentText(); }
    void setText(const QString& text);

    static constexpr int maxTyped = 3;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void dropDown();
    void acceptListChoice();

    QCompleter* m_completer;
};
