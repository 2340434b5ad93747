#pragma once

#include <QVariant>

class QRect;

// Where the user left the windows (sizes, places, splitters, columns) and
// the choices a dialog offers again (the CSV's byte-order mark), kept
// in janelas.ini in the user's configuration folder, apart from the settings
// files the support team ships. A missing value is an invalid QVariant.
namespace WindowMemory {

QVariant value(const QString& key);
void setValue(const QString& key, const QVariant& value);

// Whether a window with this client area would show its top on a screen of
// today, so that it can be taken by its title bar; a place remembered from a
// screen that is gone is not.
bool reachable(const QRect& area);

} // namespace WindowMemory
