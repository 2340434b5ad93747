/*
 * Locates the build's programs. An environment variable naming one wins; otherwise the path is
 * built from the test program's own folder, the compile-time VANTELO_PROGRAM_DIR and the program's
 * name.
 */
#include "support/programs.h"

#include <QCoreApplication>
#include <QDir>

#ifndef VANTELO_PROGRAM_DIR
#error "VANTELO_PROGRAM_DIR names the programs' folder, relative to the test programs'"
#endif

namespace {

QString program(const char* variable, const QString& name) {
    const QString given = qEnvironmentVariable(variable);
    if (!given.isEmpty())
        return given;
    const QDir beside(QCoreApplication::applicationDirPath());
    // cleanPath folds any .. in the relative folder into a plain path.
    return QDir::cleanPath(beside.filePath(QStringLiteral(VANTELO_PROGRAM_DIR "/") + name));
}

} // namespace

QString exporterProgram() {
    return program("VANTELO_EXPORT_PROGRAM", QStringLiteral("vantelo-export"));
}

QString appProgram() { return program("VANTELO_APP_PROGRAM", QStringLiteral("vantelo")); }
