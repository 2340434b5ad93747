#pragma once

// The ODBC API's headers, in the order each platform needs them.
#ifdef _WIN32
#include <windows.h>
#endif
// clang-format off
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>
#include <odbcinst.h>
// clang-format on
