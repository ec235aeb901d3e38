#include "app/Application.h"

#include "app/AppIcon.h"

#include <QMessageBox>

#include <exception>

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
