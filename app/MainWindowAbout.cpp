// Help, About: a fresh About window each time, shown modally and released.
#include "app/AboutDialog.h"
#include "app/MainWindow.h"

#include <QPointer>

void MainWindow::showAbout() {
    const QPointer<AboutDialog> dialog = new AboutDialog(this, vendorListsSummary());
    dialog->exec();
    if (dialog)
        dialog->deleteLater();
}
