// The field that repaints by itself must look exactly as a plain QLineEdit
// over the same parent: its rounded frame's corners show what the parent
// paints there, after a whole repaint and after a blink-sized one.
#include "app/OpaqueLineEdit.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

namespace {

// A parent whose every pixel differs from its neighbours: a corner taken
// from the wrong place shows.
class PatternedBox : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent* event) override {
        QGroupBox::paintEvent(event);
        QPainter painter(this);
        for (int y = 0; y < height(); ++y)
            for (int x = y % 2; x < width(); x += 2)
                painter.fillRect(x, y, 1, 1, QColor((x * 7) % 256, (y * 13) % 256, 128, 128));
    }
};

enum class Grab { Window, Parent };

QImage render(bool opaque, bool focus, const QString& text, int height, Grab grab) {
    QWidget top;
    top.resize(300, 140);
    auto* box = new PatternedBox(QStringLiteral("Remo&te"), &top);
    box->setGeometry(10, 10, 280, 120);
    QLineEdit* edit = opaque ? new OpaqueLineEdit(box) : new QLineEdit(box);
    edit->setGeometry(37, 41, 150, height);
    top.show();
    if (!QTest::qWaitForWindowExposed(&top))
        return {};
    if (focus)
        edit->setFocus();
    edit->setText(text);
    QTest::qWait(20);
    // Twice the area the text cursor's blink repaints at the left edge.
    for (int blink = 0; blink < 2; ++blink) {
        edit->update(QRect(0, 4, 8, height - 6));
        QTest::qWait(20);
    }
    const QPixmap image =
        grab == Grab::Window ? top.screen()->grabWindow(top.winId()) : box->grab();
    return image.toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace

class TestOpaqueLineEdit : public QObject {
    Q_OBJECT
private slots:
    void looksAsAPlainLineEdit_data();
    void looksAsAPlainLineEdit();
};

void TestOpaqueLineEdit::looksAsAPlainLineEdit_data() {
    QTest::addColumn<bool>("focus");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("height");
    QTest::addColumn<Grab>("grab");
    QTest::newRow("empty, no focus") << false << QString() << 23 << Grab::Window;
    QTest::newRow("text, focus") << true << QStringLiteral("host.lan") << 23 << Grab::Window;
    QTest::newRow("blink into the corners") << true << QString() << 21 << Grab::Window;
    QTest::newRow("the parent grabbed") << true << QStringLiteral("x") << 21 << Grab::Parent;
}

void TestOpaqueLineEdit::looksAsAPlainLineEdit() {
    QFETCH(bool, focus);
    QFETCH(QString, text);
    QFETCH(int, height);
    QFETCH(Grab, grab);
    const QImage plain = render(false, focus, text, height, grab);
    const QImage opaque = render(true, focus, text, height, grab);
    QVERIFY(!plain.isNull());
    QCOMPARE(opaque.size(), plain.size());
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            if (opaque.pixel(x, y) != plain.pixel(x, y))
                QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, a plain line edit's %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(opaque.pixel(x, y), 8, 16)
                                     .arg(plain.pixel(x, y), 8, 16)));
}

QTEST_MAIN(TestOpaqueLineEdit)
#include "tst_OpaqueLineEdit.moc"
