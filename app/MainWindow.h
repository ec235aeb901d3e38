// The main window: the fields, the commands and the status line. It turns
// what the user types into calls of the action engine, and the engine's
// signals into fields, enabled commands and status texts.
#pragma once

#include "app/NameComboBox.h"
#include "core/ActionController.h"
#include "core/Addresses.h"
#include "core/KnownComputers.h"
#include "core/NetworkServices.h"
#include "platform/OuiTable.h"
#include "platform/VendorListLoader.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class ComputerMemory;
class ComputersDialog;
class HostNameLookup;
class NeighbourSweep;
class NetworkScan;
class NameQuerySocket;
class UpProbe;
class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QStatusBar;
class QWidget;
class ScanDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // computers: the list the Name field offers and remembers into; none
    // (nullptr) offers and remembers nothing. relay: wakes a remembered
    // computer that has a relay; none: such a wake fails.
    explicit MainWindow(const NetworkServices& services, QWidget* parent = nullptr,
                        KnownComputers* computers = nullptr, WakeRelay* relay = nullptr);
    // The vendor lists are read from the first of these folders that holds
    // an oui.txt (by default standardVendorFolders()).
    MainWindow(const NetworkServices& services, const QStringList& vendorFolders,
               QWidget* parent = nullptr, KnownComputers* computers = nullptr,
               WakeRelay* relay = nullptr);
    // Takes the lists from a loader already under way (started before the
    // application object, so that they are read while Qt starts up).
    MainWindow(const NetworkServices& services, std::unique_ptr<VendorListLoader> vendorLoader,
               QWidget* parent = nullptr, KnownComputers* computers = nullptr,
               WakeRelay* relay = nullptr);
    ~MainWindow() override;

    ActionController& controller() { return *m_controller; }

    // The services a network scan needs beside the window's own (its vendor
    // lists, its computers, and the interfaces its datagram socket can
    // broadcast from). Until they are given, File > Scan Network is disabled.
    struct ScanServices {
        NeighbourSweep& sweep;
        NameQuerySocket& nameQueries;
        HostNameLookup& hostNames;
    };
    // Makes the window's scan engine on them; they must outlive the window.
    void setScanServices(const ScanServices& services);
    // The engine File > Scan Network runs; none before setScanServices.
    NetworkScan* networkScan() const { return m_scan.get(); }
    // The scan window, once File > Scan Network has opened it.
    ScanDialog* scanDialog() const { return m_scanDialog; }
    void showScanDialog();

    void showStatus(const QString& text);
    void updateActions();

    // Vendor table: read on a thread of its own from the loader's start (the
    // program's, or the window's creation), and taken into use by the first
    // loadVendors once that reading is done.
    OuiTable& vendorTable() { return m_vendorTable; }
    // Set by the first loadVendors, whatever the outcome: the lists are read
    // only once.
    bool vendorsLoaded() const { return m_vendorsLoaded; }
    // The MA-L list read: oui.txt in the first of the vendor folders that
    // holds one, else in the first folder (whose open failure then names the
    // place the user can put the file).
    QString vendorFileName() const;
    // The About box's line on the lists in use.
    QString vendorListsSummary() const;
    void loadVendors();
    void clearVendors();
    const OuiRecord* findVendor(std::int32_t oui) const;
    void showVendorOf(const MacAddress& mac);

    // Remembered computers.
    void loadComputers();
    // Fills the MAC and vendor fields when the name is a known computer.
    void fillFromName(const QString& name);
    void forgetComputer(const QString& name);
    // File > Computers; the dialog once it has been opened.
    void showComputersDialog();
    ComputersDialog* computersDialog() const { return m_computersDialog; }

    // Settings and About.
    void loadSettings();
    void saveSettings();
    void showAbout();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void initialize();
    void finalize();
    void createActions();
    void createControls();
    void createMenu();
    void connectController();
    QLineEdit* fieldEdit(ActionController::Field field) const;
    void showVendor(const std::optional<Vendor>& vendor);
    void takeLoadedVendors();
    void connectComputers();
    void wakeUp();
    // The remembered computer in the Name field when it is woken through a
    // relay: it has one, and the MAC field holds its MAC address.
    std::optional<KnownComputer> computerWithRelay() const;
    // Forget is for a remembered computer in the Name field.
    void updateForget();

    std::unique_ptr<VendorListLoader> m_vendorLoader;
    OuiTable m_vendorTable;
    bool m_vendorsLoaded = false;
    // The status line still shows "Loading OUI's...": no command has spoken since.
    bool m_statusIsLoadingVendors = false;
    // Closed: a load still queued or under way shows nothing.
    bool m_closed = false;
    std::unique_ptr<VendorLookup> m_vendors;
    ActionController* m_controller = nullptr;
    KnownComputers* m_computers = nullptr;
    ComputerMemory* m_memory = nullptr;
    // The engine is writing the Name field: that is no choice of the user's.
    bool m_engineWritesName = false;
    // The MAC text the Name field last filled in.
    QString m_filledMac;
    // The broadcast interfaces a scan may use are this socket's.
    DatagramSocket* m_udp = nullptr;
    UpProbe* m_upProbe = nullptr; // the scan's too: it confirms the kernel's old entries
    std::unique_ptr<NetworkScan> m_scan;
    // Which computers a scan found are up.
    std::unique_ptr<UpCheck> m_upCheck;
    ScanDialog* m_scanDialog = nullptr;
    ComputersDialog* m_computersDialog = nullptr;

    // Controls and commands; each object name is its member's name without "m_".
    QWidget* m_centralWidget = nullptr;
    QGroupBox* m_computerGroup = nullptr;
    NameComboBox* m_nameEdit = nullptr;
    QLineEdit* m_addressEdit = nullptr;
    QLineEdit* m_macEdit = nullptr;
    QLineEdit* m_vendorEdit = nullptr;
    QLineEdit* m_vendorAddressEdit = nullptr;
    QPushButton* m_wakeUpButton = nullptr;
    QPushButton* m_getMacButton = nullptr;
    QPushButton* m_pingButton = nullptr;
    QPushButton* m_stopButton = nullptr;
    QGroupBox* m_optionsGroup = nullptr;
    QCheckBox* m_useArpCheck = nullptr;
    QCheckBox* m_useNetBiosCheck = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QLabel* m_statusLabel = nullptr;
    QAction* m_exitAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QAction* m_wakeUpAction = nullptr;
    QAction* m_getMacAction = nullptr;
    QAction* m_pingAction = nullptr;
    QAction* m_stopAction = nullptr;
    QAction* m_useArpAction = nullptr;
    QAction* m_useNetBiosAction = nullptr;
    QAction* m_forgetAction = nullptr;
    QAction* m_computersAction = nullptr;
    QAction* m_scanNetworkAction = nullptr;
};
