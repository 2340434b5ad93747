#pragma once

#include <functional>

class Database;
class QAbstractButton;
class QTimer;
class Query;

// Explicit transactions on the main connection, driven by the down state of
// the transaction button: the button says whether a transaction is wanted and
// the handler brings the engine in line with it.
class Transactions {
public:
    // Timer1 re-evaluates the live-result notice after each change.
    Transactions(Database& database, Query& query, QAbstractButton& btTransaction, QTimer& Timer1);

    void btTransactionClick();
    void btRollbackClick();
    void FormCloseQuery(bool& canClose);
    // Before a new connect replaces the connection: the same question as at
    // close; Cancel ends the command (silent abort) with everything as it was.
    void beforeReconnect();

    // The press of the execute command: button down, then the handler.
    void press();

    // Puts what is typed in the result grid's open cell into the record, so
    // that a commit posts it first.
    void setCellEditCommit(std::function<bool()> commitCellEdit);

private:
    void closeResult();
    // The live record's pending edit, posted before its transaction ends; a
    // failed post raises and keeps the edit.
    void postPendingEdit();
    // A commit that did not end the transaction leaves the button down.
    void commitOrKeepDown();
    // The server connection went away: no transaction any more, say so.
    void connectionLost(bool transactionLost);

    Database& m_db;
    Query& m_query;
    QAbstractButton& m_button;
    QTimer& m_timer1;
    std::function<bool()> m_commitCellEdit;
};
