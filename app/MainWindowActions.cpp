// The window's side of an action: commands go to the engine, and what the
// engine reports goes into the fields, the commands' states and the status line.
#include "app/MainWindow.h"
#include "app/NameComboBox.h"
#include "core/ComputerMemory.h"
#include "core/ForeignText.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

void MainWindow::connectController() {
    using Action = ActionController::Action;
    connect(m_wakeUpAction, &QAction::triggered, this, &MainWindow::wakeUp);
    connect(m_getMacAction, &QAction::triggered, this, [this] {
        m_controller->getMac(m_nameEdit->text(), m_useArpAction->isChecked(),
                             m_useNetBiosAction->isChecked());
    });
    connect(m_pingAction, &QAction::triggered, this,
            [this] { m_controller->ping(m_nameEdit->text()); });
    connect(m_stopAction, &QAction::triggered, m_controller, &ActionController::stop);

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
        m_addressEdit->clear();
        if (action != Action::GetMac)
            return;
        m_macEdit->clear();
        m_vendorEdit->clear();
        m_vendorAddressEdit->clear();
    });
    connect(m_controller, &ActionController::started, this, [this] {
        m_stopAction->setEnabled(true);
        m_wakeUpAction->setEnabled(false);
        updateActions();
    });
    connect(m_controller, &ActionController::addressResolved, this,
            [this](Ipv4Address address) { m_addressEdit->setText(ipToText(address)); });
    connect(m_controller, &ActionController::macFound, this,
            [this](const MacAddress& mac, const std::optional<Vendor>& vendor) {
                m_macEdit->setText(macAddressText(mac));
                showVendor(vendor);
            });
    connect(m_controller, &ActionController::finished, this,
            [this](const ActionController::Result& result) {
                m_wakeUpAction->setEnabled(true);
                m_stopAction->setEnabled(false);
                // "OK" stays first: only the relay is added to it.
                if (result.action == Action::WakeUp && result.succeeded() && !result.via.isEmpty())
                    showStatus(tr("%1 (through %2)").arg(result.status, result.via));
                else
                    showStatus(result.status);
                updateActions();
            });
}

// A remembered computer with a relay is woken through it, at the IP typed or
// else the address it was last seen at there.
void MainWindow::wakeUp() {
    ActionController::WakeUpOptions options;
    options.rememberAs = m_nameEdit->text();
    QString ip = m_addressEdit->text();
    if (const auto computer = computerWithRelay()) {
        options.via = computer->relay;
        if (ip.trimmed().isEmpty())
            ip = computer->lastAddress;
    }
    m_controller->wakeUp(m_macEdit->text(), ip, options);
}

QLineEdit* MainWindow::fieldEdit(ActionController::Field field) const {
    switch (field) {
    case ActionController::Field::Name:
        return m_nameEdit->lineEdit();
    case ActionController::Field::IP:
        return m_addressEdit;
    case ActionController::Field::MAC:
        break;
    }
    return m_macEdit;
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
    m_statusLabel->setText(text);
    // A long message may not fit the bar; its hint shows it whole.
    m_statusLabel->setToolTip(text);
}

void MainWindow::updateActions() {
    m_getMacAction->setEnabled(m_wakeUpAction->isEnabled() &&
                               (m_useArpAction->isChecked() || m_useNetBiosAction->isChecked()));
    m_pingAction->setEnabled(m_wakeUpAction->isEnabled());
    m_useArpAction->setEnabled(m_controller->arpAvailable());
    m_macEdit->setReadOnly(!m_wakeUpAction->isEnabled() &&
                           m_controller->current() == ActionController::Action::GetMac);
}

void MainWindow::showVendorOf(const MacAddress& mac) {
    showVendor(m_vendors->find(mac));
}

void MainWindow::showVendor(const std::optional<Vendor>& vendor) {
    if (!vendor)
        return;
    // The vendor lists are files from elsewhere.
    m_vendorEdit->setText(escapedText(vendor->organization));
    m_vendorAddressEdit->setText(escapedText(vendor->address));
    // Long texts show their beginning, not their tail.
    m_vendorEdit->setCursorPosition(0);
    m_vendorAddressEdit->setCursorPosition(0);
}
