// The main window's vendor table: loaded once from oui.txt after start-up.
#pragma once

#include "platform/OUITable.h"

#include <QString>

// The vendors, newest file entry first; empty until the first load.
extern TOUITable OUIList;
// Set by the first load, whatever its outcome: the file is read only once.
extern bool OUILoaded;
// The system's copy of the list, read when the program's directory has none.
extern QString OUISystemFileName;

// oui.txt in the program's directory when it is there, else the system's
// copy when that is there, else the program-directory name (whose open
// failure then names the place the user can put the file).
QString OUIFileName();
