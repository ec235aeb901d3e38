// The window's side of the remembered computers: the Name field's list,
// filling the MAC from a known name, remembering after each command that
// ends in "OK", Forget, and File > Computers.
#include "app/ComputersDialog.h"
#include "app/MainWindow.h"
#include "app/NameComboBox.h"
#include "core/ComputerMemory.h"

#include <QAction>
#include <QLineEdit>

void MainWindow::connectComputers() {
    if (!m_computers)
        return;
    m_memory = new ComputerMemory(*m_controller, *m_computers, this);
    connect(m_memory, &ComputerMemory::remembered, this, &MainWindow::loadComputers);
    // A save that ended in failure, a Forget's too, is said when it ends.
    connect(m_computers, &KnownComputers::saveFinished, this, [this](quint64, bool saved) {
        const SaveFailure failure = m_computers->lastSaveFailure();
        if (!saved && !failure.file.isEmpty())
            showStatus(tr("Could not save %1: %2").arg(failure.file, failure.reason));
    });
    connect(m_nameEdit, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!m_engineWritesName && !m_controller->busy())
            fillFromName(text);
        updateForget();
    });
    // Another window may have saved since: the list opens as it is now.
    connect(m_nameEdit, &NameComboBox::popupAboutToShow, this, &MainWindow::loadComputers);
    connect(m_nameEdit, &NameComboBox::forgetRequested, this, &MainWindow::forgetComputer);
    connect(m_forgetAction, &QAction::triggered, this,
            [this] { forgetComputer(m_nameEdit->text()); });
}

void MainWindow::loadComputers() {
    if (!m_computers)
        return;
    m_nameEdit->setComputers(m_computers->all());
    const QString notice = m_computers->takeNotice();
    if (!notice.isEmpty())
        showStatus(notice);
}

void MainWindow::fillFromName(const QString& name) {
    const auto computer = m_computers->find(name);
    if (!computer) {
        // A name that no longer matches (a completion taken back, a letter
        // more) takes back the MAC it filled; a MAC typed by hand stays.
        if (!m_filledMac.isEmpty() && m_macEdit->text() == m_filledMac) {
            m_macEdit->clear();
            m_vendorEdit->clear();
            m_vendorAddressEdit->clear();
        }
        m_filledMac.clear();
        return;
    }
    m_filledMac = macAddressText(computer->mac);
    m_macEdit->setText(m_filledMac);
    m_vendorEdit->clear();
    m_vendorAddressEdit->clear();
    showVendorOf(computer->mac);
}

std::optional<KnownComputer> MainWindow::computerWithRelay() const {
    if (!m_computers)
        return std::nullopt;
    const auto computer = m_computers->find(m_nameEdit->text());
    if (!computer || computer->source != KnownComputer::Source::Remembered ||
        computer->relay.isEmpty() || macFromText(m_macEdit->text().trimmed()) != computer->mac)
        return std::nullopt;
    return computer;
}

void MainWindow::forgetComputer(const QString& name) {
    if (!m_computers || !m_computers->forget(name))
        return;
    loadComputers();
    updateForget();
}

void MainWindow::showComputersDialog() {
    if (!m_computers)
        return;
    if (!m_computersDialog) {
        m_computersDialog = new ComputersDialog(*m_computers, this);
        connect(m_computersDialog, &ComputersDialog::computersChanged, this, [this] {
            loadComputers();
            // The MAC field follows the name's computer as the dialog left it.
            if (!m_controller->busy())
                fillFromName(m_nameEdit->text());
            updateForget();
        });
    }
    m_computersDialog->show();
    m_computersDialog->raise();
    m_computersDialog->activateWindow();
}

void MainWindow::updateForget() {
    const auto computer = m_computers->find(m_nameEdit->text());
    m_forgetAction->setEnabled(computer && computer->source == KnownComputer::Source::Remembered);
}
