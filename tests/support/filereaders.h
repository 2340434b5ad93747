#pragma once

// Independent readers of the files the program exports: Debian's python3
// with python3-dbf for dBase and FoxPro tables, LibreOffice for converting
// dBase and SYLK files to CSV, and a small CSV parser for what it writes.
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

struct ProgramRun {
    bool started = false;
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs a program to its end; env replaces the environment when not empty.
ProgramRun runProgram(const QString& program, const QStringList& arguments, int timeoutMs = 120000,
                      const QProcessEnvironment& env = {});

// A dBase or FoxPro table as python3-dbf reads it: {"version": int,
// "codepage": text, "fields": [[name, type letter, length, decimals]...],
// "rows": [[value...]...]} with dates as yyyy-mm-dd, numbers as numbers,
// logicals as booleans and blanks as null. Empty object when it fails; the
// reason then goes to error.
QJsonObject readDbf(const QString& path, QString* error = nullptr);

// Converts a file to CSV with LibreOffice (filter options as soffice's
// --infilter takes them) and returns the CSV rows; error says why not.
QList<QStringList> libreOfficeCsv(const QString& path, const QString& inFilter,
                                  QString* error = nullptr);

// CSV text (commas, double quotes doubled inside quoted cells, any line end).
QList<QStringList> parseCsv(const QString& text);
