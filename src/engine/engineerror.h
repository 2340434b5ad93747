#pragma once

#include "platform/errors.h"

// A failure of the database engine; the message is the server's or driver's
// own text (never holding a password).
class EngineError : public AppError {
public:
    using AppError::AppError;
};
