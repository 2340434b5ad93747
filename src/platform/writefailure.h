#pragma once

#include <QString>

class QIODevice;

// The reason a failed write gives the user. A write that stops part way (a
// file-size limit, a full disk) leaves Qt with no reason of its own ("Unknown
// error"), while the system's error number still says why; callers capture
// errno right after the failing call and pass it here.
QString writeFailureReason(const QIODevice& device, int savedErrno);

// The system's text for an error number; never empty.
QString systemErrorText(int savedErrno);
