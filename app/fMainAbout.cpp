// PLACEHOLDER (replaced by the About work).
#include "fMain.h"

void TfrmMain::actAboutExecute() {}
