// Help, About: a fresh modal window with the program's texts, closed by its
// button, Enter, Esc or its close box.
#include "WindowParts.h"
#include "app/AboutDialog.h"
#include "app/LinuxMainWindow.h"
#include "app/PaletteContrast.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>

namespace {

// The About window the main window shows now; a closed one waiting to be
// released does not count.
AboutDialog* shownAbout(const QWidget& window) {
    // Searches the whole child tree and gives null when no About window is visible. runAbout hands
    // that null straight to its inspect function, so each inspect has to check the pointer before
    // using it.
    for (AboutDialog* about : window.findChildren<AboutDialog*>())
        if (about->isVisible())
            return about;
    return nullptr;
}

// The About window's parts, found by their object names.
QLabel* labelOf(const AboutDialog* about, const char* name) {
    return about->findChild<QLabel*>(QLatin1String(name));
}

QPushButton* okButtonOf(const AboutDialog* about) {
    return about->findChild<QPushButton*>(QStringLiteral("okButton"));
}

// A dark scheme as desktops give it: light text on dark grey.
QPalette darkPalette() {
    QPalette palette;
    const QColor text(230, 230, 230);
    // Only the first element names std::pair, which fixes the element type of the list; the braces
    // after it convert to that type. Role and colour order must therefore match the first pair.
    for (const auto& [role, colour] : {std::pair{QPalette::Window, QColor(45, 45, 48)},
                                       {QPalette::WindowText, text},
                                       {QPalette::Base, QColor(30, 30, 30)},
                                       {QPalette::AlternateBase, QColor(53, 53, 53)},
                                       {QPalette::Text, text},
                                       {QPalette::Button, QColor(53, 53, 53)},
                                       {QPalette::ButtonText, text},
                                       {QPalette::ToolTipBase, QColor(53, 53, 53)},
                                       {QPalette::ToolTipText, text},
                                       {QPalette::Highlight, QColor(42, 130, 218)},
                                       {QPalette::HighlightedText, Qt::black},
                                       {QPalette::Link, QColor(110, 170, 255)},
                                       {QPalette::PlaceholderText, QColor(150, 150, 150)}})
        palette.setColor(role, colour);
    // setColor without a group fills the active, inactive and disabled groups alike, so the
    // disabled greys have to be written after the loop above. Set earlier, they would be
    // overwritten by the light text colour.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return palette;
}

// High contrast: white on black, whose link colour is as dark as navy.
QPalette highContrastPalette() {
    QPalette palette;
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button,
                                           QPalette::AlternateBase, QPalette::ToolTipBase})
        palette.setColor(role, Qt::black);
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::ToolTipText})
        palette.setColor(role, Qt::white);
    // By the WCAG formula this navy has a luminance of about 0.016, which gives (0.016 + 0.05) /
    // 0.05, about 1.3 to 1 on black. A window that took its text colour from Link without checking
    // would fail checkReadable.
    palette.setColor(QPalette::Link, QColor(0, 0, 0x80));
    return palette;
}

// Fusion with the given palette for one test row; the default again after.
class PaletteScope {
public:
    // A scheme other than "dark" and "high contrast" changes nothing: the early return leaves
    // m_style empty, and the destructor reads that as nothing to restore.
    explicit PaletteScope(const QString& scheme) {
        if (scheme == QLatin1String("dark"))
            QApplication::setPalette(darkPalette());
        else if (scheme == QLatin1String("high contrast"))
            QApplication::setPalette(highContrastPalette());
        else
            return;
        // The name is noted before setStyle, because QApplication deletes the old style when it
        // takes a new one. A kept pointer would dangle; a name can be used to create the style
        // again.
        m_style = QApplication::style()->name();
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    }
    ~PaletteScope() {
        if (m_style.isEmpty())
            return;
        // The style goes back first, since the next line asks the style now in force for its
        // standard palette. In the other order the palette would come from Fusion.
        QApplication::setStyle(QStyleFactory::create(m_style));
        QApplication::setPalette(QApplication::style()->standardPalette());
    }

private:
    // Name of the style to put back; empty means that this scope changed nothing.
    QString m_style;
};

