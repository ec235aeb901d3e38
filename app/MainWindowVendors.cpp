// The main window's vendor table: organization and address by OUI.
#include "app/MainWindow.h"
#include "core/Addresses.h"
#include "platform/StrFileStream.h"
#include "platform/VendorListFile.h"

#include <QCoreApplication>
#include <QLineEdit>

#include <memory>

QString MainWindow::vendorFileName() const {
    return VendorListFileName(QCoreApplication::applicationDirPath(), systemVendorFile);
}

void MainWindow::WuLoadOUI() {
    if (m_vendorsLoaded)
        return;
    m_vendorsLoaded = true;
    const QString fileName = vendorFileName();
    WuShowStatus(QStringLiteral("Loading OUI's..."));
    if (m_closed)
        return;

    QString failure;
    {
        // The commands are re-evaluated however the load ends.
        struct TTestActionsAtEnd {
            MainWindow* Form;
            ~TTestActionsAtEnd() { Form->WuTestActions(); }
        } testActions{this};
        std::unique_ptr<TStrFileStreamW> stream;
        try {
            stream = std::make_unique<TStrFileStreamW>(fileName, fmOpenRead | fmShareDenyWrite);
            const int count = m_vendorTable.Load(*stream);
            WuShowStatus(QStringLiteral("Loaded %1 OUI's").arg(count));
        } catch (const Exception& error) {
            failure = error.Message();
        }
    }
    if (!failure.isEmpty())
        WuShowStatus(failure);
}

void MainWindow::WuClearOUI() {
    m_vendorTable.Clear();
}

const TOUIData* MainWindow::WuFindOUI(std::int32_t oui) const {
    return m_vendorTable.Find(oui);
}
