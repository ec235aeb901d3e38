// Where this system keeps its own copy of the IEEE OUI list.
#pragma once

#include <QString>

// Debian's ieee-data package.
inline QString SystemOUIFileName() {
    return QStringLiteral("/usr/share/ieee-data/oui.txt");
}
