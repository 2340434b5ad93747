/*
 * Tells whether standard input and standard error are terminals, and reads one line with the echo
 * off. readHiddenLine relies on an EchoOff object scoped to a block: it saves the console or
 * termios mode, clears only the echo bit, and puts back the saved mode when it is destroyed.
 */
#include "platform/terminal.h"

#include <cstdio>

#ifdef Q_OS_WIN
#include <io.h>
#include <windows.h>
#define isatty _isatty
#define fileno _fileno
#else
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Turns the terminal's echo off for its lifetime.
class EchoOff {
public:
    // Only the echo flag is cleared from the saved mode, so line editing and the other flags keep
    // working while the user types.
    EchoOff() {
#ifdef Q_OS_WIN
        m_in = GetStdHandle(STD_INPUT_HANDLE);
        GetConsoleMode(m_in, &m_mode);
        SetConsoleMode(m_in, m_mode & ~DWORD(ENABLE_ECHO_INPUT));
#else
        tcgetattr(fileno(stdin), &m_old);
        termios quiet = m_old;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        tcsetattr(fileno(stdin), TCSANOW, &quiet);
#endif
    }
    ~EchoOff() {
#ifdef Q_OS_WIN
        SetConsoleMode(m_in, m_mode);
#else
        tcsetattr(fileno(stdin), TCSANOW, &m_old);
#endif
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
#ifdef Q_OS_WIN
    HANDLE m_in;
    DWORD m_mode = 0;
#else
    termios m_old{};
#endif
};

} // namespace

namespace Terminal {

bool inputIsTerminal() { return isatty(fileno(stdin)); }

bool errorIsTerminal() { return isatty(fileno(stderr)); }

std::optional<QString> readHiddenLine() {
    // fgets keeps one byte for the terminator, so at most 1023 bytes are read; the rest of a
    // longer line stays in stdin, and the text returned then has no line end.
    char line[1024] = {};
    bool read = false;
    {
        const EchoOff quiet;
        read = std::fgets(line, sizeof line, stdin) != nullptr;
    }
    if (!read)
        return std::nullopt;
    QString text = QString::fromLocal8Bit(line);
    // LF and CR are both stripped, so a CR LF end and several stacked line ends are all removed.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
    return text;
}

} // namespace Terminal
