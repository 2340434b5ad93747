#pragma once

#include "engine/fieldtype.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QLocale>
#include <QString>
#include <QVariant>
#include <optional>

// Values are kept in one canonical text per type, the form PostgreSQL sends
// with DateStyle ISO: integers and exact decimals as digits with '.', floats
// in their shortest exact form, dates yyyy-mm-dd, times hh:mm:ss[.ffffff],
// timestamps "date time", booleans t/f (SQLite keeps its own 1/0), text as
// UTF-8, binary values as raw bytes.

QByteArray formatDouble(double value);
QByteArray timeText(const QTime& time);
QByteArray dateTimeText(const QDateTime& value);
bool parseBoolean(const QString& text);
// An integer's text (one written as a decimal is rounded); EngineError when
// it is not a number.
qlonglong parseInteger(QByteArrayView text);
QTime parseTimeText(QByteArrayView text);
// The amount of a money text in whatever regional form the server sent it
// ("$1,234.56", "-R$ 1.234,56", "($5.00)"); nothing when it holds no number.
std::optional<double> parseMoney(QByteArrayView text);
QDateTime parseDateTimeText(QByteArrayView text);

// The typed value of a canonical cell (exact decimals stay text).
QVariant typedValue(TFieldType type, QByteArrayView cell);
// The text a user sees, under the given regional settings.
QString displayText(TFieldType type, QByteArrayView cell, const QLocale& locale);
// Canonical text from what a user typed (regional or ISO forms); raises
// EngineError for text that is not a value of the type.
QByteArray canonicalFromText(TFieldType type, const QString& text, const QLocale& locale);
QByteArray canonicalFromVariant(TFieldType type, const QVariant& value, const QLocale& locale);

// The locale the field layer formats with: the system's, without digit grouping.
QLocale displayLocale();
