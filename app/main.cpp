#include "app/MainWindow.h"
#include "app/TApplication.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    MainWindow frmMain;
    frmMain.show();
    return TApplication::exec();
}
