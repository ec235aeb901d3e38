// PLACEHOLDER (replaced by the ARP work).
#include "fMain.h"

void TfrmMain::WuGetMACbyARP() {}
