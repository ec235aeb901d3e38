// PLACEHOLDER (replaced by the vendor-table work).
#include "fMain.h"

void TfrmMain::WuLoadOUI() {}
void TfrmMain::WuClearOUI() {}
const TOUIData* TfrmMain::WuFindOUI(std::int32_t) const { return nullptr; }
void TfrmMain::WuShowOUI(const TMACAddress&) {}
