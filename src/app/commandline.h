#pragma once

#include <optional>

// --help and --version, each alone on the command line, print their text
// and end the program before any window or display is needed: the exit code
// then. Any other command line is the program's (a SQL file to open).
std::optional<int> answerInformationRequest(int argc, char** argv);
