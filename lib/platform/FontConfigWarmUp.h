// Reads the system's font configuration (fontconfig) on a thread of its own.
// Qt reads it at the first text a window measures, and that takes longer
// than all the rest of building the main window; begun before the
// application object, it runs while Qt starts up on the other core.
#pragma once

#include <thread>

class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    // Waits until the configuration is read, so that Qt finds it ready
    // instead of reading it a second time. Harmless when called again.
    void waitForFontConfig();

private:
    std::thread m_thread;
};
