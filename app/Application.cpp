#include "app/Application.h"

#include <QIcon>
#include <QMessageBox>
#include <QPixmap>

#include <exception>

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lanrouse"));
    setApplicationDisplayName(QStringLiteral("Lanrouse"));
    setDesktopFileName(QStringLiteral("lanrouse"));
    // Named as PNG: a file name alone makes Qt try every image format plugin
    // (SVG, JPEG, GIF...) on it first, which start-up would wait for.
    setWindowIcon(QIcon(QPixmap(QStringLiteral(":/icons/lanrouse-32.png"), "PNG")));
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
