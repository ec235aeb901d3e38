#include "platform/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

FontConfigWarmUp::FontConfigWarmUp() {
    // Without a thread to spare, Qt reads the configuration itself.
    try {
        m_thread = std::thread([] { FcInit(); });
    } catch (const std::system_error&) {
    }
}

FontConfigWarmUp::~FontConfigWarmUp() {
    waitForFontConfig();
}

void FontConfigWarmUp::waitForFontConfig() {
    if (m_thread.joinable())
        m_thread.join();
}
