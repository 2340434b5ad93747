#pragma once

#include "engine/driver.h"
#include "engine/field.h"
#include "engine/fielddefs.h"
#include "engine/rowstore.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Database;

enum DataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// A saved position in a query; follows its row when rows are inserted or
// deleted before it.
class Bookmark {
public:
    Bookmark() = default;
    bool isValid() const { return m_row && *m_row >= 0; }

private:
    friend class Query;
    std::shared_ptr<int> m_row;
};

// The result query: SQL text, the live (editable) request and the dataset
// over its rows. Rows are fetched from the server on demand in blocks and
// kept compactly; a live result writes its edits back with parameterised
// statements on the same connection.
class Query : public QObject {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    ~Query() override;

    // The database to run on, given directly or by its DatabaseName.
    Database* database() const;
    void setDatabase(Database* db);
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& name);

    QString SQL() const { return m_sql; }
    // The open result's columns as the driver describes them (PostgreSQL
    // tells each one's base table and attribute).
    const QList<ColumnInfo>& columnInfo() const { return m_columns; }
    // Assigning closes an open result.
    void setSQL(const QString& sql);
    bool RequestLive() const { return m_requestLive; }
    void setRequestLive(bool live) { m_requestLive = live; }
    // Whether the open result is editable.
    bool CanModify() const { return m_live; }
    // Called by a live open once the statement and its table were found fit,
    // before the statement runs: the owner starts its transaction there, so
    // the rows are read inside it and none has to be read ahead of it.
    void setBeforeLiveRead(std::function<void()> hook) { m_beforeLiveRead = std::move(hook); }
    // Forward only: moving past the rows fetched drops them before the next
    // ones come, so the memory stays flat whatever the number of rows. First
    // runs the statement again once rows were dropped; bookmarks and moving
    // back reach only the rows still held.
    bool UniDirectional() const { return m_uniDirectional; }
    void setUniDirectional(bool uni) { m_uniDirectional = uni; }

    void Open();
    void Close();
    bool Active() const { return m_state != dsInactive; }
    void setActive(bool active);
    void ExecSQL();
    // Whether SQL returns rows, asked of the server without running it;
    // nothing when the server cannot tell beforehand.
    std::optional<bool> returnsRows();
    qint64 RowsAffected() const { return m_rowsAffected; }

    bool IsEmpty();
    int RecordCount();
    void First();
    void Next();
    void Prior();
    void Last();
    bool Eof() const { return m_eof; }
    bool Bof() const { return m_bof; }
    int RecNo() const { return m_current + 1; }

    int FieldCount() const { return int(m_fields.size()); }
    Field* Fields(int index) const;
    Field* FieldByName(const QString& name) const;
    Field* FindField(const QString& name) const;
    TFieldDefs& FieldDefs() { return m_fieldDefs; }

    Bookmark GetBookmark();
    void GotoBookmark(const Bookmark& bookmark);
    void FreeBookmark(Bookmark& bookmark);
    bool BookmarkValid(const Bookmark& bookmark) const { return bookmark.isValid(); }

    void DisableControls();
    void EnableControls();

    DataSetState State() const { return m_state; }
    bool Modified() const;
    void Edit();
    void Insert();
    void Append();
    void Delete();
    void Post();
    // Posts a changed record, or cancels an unchanged edit or insert.
    void checkBrowseMode();
    void Cancel();

    // For a grid model: rows fetched so far, more on demand, cell access.
    int fetchedCount() const { return m_store.rowCount(); }
    // Why reading the rows stopped before the end, when it failed; the rows
    // read until then are not the whole result.
    QString readError() const { return m_readError; }
    bool canFetchMore() const;
    int fetchMore(int rows = 256);
    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    QString text(int row, int column) const;
    // The cell in the engine's own text, whole (every digit, the fraction and
    // offset of a timestamp): what the server reads back.
    QString canonicalText(int row, int column) const;
    int currentRow() const { return m_current; }
    // Moves the current record (posting or cancelling an edit, as First does).
    void setCurrentRow(int row);

signals:
    // Everything changed: opened, closed, controls enabled after changes.
    void dataSetChanged();
    void rowsAppended(int first, int last);
    void rowInserted(int row);
    void rowRemoved(int row);
    void rowChanged(int row);
    void currentChanged(int row);
    void stateChanged(int state);

private:
    friend class Field;
    friend class TFieldDefs;
    friend class Database;

    Database& requireDatabase() const;
    void openNow();
    void noticingLoss(const std::function<void()>& work);

    // Rows read when a result opens: enough for a first screen.
    static constexpr int firstBlock = 100;
    // Rows a forward-only result holds at a time.
    static constexpr int forwardBlock = 1024;

    void openLive(DriverConnection& conn);
    void mapLiveColumns(const struct LiveSelect& shape, const struct TableMeta& meta,
                        const QList<ColumnInfo>& cols);
    void buildFields();
    int fetchBlock(int rows);
    void fetchAll();
    void requireLive() const;
    void requireEditing() const;
    void setState(DataSetState s);
    void moveCurrent(int row);
    void databaseGone();

    // Cell of the current record or of a stored row.
    bool cellIsNull(int column) const;
    QByteArrayView cellBytes(int column) const;
    void setCell(int column, std::optional<QByteArray> value);

    // Writing back.
    void postEdit();
    void postInsert();
    QList<int> locateColumns() const;
    QString whereClause(const DriverCapabilities& can,
                        const std::vector<std::optional<QByteArray>>& row, QList<Param>& params,
                        const QList<int>& changed = {}) const;
    qint64 runGuarded(DriverConnection& conn, const QString& sql, const QList<Param>& params,
                      RowStore* returned, const char* verb);
    std::vector<std::optional<QByteArray>> rowValues(int row) const;
    void storeRow(int row, const std::vector<std::optional<QByteArray>>& values, bool insert);

    void shiftBookmarks(int row, int delta);
    void notify(void (Query::*signal)(int), int arg);
    void notifyAppended(int first, int last);

    QPointer<Database> m_db;
    QString m_databaseName;
    QString m_sql;
    bool m_requestLive = false;
    std::function<void()> m_beforeLiveRead;
    bool m_uniDirectional = false;
    bool m_dropped = false; // rows of a forward-only result were dropped
    QString m_readError;
    bool m_live = false;
    DataSetState m_state = dsInactive;
    std::unique_ptr<Cursor> m_cursor;
    QList<ColumnInfo> m_columns;
    RowStore m_store;
    std::vector<std::unique_ptr<Field>> m_fields;
    TFieldDefs m_fieldDefs;
    int m_current = -1;
    bool m_eof = true;
    bool m_bof = true;
    qint64 m_rowsAffected = -1;
    int m_disabled = 0;
    bool m_changedWhileDisabled = false;
    bool m_movedWhileDisabled = false;

    // Live result: the table and the table column of each result column.
    QString m_liveTable;
    QStringList m_liveColumns;
    QStringList m_primaryKey;
    // Edit buffer of the current record, its original values and what changed.
    std::vector<std::optional<QByteArray>> m_buffer;
    std::vector<std::optional<QByteArray>> m_original;
    std::vector<bool> m_assigned;

    std::vector<std::weak_ptr<int>> m_bookmarks;
};