// Every text of the window stands out from what it is drawn on.
void checkReadable(QWidget* window) {
    // A failed QVERIFY2 returns from this helper only: the test is marked as failed, but its
    // caller carries on. Labels without text, such as the picture label and the empty comment
    // label, have nothing to read and are skipped.
    for (const QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue;
        const QPalette palette = label->palette();
        const double ratio =
            contrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window));
        // 4.5 to 1 is the WCAG AA minimum for text of normal size.
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1: contrast %2").arg(label->objectName()).arg(ratio)));
    }
    // Line edits draw their text on Base, not on Window, so they are measured with a different
    // pair of colours than the labels.
    for (const QLineEdit* edit : window->findChildren<QLineEdit*>()) {
        const QPalette palette = edit->palette();
        const double ratio =
            contrastRatio(palette.color(QPalette::Text), palette.color(QPalette::Base));
        QVERIFY2(ratio >= 4.5,
                 qPrintable(QStringLiteral("%1: contrast %2").arg(edit->objectName()).arg(ratio)));
    }
}

} // namespace

// Most tests go through runAbout, which builds a main window of its own for each call.
// freshWindowEachTime and screenshots open the dialog themselves, because they need the main
// window before or after the modal loop.
class TestAboutDialog : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void showsTexts();
    void closes_data();
    void closes();
    void freshWindowEachTime();
    void readableUnderEveryPalette_data();
    void readableUnderEveryPalette();
    void screenshots_data();
    void screenshots();

private:
    // Runs Help, About with inspect called inside its modal loop; false when
    // the window did not close by itself.
    bool runAbout(const std::function<void(AboutDialog*)>& inspect);

    // Lives as long as the test object, so the configuration folder exists for all the windows
    // built here and is removed at the end.
    QTemporaryDir m_config;
};

