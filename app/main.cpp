#include "app/Application.h"
#include "app/LinuxMainWindow.h"

int main(int argc, char** argv) {
    Application application(argc, argv);
    LinuxMainWindow frmMain;
    frmMain.show();
    return Application::exec();
}
