// The floor for start-up: a minimal Qt Widgets window of the same build,
// which prints the monotonic clock at its first paint and exits.
//   bench_startup_minimal [--stay] [--text] [--field]
// With --stay the window stays open, idle, until SIGTERM. With --text its
// first paint draws one line of text, which a blank window never needs the
// font system for. With --field it holds one line edit with the focus, whose
// text cursor blinks: the floor for an idle window with the focus in a field.
#include "BenchClock.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace {

class MinimalWindow : public QWidget {
public:
    MinimalWindow(bool stay, bool text) : m_stay(stay), m_text(text) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (m_painted)
            return;
        m_painted = true;
        if (m_text) {
            QPainter painter(this);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("Loaded 32530 OUI's"));
        }
        std::printf("PAINTED %lld\n", monotonicNanoseconds());
        std::fflush(stdout);
        if (!m_stay)
            QTimer::singleShot(0, this, &QWidget::close);
    }

private:
    bool m_stay;
    bool m_text;
    bool m_painted = false;
};

} // namespace

int main(int argc, char** argv) {
    mark("MAIN");
    bool stay = false;
    bool text = false;
    bool field = false;
    for (int index = 1; index < argc; ++index) {
        stay = stay || std::strcmp(argv[index], "--stay") == 0;
        text = text || std::strcmp(argv[index], "--text") == 0;
        field = field || std::strcmp(argv[index], "--field") == 0;
    }
    QApplication application(argc, argv);
    mark("APPLICATION");
    MinimalWindow window(stay, text);
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(367, 270);
    if (field) {
        auto* edit = new QLineEdit(&window);
        edit->setGeometry(60, 20, 200, edit->sizeHint().height());
        edit->setFocus();
    }
    mark("CREATED");
    window.show();
    mark("SHOWN");
    return QApplication::exec();
}
