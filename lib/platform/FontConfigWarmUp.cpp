#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

TFontConfigWarmUp::TFontConfigWarmUp() {
    // Without a thread to spare, Qt reads the configuration itself.
    try {
        FThread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

TFontConfigWarmUp::~TFontConfigWarmUp() {
    WaitForFontConfig();
}

void TFontConfigWarmUp::WaitForFontConfig() {
    if (FThread.joinable())
        FThread.join();
}
