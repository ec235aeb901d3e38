#include "TApplication.h"
#include "fMain.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TfrmMain frmMain;
    frmMain.show();
    return TApplication::exec();
}
