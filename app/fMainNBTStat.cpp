// PLACEHOLDER (replaced by the NetBIOS work).
#include "fMain.h"

void TfrmMain::WuSendNBTStat() { WuEnumEnd(); }
void TfrmMain::socWuUDPDataAvailable(std::uint16_t) { WuEnumEnd(); }
