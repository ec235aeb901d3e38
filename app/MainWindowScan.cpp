// The window's side of a network scan: the engine made on the services the
// program gives, and File > Scan Network's window.
#include "app/MainWindow.h"
#include "app/ScanDialog.h"
#include "core/ComputerMemory.h"
#include "core/DatagramSocket.h"
#include "core/NetworkScan.h"
#include "platform/RandomTransactionId.h"

#include <QAction>

void MainWindow::setScanServices(const ScanServices& services) {
    // The dialog was built on the old engine, which the assignment below destroys, so it goes
    // first. On a first call the pointer is null and the delete does nothing.
    delete m_scanDialog;
    m_scanDialog = nullptr;
    DatagramSocket* udp = m_udp;
    // The interfaces are asked of the socket whenever the callback runs, not fixed here. m_vendors
    // must already be set, while m_computers may be null.
    m_scan = std::make_unique<NetworkScan>(NetworkScan::Services{
        services.sweep, services.nameQueries, services.hostNames, *m_vendors, m_computers,
        [udp] { return udp->broadcastInterfaces(); }, randomTransactionId, m_upProbe});
    m_scan->setObjectName(QStringLiteral("networkScan"));
    m_scanNetworkAction->setEnabled(true);
}

void MainWindow::showScanDialog() {
    if (!m_scan)
        return;
    if (!m_scanDialog) {
        m_scanDialog = new ScanDialog(*m_scan, *m_controller, m_computers, m_upCheck.get(), this);
        // Connected only on creation, so reopening the kept dialog does not make one signal reload
        // the list twice.
        connect(m_scanDialog, &ScanDialog::computersRemembered, this, &MainWindow::loadComputers);
    }
    m_scanDialog->show();
    // show() does nothing for a dialog already visible behind another window.
    m_scanDialog->raise();
    m_scanDialog->activateWindow();
}
