#pragma once

#include <QString>

// The build's own programs, found beside the test programs rather than at
// the path they were built in, so a build folder that was copied or moved
// still runs its tests. VANTELO_EXPORT_PROGRAM and VANTELO_APP_PROGRAM in the
// environment name other ones.
QString exporterProgram(); // vantelo-export
QString appProgram();      // vantelo
