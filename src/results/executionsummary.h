#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;
class Query;

// What an execution did, in words, on a label of the status bar: the rows a
// result returned (counted as they are read, then the total once read to the
// end) or the rows a statement affected, and the time it took to the
// millisecond; for a text of several statements, each one's part.
class ExecutionSummary : public QObject {
    Q_OBJECT
public:
    ExecutionSummary(QLabel& label, QObject* parent = nullptr);

    // A new execution: the earlier summary goes.
    void begin();
    // What the next statement did: a result kept open in query, or a
    // statement (rows affected, negative when the server tells none).
    void addResult(Query& query);
    void addStatement(qint64 rowsAffected);
    // The execution ended after ms milliseconds; failed: its last statement failed.
    void finish(qint64 ms, bool failed);

    QString text() const;

    // The words for one statement.
    static QString resultWords(qint64 rows, bool complete);
    static QString affectedWords(qint64 rows);
    static QString elapsedWords(qint64 ms);

private:
    struct Step {
        bool result = false;
        QPointer<Query> query; // the result's, while it is open
        qint64 rows = -1;      // rows read so far, or affected
        bool complete = false; // a result read to its end
    };
    void refresh();

    QLabel& m_label;
    QList<Step> m_steps;
    qint64 m_ms = -1;
    bool m_failed = false;
};
