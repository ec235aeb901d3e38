// Help, About: a fresh About window each time, shown modally and released.
#include "app/AboutDialog.h"
#include "app/MainWindow.h"

void MainWindow::actAboutExecute() {
    frmAbout = nullptr;
    try {
        frmAbout = new AboutDialog(this);
        frmAbout->exec();
    } catch (...) {
        if (frmAbout)
            frmAbout->deleteLater();
        throw;
    }
    if (frmAbout)
        frmAbout->deleteLater();
}
