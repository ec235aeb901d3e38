// The main window with this system's own services, as the program runs it.
#pragma once

#include "app/MainWindow.h"
#include "platform/LinuxNetworkServices.h"

// The services are a base declared first, so they outlive the window.
class LinuxMainWindow : private LinuxNetworkServices, public MainWindow {
public:
    explicit LinuxMainWindow(QWidget* parent = nullptr) : MainWindow(services(), parent) {}
    // Reads the vendor lists from these folders instead of the standard ones.
    explicit LinuxMainWindow(const QStringList& vendorFolders, QWidget* parent = nullptr)
        : MainWindow(services(), vendorFolders, parent) {}
};
