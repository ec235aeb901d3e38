#include "app/Application.h"

#include "app/AppIcon.h"

#include <QImageReader>
#include <QMessageBox>

#include <exception>
#include <system_error>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lanrouse"));
    setApplicationDisplayName(QStringLiteral("Lanrouse"));
    // The desktop entry's id: Wayland compositors and task bars match the
    // window to its entry and icon by it.
    setDesktopFileName(QStringLiteral(LANROUSE_APP_ID));
    setWindowIcon(AppIcon());
    // A logout, kill or Ctrl+C closes the windows as Exit does, so the
    // settings are saved as usual.
    connect(&FTerminationSignals, &TTerminationSignals::Received, this, [] { closeAllWindows(); });

    // Qt reads its own icons (the menu bar's extension button) asking every
    // image format plugin first: loading the plugins here, on a worker
    // thread, takes them off the window's way.
    // Without a thread to spare, the window loads them itself.
    try {
        FImagePluginWarmUp = std::thread([] {
            QImageReader reader(QStringLiteral(":/icons/lanrouse-32.png"));
            reader.canRead();
        });
    } catch (const std::system_error&) {
    }
    // The window's first text needs the font configuration.
    WaitForFontConfig();
}

Application::~Application() {
    if (FImagePluginWarmUp.joinable())
        FImagePluginWarmUp.join();
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromUtf8(error.what()));
    }
    return false;
}

void Application::ShowException(const QString& message) {
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}
