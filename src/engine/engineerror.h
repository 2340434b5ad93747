#pragma once

#include "platform/errors.h"

// A failure of the database engine; the message is the server's or driver's
// own text (never holding a password).
class EngineError : public AppError {
public:
    using AppError::AppError;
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
