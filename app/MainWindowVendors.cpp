// The main window's vendor table: organization and address by MAC address.
#include "app/MainWindow.h"

void MainWindow::loadVendors() {
    if (m_vendorsLoaded)
        return;
    m_vendorsLoaded = true;
    showStatus(tr("Loading OUI's..."));
    m_statusIsLoadingVendors = true;
    if (m_closed)
        return;
    // The lists have been read since the loader started; without
    // waiting for that here, the status follows once it is done.
    if (m_vendorLoader->isFinished())
        takeLoadedVendors();
    else
        connect(m_vendorLoader.get(), &VendorListLoader::finished, this,
                &MainWindow::takeLoadedVendors, Qt::SingleShotConnection);
}

void MainWindow::takeLoadedVendors() {
    if (m_closed)
        return;
    VendorLists& lists = m_vendorLoader->lists();
    m_vendorTable = std::move(lists.table);
    // A command given while the lists were still being read owns the status
    // line from then on: its texts are not overwritten.
    const bool stillLoading = m_statusIsLoadingVendors;
    if (stillLoading && lists.failure.isEmpty())
        showStatus(tr("Loaded %1 OUI's").arg(lists.maLCount()));
    // The commands are re-evaluated however the load ends.
    updateActions();
    if (stillLoading && !lists.failure.isEmpty())
        showStatus(lists.failure);
}

QString MainWindow::vendorFileName() const {
    return findVendorFolder(m_vendorLoader->folders()) + QStringLiteral("/oui.txt");
}

QString MainWindow::vendorListsSummary() const {
    // The reading thread owns the lists until it is done.
    if (!m_vendorLoader->isFinished())
        return tr("Vendor lists: none");
    return m_vendorLoader->lists().summary();
}

void MainWindow::clearVendors() {
    m_vendorTable.clear();
}

const OuiRecord* MainWindow::findVendor(std::int32_t oui) const {
    return m_vendorTable.find(oui);
}
