#pragma once

#include <QString>

// The kinds of local table a batch copy writes. With ttDefault the file's
// extension chooses: .dbf dBase, .txt ASCII, anything else Paradox.
enum TTableType { ttDefault, ttParadox, ttDBase, ttFoxPro, ttASCII };

// A table in a local file: a folder (DatabaseName) and a file name
// (TableName), the destination of a batch copy.
class TTable {
public:
    QString DatabaseName() const { return m_databaseName; }
    void setDatabaseName(const QString& folder) { m_databaseName = folder; }
    QString TableName() const { return m_tableName; }
    void setTableName(const QString& name) { m_tableName = name; }
    TTableType TableType() const { return m_tableType; }
    void setTableType(TTableType type) { m_tableType = type; }

    // The table's main file. A table name without extension gets the
    // type's own (.db, .dbf, .txt).
    QString filePath() const;
    // The type the table is written as.
    TTableType effectiveType() const;

    // Raises an error naming the table when its name cannot be a file name.
    void checkName() const;

private:
    QString m_databaseName;
    QString m_tableName;
    TTableType m_tableType = ttDefault;
};
