#include "app/Application.h"

#include "app/AppIcon.h"
#include "platform/ProcessPriority.h"

#include <QImage>
#include <QImageReader>
#include <QList>
#include <QMessageBox>

#include <exception>
#include <system_error>
#include <utility>

namespace {

// The program's icon, read on a worker thread for the windows to take.
class ProgramIconEvent : public QEvent {
public:
    static constexpr Type Kind = Type(User + 1);
    explicit ProgramIconEvent(QList<QImage> images) : QEvent(Kind), images(std::move(images)) {}
    QList<QImage> images;
};

} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Lanrouse"));
    setApplicationDisplayName(QStringLiteral("Lanrouse"));
    // The desktop entry's id: Wayland compositors and task bars match the
    // window to its entry and icon by it.
    setDesktopFileName(QStringLiteral(LANROUSE_APP_ID));
    // A logout, kill or Ctrl+C closes the windows as Exit does, so the
    // settings are saved as usual.
    connect(&m_terminationSignals, &TerminationSignals::received, this, [] { closeAllWindows(); });

    // Qt reads its own icons (the menu bar's extension button) asking every
    // image format plugin first: loading the plugins here, on a worker
    // thread, takes them off the window's way. The same thread then reads
    // the program's icon, which the windows take once it is there. Without
    // a thread to spare, both are read on this one.
    try {
        m_imageWarmUp.startAwaited(
            [] {
                QImageReader reader(QStringLiteral(":/icons/lanrouse-32.png"));
                reader.canRead();
                // The icon can come after the window's first paint: read at
                // a lower priority...
                ProcessPriority::lowerCallingThread();
                return readAppIconImages();
            },
            [this](QList<QImage> images) {
                // ...and taken after the events waiting when it arrives.
                QCoreApplication::postEvent(this, new ProgramIconEvent(std::move(images)),
                                            Qt::LowEventPriority);
            });
    } catch (const std::system_error&) {
        setWindowIcon(appIcon());
    }
    // The window's first text needs the font configuration.
    waitForFontConfig();
}

void Application::customEvent(QEvent* event) {
    if (event->type() == ProgramIconEvent::Kind)
        setWindowIcon(appIcon(static_cast<ProgramIconEvent*>(event)->images));
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showException(QString::fromUtf8(error.what()));
    }
    return false;
}

void Application::showException(const QString& message) {
    QMessageBox::critical(activeWindow(), applicationDisplayName(), message);
}
