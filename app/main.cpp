#include "app/Application.h"
#include "app/LinuxMainWindow.h"
#include "app/Translations.h"
#include "platform/SecureStart.h"

int main(int argc, char** argv) {
    ForgetUserChosenCodeIfPrivileged(argc, argv);
    Application application(argc, argv);
    InstallTranslations(application);
    LinuxMainWindow frmMain;
    frmMain.show();
    return Application::exec();
}
