// Vendor table: placeholder until the loader lands.
#include "fMain.h"

void TfrmMain::WuLoadOUI() {}
