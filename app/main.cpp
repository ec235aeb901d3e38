#include "app/LinuxMainWindow.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    LinuxMainWindow frmMain;
    frmMain.show();
    return TApplication::exec();
}
