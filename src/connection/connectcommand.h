#pragma once

class Database;
class Tfrmlogin;

// The connect command: shows the login dialog and opens the main connection
// with the login it gives.
class ConnectCommand {
public:
    ConnectCommand(Database& database, Tfrmlogin& login) : m_db(database), m_login(login) {}

    // Returns normally when the user cancels or the connection opens; a
    // failed connection is shown and ends with a silent abort.
    void btConnectionClick();

private:
    Database& m_db;
    Tfrmlogin& m_login;
};
