#include "TApplication.h"
#include "TerminationSignals.h"
#include "fMain.h"

#include <QIcon>

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    TApplication::setApplicationName(QStringLiteral("Lanrouse"));
    TApplication::setApplicationDisplayName(QStringLiteral("Lanrouse"));
    TApplication::setDesktopFileName(QStringLiteral("lanrouse"));
    TApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/lanrouse-32.png")));

    // A logout, kill or Ctrl+C closes the windows as Exit does, so the
    // settings are saved as usual.
    TTerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TTerminationSignals::Received, &application,
                     [] { TApplication::closeAllWindows(); });

    TfrmMain frmMain;
    frmMain.show();
    return TApplication::exec();
}
