#pragma once

#include <QString>

// The program's own tests and foldings change only the ASCII letters; answers
// typed by the user are upper-cased with the locale's rules instead.
namespace TextCase {

QString asciiUpper(const QString& text);
QString asciiLower(const QString& text);
bool asciiStartsWith(const QString& text, const QString& prefix); // case-insensitive, ASCII only
bool asciiEquals(const QString& a, const QString& b);

// Locale-aware upper-casing, accented letters included.
QString localeUpper(const QString& text);

} // namespace TextCase
