#pragma once

#include <QDialog>

class QPlainTextEdit;
class Query;

// One value of a result in a window of its own: text as it is, JSON laid
// out, binary as a hexadecimal dump; editable only for a text value of a
// live result; with a button that copies it.
class ValueViewer : public QDialog {
    Q_OBJECT
public:
    ValueViewer(const Query& query, int row, int column, QWidget* parent = nullptr);

    QString text() const;
    // Edited into something else than it showed.
    bool changed() const;
    bool isReadOnly() const;
    QPlainTextEdit* editor() const { return m_edit; }

    // A hexadecimal dump: offset, 16 bytes, and their printable characters.
    static QString hexDump(const QByteArray& bytes);

private:
    QPlainTextEdit* m_edit;
    QString m_shown;
};
