// The floor for start-up: a minimal Qt Widgets window of the same build,
// which prints the monotonic clock at its first paint and exits.
//   bench_startup_minimal [--stay]
// With --stay the window stays open, idle, until SIGTERM.
#include <QApplication>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace {

long long MonotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

class TMinimalWindow : public QWidget {
public:
    explicit TMinimalWindow(bool stay) : FStay(stay) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (FPainted)
            return;
        FPainted = true;
        std::printf("PAINTED %lld\n", MonotonicNanoseconds());
        std::fflush(stdout);
        if (!FStay)
            QTimer::singleShot(0, this, &QWidget::close);
    }

private:
    bool FStay;
    bool FPainted = false;
};

void Mark(const char* phase) {
    std::printf("%s %lld\n", phase, MonotonicNanoseconds());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    Mark("MAIN");
    const bool stay = argc > 1 && std::strcmp(argv[1], "--stay") == 0;
    QApplication application(argc, argv);
    Mark("APPLICATION");
    TMinimalWindow window(stay);
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(367, 270);
    Mark("CREATED");
    window.show();
    Mark("SHOWN");
    return QApplication::exec();
}
