#pragma once

#include <QString>
#include <functional>

// Text shown by the application's error display: the message with a full stop
// appended unless it already ends with one or with a character that sorts
// before it.
QString errorDisplayText(const QString& message);

// Runs one user command. A silent Abort shows nothing; any other exception
// goes to the application's error display. Returns true when the handler ran
// to its end. No exception leaves this function.
bool runCommand(const std::function<void()>& handler) noexcept;
