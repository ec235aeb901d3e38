// Help, About: a fresh About window each time, shown modally and released.
#include "fAbout.h"
#include "fMain.h"

void TfrmMain::actAboutExecute() {
    frmAbout = nullptr;
    try {
        frmAbout = new TfrmAbout(this);
        frmAbout->exec();
    } catch (...) {
        if (frmAbout)
            frmAbout->deleteLater();
        throw;
    }
    if (frmAbout)
        frmAbout->deleteLater();
}
