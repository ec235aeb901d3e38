// The main window with this system's own services, as the program runs it.
#pragma once

#include "app/MainWindow.h"
#include "core/EthersFile.h"
#include "platform/ComputerStore.h"
#include "platform/LinuxNetworkServices.h"
#include "platform/LinuxScanServices.h"
#include "platform/VendorListLoader.h"

#include <memory>
#include <utility>

// The user's remembered computers and the system's /etc/ethers.
struct LinuxComputers {
    ComputerStore computers{ComputerStore::defaultPath(), EthersFile::defaultPath()};
};

// The services are bases declared first, so they outlive the window.
class LinuxMainWindow : private LinuxNetworkServices,
                        private LinuxScanServices,
                        private LinuxComputers,
                        public MainWindow {
public:
    explicit LinuxMainWindow(QWidget* parent = nullptr)
        : MainWindow(services(), parent, &computers, &relay()) {
        giveScanServices();
    }
    // Reads the vendor lists from these folders instead of the standard ones.
    explicit LinuxMainWindow(const QStringList& vendorFolders, QWidget* parent = nullptr)
        : MainWindow(services(), vendorFolders, parent, &computers, &relay()) {
        giveScanServices();
    }
    // Takes the vendor lists from a loader already under way.
    explicit LinuxMainWindow(std::unique_ptr<VendorListLoader> vendorLoader,
                             QWidget* parent = nullptr)
        : MainWindow(services(), std::move(vendorLoader), parent, &computers, &relay()) {
        giveScanServices();
    }

private:
    void giveScanServices() { setScanServices({sweep(), nameQueries(), hostNames()}); }
};
