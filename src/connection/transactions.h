#pragma once

#include <functional>

class Database;
class QAbstractButton;
class Query;

// Explicit transactions on the main connection, driven by the down state of
// the transaction button: the button says whether a transaction is wanted and
// the handler brings the engine in line with it.
class Transactions {
public:
    struct Hooks {
        std::function<void(int)> showGlyph; // image entry on the transaction button
        std::function<void()> enableTimer1; // re-evaluates the live-result notice
    };

    Transactions(Database& database, Query& query, QAbstractButton& btTransaction, Hooks hooks);

    void btTransactionClick();
    void btRollbackClick();
    void FormCloseQuery(bool& canClose);

    // The press of the execute command: button down, then the handler.
    void press();

private:
    void closeResult();

    Database& m_db;
    Query& m_query;
    QAbstractButton& m_button;
    Hooks m_hooks;
};
