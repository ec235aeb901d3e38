// PLACEHOLDER (replaced by the ping work).
#include "fMain.h"

void TfrmMain::createPing() {}
void TfrmMain::WuSendPing() { WuEnumEnd(); }
void TfrmMain::socWuPingEchoReply(TPing*, int) {}
