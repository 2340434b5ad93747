#pragma once

#include "engine/driver.h"

#include <QList>
#include <QPair>
#include <QString>

// The text an ODBC connection is opened with, built from an alias and a
// login, and what the driver manager's registry says about its source.
class OdbcConnectString {
public:
    using Pairs = QList<QPair<QString, QString>>;

    // The source (ODBC DRIVER with ODBC OPTIONS, DSN or CONNECT STRING), the
    // Oracle server, the driver log switched off, and the login's UID and PWD
    // braced.
    static QString build(const ConnectSettings& s, bool oracle);
    // A value in braces when it needs them (} doubled).
    static QString braced(const QString& value);

    static Pairs parsePairs(const QString& text);
    static QString pairValue(const Pairs& pairs, const char* key);
    static bool hasKey(const Pairs& pairs, const char* key);
    // A value of a data source as odbc.ini holds it.
    static QString dsnValue(const QString& dsn, const char* key);
    // The driver a connection string names, directly or through its DSN.
    static QString driverOf(const Pairs& pairs);
    static bool isSqliteDriver(const QString& driver);
    static bool isPsqlOdbc(const QString& driver);
    // Fails when the SQLite file a connection names does not exist.
    static void requireSqliteFile(const Pairs& pairs);
};
