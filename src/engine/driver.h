#pragma once

#include "engine/fieldtype.h"
#include "engine/rowstore.h"
#include "sql/databasekind.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

enum TTransIsolation { tiDirtyRead, tiReadCommitted, tiRepeatableRead };

// The driver an alias names in its DRIVER key (engine/driverkind has the table).
enum class DriverKind { PostgreSQL, SQLite, Odbc, Oracle };

// What a driver needs to open a connection: the alias's keys merged with the
// database's parameters.
struct ConnectSettings {
    QString aliasName;
    DriverKind kind = DriverKind::PostgreSQL;
    QList<QPair<QString, QString>> aliasKeys; // upper-case keys, file order
    QString serverName;
    QString userName;
    QString password;

    QString key(const QString& name) const;
};

// One column of an open result.
struct ColumnInfo {
    QString name;
    FieldShape shape;
    unsigned tableOid = 0; // PostgreSQL: the base table, 0 for computed columns
    int tableColumn = 0;   // PostgreSQL: attribute number in that table
};

// A table that a live result writes to.
struct TableMeta {
    bool exists = false;
    bool isBaseTable = false;
    QString qualifiedName;    // quoted, ready for SQL
    QStringList columns;      // in table order
    QList<int> columnNumbers; // PostgreSQL attribute numbers of columns
    QStringList primaryKey;   // empty when the server reports none
    unsigned oid = 0;
};

// A parameter of a parameterised statement, in canonical text (raw bytes for
// binary types), or null.
struct Param {
    std::optional<QByteArray> value;
    TFieldType type = ftString;
};

// An open result streamed from the server. Rows go straight into a RowStore.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QList<ColumnInfo>& columns() const = 0;
    // Appends up to maxRows rows (all remaining when maxRows < 0); returns how many.
    virtual int fetch(int maxRows, RowStore& into) = 0;
    virtual bool atEnd() const = 0;

    // Called by the connection before another statement runs on it: the
    // cursor reads the rest of its rows and keeps them for its next fetches.
    virtual void requestDrain() {}
};

enum class PlaceholderStyle {
    Positional, // ?
    Numbered,   // $1, $2...
};

// What an open connection can do, found once by open(). Callers read this
// value instead of asking which driver or server is behind the connection.
struct DriverCapabilities {
    SqlDialect server = SqlDialect::Generic; // the product behind the connection
    PlaceholderStyle placeholders = PlaceholderStyle::Positional;
    QChar identifierQuote = u'"';
    bool cancel = false;             // cancel() stops a running statement
    bool describe = false;           // describeColumns() answers before running
    bool catalogueFunctions = false; // catalogueColumns() answers
    bool releasesSavepoints = true;  // RELEASE SAVEPOINT exists
    bool returning = false;          // INSERT/UPDATE ... RETURNING
    bool detectsLoss = false;        // lost() tells a connection that went away

    QString placeholder(int index) const; // 1-based
    QString quoteIdentifier(const QString& name) const;
};

// A driver's connection. Every failure raises EngineError with the server's
// text. Pure, so a decorator that misses a call does not build.
class DriverConnection {
public:
    virtual ~DriverConnection() = default;
    virtual DriverCapabilities open(const ConnectSettings& settings) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    virtual void startTransaction(TTransIsolation isolation) = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0;
    virtual bool inTransaction() const = 0;
    // After a failure: the connection to the server is gone, and whether a
    // transaction was open on it when it went (its work is lost).
    virtual bool lost() const = 0;
    virtual bool lostTransaction() const = 0;

    virtual std::unique_ptr<Cursor> openCursor(const QString& sql) = 0;
    // The columns a SELECT would return, asked of the server without running
    // it; nothing when the driver cannot tell them beforehand.
    virtual std::optional<QList<ColumnInfo>> describeColumns(const QString& sql) = 0;
    // Whether a statement returns rows (a WITH, VALUES, SHOW, RETURNING...),
    // asked of the server without running it; nothing when the server cannot
    // tell beforehand (several statements in one text, a statement it cannot
    // parse): running it then tells.
    virtual std::optional<bool> returnsRows(const QString& sql) = 0;
    // Every table's and view's columns as (schema, table, column) rows, in
    // column order, from the driver's own catalogue functions; nothing where
    // the server's catalogue is read with a query instead.
    virtual std::optional<QList<QStringList>> catalogueColumns() = 0;
    // A statement without result; returns the rows affected (-1 when unknown).
    virtual qint64 execute(const QString& sql) = 0;
    // The user's own statement; a driver whose server aborts a whole
    // transaction on a failing statement runs it in a savepoint, so a failure
    // leaves the open transaction usable.
    virtual qint64 executeStatement(const QString& sql) = 0;
    // A parameterised statement; rows it returns (RETURNING) are appended to
    // returned when given.
    virtual qint64 executeParams(const QString& sql, const QList<Param>& params,
                                 RowStore* returned) = 0;

    virtual TableMeta describeTable(const QString& tableText, unsigned oid) = 0;

    // Asks the server to stop the statement now running on this connection.
    // Callable from any thread while another thread waits in a call of this
    // connection; does nothing when no statement runs.
    virtual void cancel() = 0;
    // The same request as a call of its own that may block (a server host
    // that stops answering) and may outlive this connection, for a thread of
    // its own; empty where cancel() returns at once.
    virtual std::function<void()> cancelRequest() = 0;
};

// Cursors still streaming on a connection; drained before other statements.
class OpenCursors {
public:
    void add(Cursor* c) { m_cursors.append(c); }
    void remove(Cursor* c) { m_cursors.removeAll(c); }
    void drain(const Cursor* except = nullptr) {
        const auto open = m_cursors;
        for (Cursor* c : open)
            if (c != except)
                c->requestDrain();
    }

private:
    QList<Cursor*> m_cursors;
};

// What a driver does not have: the answers that say so, and its cursors.
class DriverConnectionBase : public DriverConnection {
public:
    bool lost() const override { return false; }
    bool lostTransaction() const override { return false; }
    std::optional<QList<ColumnInfo>> describeColumns(const QString&) override { return {}; }
    std::optional<bool> returnsRows(const QString&) override { return {}; }
    std::optional<QList<QStringList>> catalogueColumns() override { return {}; }
    qint64 executeStatement(const QString& sql) override { return execute(sql); }
    void cancel() override {}
    std::function<void()> cancelRequest() override { return {}; }

    void registerCursor(Cursor* c) { m_cursors.add(c); }
    void unregisterCursor(Cursor* c) { m_cursors.remove(c); }

protected:
    void drainOthers(const Cursor* except = nullptr) { m_cursors.drain(except); }

private:
    OpenCursors m_cursors;
};

// Removes a password from a message before it goes anywhere.
QString withoutSecret(QString message, const QString& secret);
