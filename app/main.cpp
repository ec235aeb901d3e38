#include "app/Application.h"
#include "app/LinuxMainWindow.h"
#include "app/Translations.h"

// The window's entry: the lanrouse program (cli/main.cpp) loads this module
// and calls it when it is started without a command.
extern "C" __attribute__((visibility("default"))) int lanrouseWindowMain(int argc, char** argv) {
    Application application(argc, argv);
    InstallTranslations(application);
    LinuxMainWindow frmMain;
    frmMain.show();
    return Application::exec();
}
