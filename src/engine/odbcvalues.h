#pragma once

#include "engine/odbcapi.h"

#include <QByteArray>
#include <QString>

class QTimeZone;

// Values between the driver's buffers and the row store's canonical text.
namespace OdbcValues {

// A timestamp's text: the fraction to the microsecond as the server sends
// it, or to the nanosecond when it has more.
void stampText(const SQL_TIMESTAMP_STRUCT& t, QByteArray& out);
void dateText(const SQL_DATE_STRUCT& d, QByteArray& out);
// "yyyy-mm-dd[ hh:mm:ss[.fffffffff]]"; false for anything else (infinity, BC).
bool parseStamp(const QByteArray& text, SQL_TIMESTAMP_STRUCT& t, bool dateOnly);
// Puts back the session zone's offset that psqlODBC leaves off a timestamp
// with time zone.
void withOffset(QByteArray& text, const QTimeZone& zone);
QString fromWide(const SQLWCHAR* p, qsizetype chars);
// UTF-16 from the driver to the store's UTF-8.
void utf8FromWide(const SQLWCHAR* p, qsizetype units, QByteArray& out);
// A boolean's text as drivers write it (1, t, true, yes, sim, on...).
bool trueText(const char* p, SQLLEN n);
// Well-formed UTF-8 (no overlong forms, surrogates or code points past
// U+10FFFF): what the driver's UTF-16 would turn into the same bytes.
bool isUtf8(const char* p, SQLLEN n);

} // namespace OdbcValues
