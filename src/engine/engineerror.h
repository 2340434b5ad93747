#pragma once

#include "platform/errors.h"

// A failure of the database engine; the message is the server's or driver's
// own text (never holding a password).
class EngineError : public AppError {
public:
    using AppError::AppError;
    EngineError(QString message, int position)
        : AppError(std::move(message)), m_position(position) {}

    // Where the server places the failure: a 1-based character of the
    // statement's text; 0 when it does not tell.
    int position() const { return m_position; }

private:
    int m_position = 0;
};

// A live result refused before anything reached the server (not one base
// table with plain columns); a read-only open of the same text may still work.
class LiveRefused : public EngineError {
public:
    using EngineError::EngineError;
};

// A call the user cancelled that ended in a failure (the server's cancel
// message): nothing is retried after it.
class StatementCancelled : public EngineError {
public:
    using EngineError::EngineError;
};
