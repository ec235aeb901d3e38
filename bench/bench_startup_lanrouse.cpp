// Lanrouse's own start-up, set up as the program's entry point does it,
// watched from beside the window: prints the monotonic clock when the
// window first paints and when the status line first paints "Loaded ...".
//   bench_startup_lanrouse [--stay]
// Without --stay it exits once the vendor list shows as loaded; with it the
// window stays open, idle, until SIGTERM.
#include "BenchClock.h"
#include "app/Application.h"
#include "app/LinuxMainWindow.h"

#include "platform/VendorListLoader.h"

#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Reports the first paint of the window and of the status line's "Loaded".
class PaintWatch : public QObject {
public:
    PaintWatch(MainWindow& form, bool stay)
        : m_form(form), m_panel(form.findChild<QWidget*>(QStringLiteral("centralWidget"))),
          m_status(form.findChild<QLabel*>(QStringLiteral("statusLabel"))), m_stay(stay) {
        m_panel->installEventFilter(this);
        m_status->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        const long long now = monotonicNanoseconds();
        if (watched == m_panel && !m_painted) {
            m_painted = true;
            std::printf("PAINTED %lld\n", now);
            std::fflush(stdout);
        } else if (watched == m_status && !m_loaded &&
                   m_status->text().startsWith(QLatin1String("Loaded "))) {
            m_loaded = true;
            std::printf("LOADED %lld %s\n", now, qPrintable(m_status->text()));
            std::fflush(stdout);
            if (!m_stay)
                QTimer::singleShot(0, &m_form, &MainWindow::close);
        }
        return false;
    }

private:
    MainWindow& m_form;
    QWidget* m_panel;
    QLabel* m_status;
    bool m_stay;
    bool m_painted = false;
    bool m_loaded = false;
};

} // namespace

int main(int argc, char** argv) {
    mark("MAIN");
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    auto vendorLoader = std::make_unique<VendorListLoader>(standardVendorFolders());
    Application application(argc, argv);
    mark("APPLICATION");

    LinuxMainWindow window(std::move(vendorLoader));
    mark("CREATED");
    PaintWatch watch(window, stay);
    window.show();
    mark("SHOWN");
    return Application::exec();
}
