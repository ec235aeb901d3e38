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
class TPaintWatch : public QObject {
public:
    TPaintWatch(MainWindow& form, bool stay) : FForm(form), FStay(stay) {
        form.panMain->installEventFilter(this);
        form.stbStatusPanel->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint)
            return false;
        const long long now = MonotonicNanoseconds();
        if (watched == FForm.panMain && !FPainted) {
            FPainted = true;
            std::printf("PAINTED %lld\n", now);
            std::fflush(stdout);
        } else if (watched == FForm.stbStatusPanel && !FLoaded &&
                   FForm.stbStatusPanel->text().startsWith(QLatin1String("Loaded "))) {
            FLoaded = true;
            std::printf("LOADED %lld %s\n", now, qPrintable(FForm.stbStatusPanel->text()));
            std::fflush(stdout);
            if (!FStay)
                QTimer::singleShot(0, &FForm, &MainWindow::close);
        }
        return false;
    }

private:
    MainWindow& FForm;
    bool FStay;
    bool FPainted = false;
    bool FLoaded = false;
};

} // namespace

int main(int argc, char** argv) {
    Mark("MAIN");
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    auto vendorLoader = std::make_unique<VendorListLoader>(StandardVendorFolders());
    Application application(argc, argv);
    Mark("APPLICATION");

    LinuxMainWindow frmMain(std::move(vendorLoader));
    Mark("CREATED");
    TPaintWatch watch(frmMain, stay);
    frmMain.show();
    Mark("SHOWN");
    return Application::exec();
}
