#pragma once

#include <QString>
#include <optional>

// The console of a command-line program: whether its standard streams are a
// terminal, and a line read without echo (a password).
namespace Terminal {

bool inputIsTerminal();
bool errorIsTerminal();
// A line typed on the terminal with the echo off, without its line end;
// nothing when the input ends first.
std::optional<QString> readHiddenLine();

} // namespace Terminal
