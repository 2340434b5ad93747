#pragma once

#include <QPlainTextEdit>

// The multi-line SQL editor of one tab. Its text is seen by the rest of the
// program with CR LF line ends; Tag holds the save state of the save indicator.
class SqlEditor : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit SqlEditor(QWidget* parent = nullptr);

    QString text() const;              // lines joined by CR LF
    void setText(const QString& text); // CR LF, lone CR or lone LF all end a line

    bool isModified() const;
    void setModified(bool modified);

    int Tag = 0;
};
