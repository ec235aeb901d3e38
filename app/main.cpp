#include "app/Application.h"
#include "app/LinuxMainWindow.h"
#include "platform/Translations.h"
#include "platform/VendorListLoader.h"

#include <memory>
#include <utility>

// The window's entry: the lanrouse program (cli/main.cpp) loads this module
// and calls it when it is started without a command.
extern "C" __attribute__((visibility("default"))) int lanrouseWindowMain(int argc, char** argv) {
    // The vendor lists are read from the first moment, while Qt starts up
    // and the window is built.
    auto vendorLoader = std::make_unique<VendorListLoader>(standardVendorFolders());
    Application application(argc, argv);
    installTranslations(application);
    LinuxMainWindow window(std::move(vendorLoader));
    window.show();
    return Application::exec();
}
