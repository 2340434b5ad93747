#pragma once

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

private:
    void closeResult();
    // The server connection went away: no transaction any more, say so.
    void connectionLost(bool transactionLost);

    Database& m_db;
    Query& m_query;
    QAbstractButton& m_button;
    QTimer& m_timer1;
};