void TestAboutDialog::initTestCase() {
    QVERIFY(m_config.isValid());
    // Set before the first main window is built, so that settings looked up through
    // XDG_CONFIG_HOME are found in the temporary folder and not in the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

// Also false when the main window never gets on screen, in which case inspect was not called.
// inspect has to close the dialog itself, usually as its last step; otherwise the guard ends it
// and the result is false.
bool TestAboutDialog::runAbout(const std::function<void(AboutDialog*)>& inspect) {
    LinuxMainWindow window;
    const WindowParts ui(window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    bool hung = false;
    // Queued before the action is triggered, because trigger() does not return until the dialog is
    // closed. The zero timer fires once the dialog's own event loop runs, and by then shownAbout
    // can find the window.
    QTimer::singleShot(0, &window, [&] { inspect(shownAbout(window)); });
    // A window that does not close would block the test: end it and fail.
    QTimer guard;
    guard.setSingleShot(true);
    connect(&guard, &QTimer::timeout, &window, [&] {
        hung = true;
        if (AboutDialog* about = shownAbout(window))
            about->done(QDialog::Rejected);
    });
    // 20 seconds are ample for the checks of one dialog. When they run out, done() ends the modal
    // loop, trigger() below returns and hung turns the result to false.
    guard.start(20000);
    ui.aboutAction->trigger();
    guard.stop();
    return !hung;
}

void TestAboutDialog::showsTexts() {
    // A check that fails inside this function leaves only the function, before the click at its
    // end. The dialog then stays open until the guard closes it, so such a failure takes 20
    // seconds and also fails the check of closed.
    const bool closed = runAbout([&](AboutDialog* about) {
        QVERIFY(about);
        QVERIFY(about->isVisible());
        QVERIFY(about->isModal());
        QCOMPARE(QApplication::activeModalWidget(), about);
        QCOMPARE(about->windowTitle(), QStringLiteral("About"));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(about->minimumSize(), about->maximumSize());
        QVERIFY(!(about->windowFlags() & Qt::WindowMinMaxButtonsHint));
        QVERIFY(about->width() >= 292 && about->height() >= 150);
        // Both are top-level windows, so both geometries are in screen coordinates. The distance
        // is |dx| + |dy|, and the limit of 2 leaves room for halves rounded in each direction: an
        // offset of (1, 1) passes, (2, 1) does not.
        const QPoint offset = about->geometry().center() -
                              qobject_cast<QWidget*>(about->parent())->geometry().center();
        QVERIFY2(offset.manhattanLength() <= 2, "centred on the main window");

        const QLabel* name = labelOf(about, "nameLabel");
        const QLabel* platform = labelOf(about, "platformLabel");
        const QLabel* version = labelOf(about, "versionLabel");
        const QLabel* comment = labelOf(about, "commentLabel");
        const QLabel* icon = labelOf(about, "iconLabel");
        const QPushButton* ok = okButtonOf(about);
        QVERIFY(name && platform && version && comment && icon && ok);
        QCOMPARE(name->text(), QStringLiteral("Lanrouse"));
        QVERIFY(name->font().bold());
        QCOMPARE(name->font().pixelSize(), 16);
        QCOMPARE(name->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
        QCOMPARE(platform->text(), QStringLiteral("for Linux"));
        QCOMPARE(platform->font().pixelSize(), 12);
        QCOMPARE(platform->palette().color(QPalette::WindowText), QColor(0, 0, 0x80));
        QCOMPARE(version->text(), QStringLiteral("Version 1.0.1 (2003-01-12)"));
        QCOMPARE(version->font().pixelSize(), 12);
        QCOMPARE(comment->text(), QString());
        QVERIFY(icon->pixmap().size() == QSize(32, 32));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->toolTip(), QStringLiteral("Close About Dialog"));
        // Everything lies inside the window.
        for (QWidget* child : about->findChildren<QWidget*>())
            QVERIFY2(QRect(QPoint(0, 0), about->size())
                         .contains(QRect(child->mapTo(about, QPoint(0, 0)), child->size())),
                     qPrintable(child->objectName()));
        okButtonOf(about)->click();
    });
    QVERIFY(closed);
}

void TestAboutDialog::closes_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Enter") << "Enter";
    QTest::newRow("keypad Enter") << "keypad Enter";
    QTest::newRow("Esc") << "Esc";
    QTest::newRow("close box") << "close box";
    QTest::newRow("OK button") << "OK button";
}

void TestAboutDialog::closes() {
    QFETCH(QString, how);
    // QPointer turns null when the dialog is deleted, which is how the test tells a released
    // window from one that is merely hidden.
    QPointer<AboutDialog> shown;
    const bool closed = runAbout([&](AboutDialog* about) {
        QVERIFY(about);
        shown = about;
        // Keys go where a user's would, to the focused child, and reach the dialog when the child
        // does not use them. Without a focused child they are sent to the dialog itself.
        QWidget* target = about->focusWidget() ? about->focusWidget() : about;
        if (how == QLatin1String("Enter"))
            QTest::keyClick(target, Qt::Key_Return);
        else if (how == QLatin1String("keypad Enter"))
            QTest::keyClick(target, Qt::Key_Enter, Qt::KeypadModifier);
        else if (how == QLatin1String("Esc"))
            QTest::keyClick(target, Qt::Key_Escape);
        else if (how == QLatin1String("close box"))
            QVERIFY(about->windowHandle() && about->windowHandle()->close());
        else
            QTest::mouseClick(okButtonOf(about), Qt::LeftButton);
    });
    QVERIFY2(closed, "the About window stayed open");
    // Here the dialog may be gone already or hidden and waiting for its deletion, and both are
    // fine. The flush that follows settles it.
    QVERIFY(shown.isNull() || !shown->isVisible());
    // Released once the messages queued for it are handled.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(shown.isNull());
}

void TestAboutDialog::freshWindowEachTime() {
    // One main window serves both rounds; runAbout would build a new one each time and could not
    // show that the same window makes a new dialog.
    LinuxMainWindow window;
    const WindowParts ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    int destroyed = 0;
    QList<QPointer<AboutDialog>> shown;
    for (int i = 0; i < 2; ++i) {
        QTimer::singleShot(0, &window, [&] {
            AboutDialog* about = shownAbout(window);
            QVERIFY(about);
            QVERIFY(about->isVisible());
            connect(about, &QObject::destroyed, &window, [&] { ++destroyed; });
            shown.append(about);
            QTest::keyClick(about, Qt::Key_Escape);
        });
        ui.aboutAction->trigger();
        // A pending deletion is normally carried out when control returns to the event loop, which
        // does not happen inside a test function. Flushing it here makes the count below exact: 1
        // after the first round, 2 after the second. A dialog kept for reuse would leave it at 0.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(destroyed, i + 1);
    }
    // Two entries show that the checks in the timer function were passed in both rounds, since a
    // failure there would return before the append.
    QCOMPARE(shown.size(), 2);
    QVERIFY(shown[0].isNull() && shown[1].isNull());
}

void TestAboutDialog::readableUnderEveryPalette_data() {
    QTest::addColumn<QString>("scheme");
    QTest::newRow("light") << "light";
    QTest::newRow("dark") << "dark";
    QTest::newRow("high contrast") << "high contrast";
}

void TestAboutDialog::readableUnderEveryPalette() {
    QFETCH(QString, scheme);
    // Declared before the window, so the widgets are built under the scheme and destroyed before
    // the old style and palette return.
    const PaletteScope palette(scheme);
    LinuxMainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    checkReadable(&window);
    const bool closed = runAbout([&](AboutDialog* about) {
        QVERIFY(about);
        checkReadable(about);
        // The name is expected in the link colour here. Against the dark window grey that reaches
        // about 5.8 to 1, while the navy of the light scheme would reach only about 1.2.
        if (scheme == QLatin1String("dark"))
            QCOMPARE(labelOf(about, "nameLabel")->palette().color(QPalette::WindowText),
                     darkPalette().color(QPalette::Link));
        // The link colour of this palette is itself unreadable on black, so the name has to fall
        // back to the white of the window text.
        if (scheme == QLatin1String("high contrast"))
            QCOMPARE(labelOf(about, "nameLabel")->palette().color(QPalette::WindowText),
                     QColor(Qt::white));
        okButtonOf(about)->click();
    });
    QVERIFY(closed);
}

void TestAboutDialog::screenshots_data() {
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("suffix");
    // The empty suffix gives main-window.png and about-box.png, the other row main-window-dark.png
    // and about-box-dark.png, so neither overwrites the other's pictures.
    QTest::newRow("light") << "light"
                           << "";
    QTest::newRow("dark") << "dark"
                          << "-dark";
}

void TestAboutDialog::screenshots() {
    // Pictures of both windows for the reviewer, in LANROUSE_SCREENS or the
    // test's working directory; each must show more than a blank window.
    QFETCH(QString, scheme);
    QFETCH(QString, suffix);
    const PaletteScope palette(scheme);
    QString directory = qEnvironmentVariable("LANROUSE_SCREENS");
    if (directory.isEmpty())
        directory = QDir::currentPath() + QStringLiteral("/screens");
    QVERIFY(QDir().mkpath(directory));
    // A grabbed image is measured in device pixels: a 300 x 200 window at a ratio of 2 gives 600 x
    // 400, hence the multiplication. Looking at every second pixel of every second row is enough
    // to count colours and reads a quarter of the picture.
    const auto check = [](const QImage& image, const QSize& size) {
        QCOMPARE(image.size(), size * image.devicePixelRatio());
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); y += 2)
            for (int x = 0; x < image.width(); x += 2)
                colours.insert(image.pixel(x, y));
        QVERIFY2(colours.size() > 8, "the picture is blank");
    };
    LinuxMainWindow window;
    const WindowParts ui(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QImage main = window.grab().toImage();
    check(main, window.size());
    QVERIFY(main.save(directory + QStringLiteral("/main-window%1.png").arg(suffix)));
    QTimer::singleShot(0, &window, [&] {
        AboutDialog* box = shownAbout(window);
        QVERIFY(box);
        const QImage about = box->grab().toImage();
        // The picture is taken while the dialog is shown, and the dialog is closed before the
        // picture is checked. No guard runs here, so a check that failed before the click would
        // leave the modal loop running.
        okButtonOf(box)->click();
        check(about, box->size());
        QVERIFY(about.save(directory + QStringLiteral("/about-box%1.png").arg(suffix)));
    });
    ui.aboutAction->trigger();
}

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestAboutDialog)
#include "tst_AboutDialog.moc"
