#include "TApplication.h"
#include "fMain.h"

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Lanrouse"));
    TApplication::setApplicationDisplayName(QStringLiteral("Lanrouse"));
    TfrmMain frmMain;
    frmMain.show();
    return TApplication::exec();
}
