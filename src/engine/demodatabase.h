#pragma once

#include <QString>

// The built-in DEMO alias's SQLite file, made from the seed in resources on
// first use in the user's data folder.
namespace DemoDatabase {
QString path();
// Creates the file from the seed when it does not exist yet; raises
// EngineError when it cannot.
void ensureCreated(const QString& path, const QString& seed);
} // namespace DemoDatabase
