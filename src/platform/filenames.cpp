#include "platform/filenames.h"

QString FileNames::effective(const QString& path) {
    qsizetype end = path.size();
    while (end > 0 && path[end - 1] == QLatin1Char(' '))
        --end;
    return path.left(end);
}
