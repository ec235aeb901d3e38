// PLACEHOLDER (replaced by the settings work).
#include "fMain.h"

void TfrmMain::WuLoadSettings() {}
void TfrmMain::WuSaveSettings() {}
