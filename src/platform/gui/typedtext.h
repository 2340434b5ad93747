#pragma once

#include <QObject>
#include <QString>

class QLineEdit;

// Keeps the text of a field that changes the case of what is typed (an
// upper-case field) as the user typed it, so a case-sensitive name (a
// PostgreSQL role "Maria") can still be tried as typed.
class TypedText : public QObject {
    Q_OBJECT
public:
    explicit TypedText(QLineEdit& field);

    // The field's text with each letter in the case it was typed; the
    // field's own text (as it shows it) where the program set it.
    QString text() const;

private:
    void follow(const QString& shown);

    QLineEdit& m_field;
    QString m_typed;
};
