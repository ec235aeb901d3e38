// The window's side of an action: commands go to the engine, and what the
// engine reports goes into the fields, the commands' states and the status line.
#include "app/MainWindow.h"
#include "app/NameComboBox.h"
#include "core/ComputerMemory.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

void MainWindow::connectController() {
    using Action = ActionController::Action;
    connect(actWuWakeUp, &QAction::triggered, this, [this] {
        ActionController::WakeUpOptions options;
        options.rememberAs = txtWuRemoteName->text();
        m_controller->wakeUp(txtWuRemoteMAC->text(), txtWuRemoteIP->text(), options);
    });
    connect(actWuGetMAC, &QAction::triggered, this, [this] {
        m_controller->getMac(txtWuRemoteName->text(), actWuUseARP->isChecked(),
                             actWuUseNBTStat->isChecked());
    });
    connect(actWuPing, &QAction::triggered, this,
            [this] { m_controller->ping(txtWuRemoteName->text()); });
    connect(actWuStop, &QAction::triggered, m_controller, &ActionController::stop);

    connect(m_controller, &ActionController::statusChanged, this, &MainWindow::showStatus);
    connect(m_controller, &ActionController::fieldNormalized, this,
            [this](ActionController::Field field, const QString& text) {
                m_engineWritesName = field == ActionController::Field::Name;
                fieldEdit(field)->setText(text);
                m_engineWritesName = false;
            });
    connect(m_controller, &ActionController::inputRejected, this,
            [this](ActionController::Field field) { fieldEdit(field)->setFocus(); });
    connect(m_controller, &ActionController::resultsCleared, this, [this](Action action) {
        txtWuRemoteIP->clear();
        if (action != Action::GetMac)
            return;
        txtWuRemoteMAC->clear();
        txtWuOrganization->clear();
        txtWuOrgAddress->clear();
    });
    connect(m_controller, &ActionController::started, this, [this] {
        actWuStop->setEnabled(true);
        actWuWakeUp->setEnabled(false);
        updateActions();
    });
    connect(m_controller, &ActionController::addressResolved, this,
            [this](Ipv4Address address) { txtWuRemoteIP->setText(ipToText(address)); });
    connect(m_controller, &ActionController::macFound, this,
            [this](const MacAddress& mac, const std::optional<Vendor>& vendor) {
                txtWuRemoteMAC->setText(macAddressText(mac));
                showVendor(vendor);
            });
    connect(m_controller, &ActionController::finished, this,
            [this](const ActionController::Result& result) {
                actWuWakeUp->setEnabled(true);
                actWuStop->setEnabled(false);
                showStatus(result.status);
                updateActions();
            });
}

QLineEdit* MainWindow::fieldEdit(ActionController::Field field) const {
    switch (field) {
    case ActionController::Field::Name:
        return txtWuRemoteName->lineEdit();
    case ActionController::Field::IP:
        return txtWuRemoteIP;
    case ActionController::Field::MAC:
        break;
    }
    return txtWuRemoteMAC;
}

void MainWindow::initialize() {
    loadSettings();
    // The vendor list is read once the window is up.
    QTimer::singleShot(0, this, &MainWindow::loadVendors);
    // The list of computers after it, so that what went wrong with it stays
    // on the status line.
    QTimer::singleShot(0, this, &MainWindow::loadComputers);
    showStatus(QString());
    updateActions();
}

void MainWindow::finalize() {
    m_controller->stop();
    clearVendors();
    saveSettings();
}

void MainWindow::showStatus(const QString& text) {
    m_statusIsLoadingVendors = false;
    stbStatusPanel->setText(text);
    // A long message may not fit the bar; its hint shows it whole.
    stbStatusPanel->setToolTip(text);
}

void MainWindow::updateActions() {
    actWuGetMAC->setEnabled(actWuWakeUp->isEnabled() &&
                            (actWuUseARP->isChecked() || actWuUseNBTStat->isChecked()));
    actWuPing->setEnabled(actWuWakeUp->isEnabled());
    actWuUseARP->setEnabled(m_controller->arpAvailable());
    txtWuRemoteMAC->setReadOnly(!actWuWakeUp->isEnabled() &&
                                m_controller->current() == ActionController::Action::GetMac);
}

void MainWindow::showVendorOf(const MacAddress& mac) {
    showVendor(m_vendors->find(mac));
}

void MainWindow::showVendor(const std::optional<Vendor>& vendor) {
    if (!vendor)
        return;
    txtWuOrganization->setText(vendor->organization);
    txtWuOrgAddress->setText(vendor->address);
    // Long texts show their beginning, not their tail.
    txtWuOrganization->setCursorPosition(0);
    txtWuOrgAddress->setCursorPosition(0);
}
