// The per-user settings: what a run reads at start and writes at exit.
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"
#include "platform/ProcessPriority.h"
#include "platform/SettingsFile.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <cerrno>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Builds the real main window against a settings file in a temporary directory and checks what the
// window loads when it is made and what it saves when it is destroyed. A typical test writes the
// file, makes a window in an inner block and reads the file once the block has closed, since the
// save happens at destruction. Sizes measured on a window without stored settings are the expected
// values where a stored size is missing or unreadable. The tests share the nice value of the
// process, which an unprivileged run can raise but not bring back, so the order of the tests
// matters.
int currentNice() {
    errno = 0;
    // On Linux a nice value belongs to a thread, and 0 means the calling one. The background
    // thread can therefore read its own value through this same function.
    return getpriority(PRIO_PROCESS, 0);
}

} // namespace

// Qt Test runs the slots in the order declared here. A slot ending in _data supplies the rows for
// its namesake, and init() runs before each row, so no row sees the file another one left.
class TestSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void textToInteger_data();
    void textToInteger();
    void firstRunUsesDesignAndCreatesFile();
    void useARPText_data();
    void useARPText();
    void otherKindEndsLoad_data();
    void otherKindEndsLoad();
    void sizeLimits_data();
    void sizeLimits();
    void maximizedStoresOnlyMaximized();
    void maximizedLoadReadsNoSize();
    void oneRunReadsWhatTheLastWrote();
    void damagedFileGivesDefaultsAndCleanSave();
    void unusableStoreNeverFailsOutward();
    void sectionsAreErasedBeforeSaving();
    void backgroundThreadKeepsItsLowerPriority();
    // These may lower the process's priority for good: keep them last.
    void priorityAfterOtherKindNotApplied();
    void priorityClassRoundTrip_data();
    void priorityClassRoundTrip();
    void refusedPriorityLeavesItUnchanged();

private:
    // Valid only once init() has made m_config. The path changes with each new directory, so it is
    // worked out on every call and not kept.
    QString settingsFile() const {
        return m_config->path() + QStringLiteral("/Tarnwick/Lanrouse/1.0.conf");
    }
    void writeSettings(const QByteArray& content) const;
    QByteArray readSettings() const;

    // Replacing the pointer deletes the previous directory together with the settings file in it.
    std::unique_ptr<QTemporaryDir> m_config;
    // Known only at run time, so the data rows use negative numbers in its place and the tests
    // translate them.
    int m_designWidth = 0;
    int m_fixedHeight = 0;
    int m_minimumWidth = 0;
    // The nice value before any test lowered it; cleanupTestCase() goes back to it.
    int m_startNice = 0;
};

void TestSettings::initTestCase() {
    // In test mode QStandardPaths uses directories of its own and would ignore the XDG_CONFIG_HOME
    // that init() sets.
    QStandardPaths::setTestModeEnabled(false);
    m_startNice = currentNice();
    // Qt Test calls init() only after this function, so it is called by hand here. Without it the
    // window below would load the settings of the user running the tests.
    init();
    // The window as designed, with no settings at all.
    LinuxMainWindow window;
    m_designWidth = window.width();
    m_fixedHeight = window.height();
    m_minimumWidth = window.minimumWidth();
    // Minimum and maximum height are equal, so the window can change only in width. This is why
    // the tests expect m_fixedHeight whatever Height the file holds.
    QCOMPARE(window.minimumHeight(), m_fixedHeight);
    QCOMPARE(window.maximumHeight(), m_fixedHeight);
    QVERIFY(m_minimumWidth >= 367);
    QVERIFY(m_fixedHeight >= 270);
}

void TestSettings::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // Must be set before a window is made, because the window finds its settings file through this
    // variable.
    qputenv("XDG_CONFIG_HOME", m_config->path().toLocal8Bit());
    // The path the tests write to has to be the one the program computes; otherwise they would
    // prepare a file that no window reads.
    QCOMPARE(userConfigFile(QStringLiteral("1.0")), settingsFile());
}

void TestSettings::cleanupTestCase() {
    // Only a privileged run can undo a lowered priority.
    if (geteuid() == 0)
        setpriority(PRIO_PROCESS, 0, m_startNice);
}

void TestSettings::writeSettings(const QByteArray& content) const {
    // QFile does not create missing directories. A failed QVERIFY here leaves only this helper,
    // but Qt Test has recorded the failure, so the calling test still counts as failed.
    QVERIFY(QDir().mkpath(QFileInfo(settingsFile()).absolutePath()));
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

QByteArray TestSettings::readSettings() const {
    QFile file(settingsFile());
    // A missing file and an empty one give the same result, so a caller that needs the difference
    // has to check for existence itself.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestSettings::textToInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");
    QTest::newRow("zero") << "0" << true << 0;
    QTest::newRow("decimal") << "367" << true << 367;
    QTest::newRow("leading spaces") << "   42" << true << 42;
    QTest::newRow("plus") << "+7" << true << 7;
    QTest::newRow("minus") << "-7" << true << -7;
    // The prefixes $, x and 0x all mean hexadecimal: $20 is 2 * 16 = 32 and x4000 is 4 * 4096 =
    // 16384.
    QTest::newRow("dollar hex") << "$20" << true << 32;
    QTest::newRow("x hex") << "x4000" << true << 16384;
    QTest::newRow("0x hex upper") << "0X8000" << true << 32768;
    QTest::newRow("hex lower digits") << "$ff" << true << 255;
    // Hexadecimal text may fill all 32 bits and is then taken as a signed number: 4294967295 -
    // 4294967296 = -1. Decimal text is held to the signed range, so 2147483648 below is refused.
    QTest::newRow("hex all bits") << "$FFFFFFFF" << true << -1;
    QTest::newRow("negative hex") << "-$10" << true << -16;
    QTest::newRow("int max") << "2147483647" << true << 2147483647;
    // Written as a subtraction because 2147483648 does not fit an int, so the literal with a minus
    // sign would have a wider type.
    QTest::newRow("int min") << "-2147483648" << true << int(-2147483647 - 1);
    // From here on the rows are refused texts. Their value column is not used; the test expects
    // its default instead.
    QTest::newRow("beyond int max") << "2147483648" << false << 0;
    QTest::newRow("beyond 32-bit hex") << "$100000000" << false << 0;
    QTest::newRow("empty") << "" << false << 0;
    QTest::newRow("spaces only") << "  " << false << 0;
    QTest::newRow("sign only") << "-" << false << 0;
    QTest::newRow("prefix only") << "$" << false << 0;
    QTest::newRow("0x only") << "0x" << false << 0;
    // Spaces are accepted only in front of the number. One behind it, one after the sign or a
    // leading tab makes the whole text invalid.
    QTest::newRow("trailing space") << "1 " << false << 0;
    QTest::newRow("trailing letter") << "12a" << false << 0;
    QTest::newRow("hex digit in decimal") << "1F" << false << 0;
    QTest::newRow("space after sign") << "- 1" << false << 0;
    QTest::newRow("tab before") << "\t1" << false << 0;
    QTest::newRow("word") << "true" << false << 0;
    QTest::newRow("fraction") << "1.5" << false << 0;
}

// The default 12345 is the value of no row, so a default that comes back cannot be mistaken for a
// number that was read.
void TestSettings::textToInteger() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // A text that is no number gives the default.
    QCOMPARE(storedInteger(text, 12345), std::optional<std::int32_t>(ok ? value : 12345));
}

void TestSettings::firstRunUsesDesignAndCreatesFile() {
    QVERIFY(!QFile::exists(settingsFile()));
    const int nice = currentNice();
    {
        LinuxMainWindow window;
        const WindowParts ui(window);
        QVERIFY(ui.useArpAction->isChecked());
        QVERIFY(ui.useNetBiosAction->isChecked());
        QVERIFY(!window.isMaximized());
        QCOMPARE(window.width(), m_designWidth);
        QCOMPARE(window.height(), m_fixedHeight);
        QCOMPARE(currentNice(), nice);
        // Loading creates the (empty) store.
        QVERIFY(QFile::exists(settingsFile()));
        // Still empty while the window lives: the values checked below are written when the block
        // ends and the window is destroyed.
        QCOMPARE(readSettings(), QByteArray());
    }
    QSettings saved(settingsFile(), QSettings::IniFormat);
    QCOMPARE(saved.value("Settings/UseARP").toString(), QStringLiteral("1"));
    QCOMPARE(saved.value("Settings/UseNBTStat").toString(), QStringLiteral("1"));
    QCOMPARE(saved.value("Form/Maximized").toString(), QStringLiteral("0"));
    QCOMPARE(saved.value("Form/Width").toInt(), m_designWidth);
    QCOMPARE(saved.value("Form/Height").toInt(), m_fixedHeight);
    // The file holds a priority class and not the nice value itself; a process at nice 0, for
    // example, is stored as 0x20, which is 32.
    QCOMPARE(saved.value("Settings/Priority").toUInt(), ProcessPriority::storedOf(nice));
}

void TestSettings::useARPText_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("other number") << QByteArray("2") << true;
    QTest::newRow("negative number") << QByteArray("-1") << true;
    QTest::newRow("hex zero") << QByteArray("$0") << false;
    QTest::newRow("0x zero") << QByteArray("0x0") << false;
    QTest::newRow("hex number") << QByteArray("x10") << true;
    // QSettings drops spaces around an unquoted value, so the quotes are needed to bring them to
    // the conversion. Leading ones are accepted and give 0; the trailing one in the next row makes
    // the text no number, which leaves the default, checked.
    QTest::newRow("quoted leading spaces zero") << QByteArray("\"  0\"") << false;
    QTest::newRow("quoted trailing space") << QByteArray("\"0 \"") << true;
    QTest::newRow("not a number") << QByteArray("no") << true;
    QTest::newRow("word false") << QByteArray("false") << true;
    QTest::newRow("empty") << QByteArray("") << true;
    // Beyond the 32-bit range, so it counts as no number and the option keeps its default.
    QTest::newRow("too large") << QByteArray("99999999999") << true;
}

void TestSettings::useARPText() {
    QFETCH(QByteArray, stored);
    QFETCH(bool, checked);
    // UseNBTStat after it shows the load went on.
    writeSettings("[Settings]\nUseARP=" + stored + "\nUseNBTStat=0\n");
    LinuxMainWindow window;
    const WindowParts ui(window);
    QCOMPARE(ui.useArpAction->isChecked(), checked);
    // The check box in the window has to show the same state as the menu action after loading.
    QCOMPARE(ui.useArpCheck->isChecked(), checked);
    QVERIFY(!ui.useNetBiosAction->isChecked());
}

// A value that QSettings reads as a list, bytes or a variant, not as plain text, stops the load at
// that point. What was read before it stays, and what follows keeps its default. The rows move the
// bad value along the reading order UseARP, UseNBTStat, Maximized, Width, Height; a width of -1
// stands for the design width.
void TestSettings::otherKindEndsLoad_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("useARP");
    QTest::addColumn<bool>("useNBTStat");
    QTest::addColumn<int>("width");
    // A readable width of 500 after the bad value: it would show in the window if the load went
    // on.
    const QByteArray form = "[Form]\nMaximized=0\nWidth=500\n";
    // An unquoted comma makes QSettings return a list of strings.
    QTest::newRow("UseARP a list")
        << "[Settings]\nUseARP=0, 1\nUseNBTStat=0\n" + form << true << true << -1;
    QTest::newRow("UseNBTStat binary")
        << "[Settings]\nUseARP=0\nUseNBTStat=@ByteArray(\\0\\x1)\n" + form << false << true << -1;
    QTest::newRow("Maximized a list") << QByteArray("[Settings]\nUseARP=0\nUseNBTStat=0\n"
                                                    "[Form]\nMaximized=1, 1\nWidth=500\n")
                                      << false << false << -1;
    // The digits are legible, but the value arrives as bytes, and its kind alone ends the load.
    QTest::newRow("Width binary") << QByteArray("[Settings]\nUseARP=0\nUseNBTStat=0\n"
                                                "[Form]\nMaximized=0\nWidth=@ByteArray(500)\n")
                                  << false << false << -1;
    QTest::newRow("Width a variant") << QByteArray("[Settings]\nUseARP=0\nUseNBTStat=0\n"
                                                   "[Form]\nMaximized=0\nWidth=@Variant(\\0)\n")
                                     << false << false << -1;
    // Width has been read and applied by the time Height stops the load, so 500 is expected here.
    QTest::newRow("Height a list, width applied")
        << QByteArray("[Settings]\nUseARP=0\nUseNBTStat=0\n"
                      "[Form]\nMaximized=0\nWidth=500\nHeight=1, 2\n")
        << false << false << 500;
}

void TestSettings::otherKindEndsLoad() {
    QFETCH(QByteArray, content);
    QFETCH(bool, useARP);
    QFETCH(bool, useNBTStat);
    QFETCH(int, width);
    writeSettings(content);
    LinuxMainWindow window;
    const WindowParts ui(window);
    QCOMPARE(ui.useArpAction->isChecked(), useARP);
    QCOMPARE(ui.useNetBiosAction->isChecked(), useNBTStat);
    QVERIFY(!window.isMaximized());
    QCOMPARE(window.width(), width < 0 ? m_designWidth : width);
    QCOMPARE(window.height(), m_fixedHeight);
}

// In the width column -1 stands for the minimum width and -2 for the design width. A number that
// is too small is raised to the minimum, while a text that is no number leaves the design width.
void TestSettings::sizeLimits_data() {
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<int>("width");
    QTest::newRow("narrower than the minimum") << QByteArray("Width=100\nHeight=100\n") << -1;
    QTest::newRow("zero") << QByteArray("Width=0\nHeight=0\n") << -1;
    QTest::newRow("negative") << QByteArray("Width=-500\nHeight=-5\n") << -1;
    QTest::newRow("wider") << QByteArray("Width=600\nHeight=900\n") << 600;
    // $258 is 2 * 256 + 5 * 16 + 8 = 600, the same width as in the row above. The height of 65535
    // has no effect.
    QTest::newRow("hex text") << QByteArray("Width=$258\nHeight=$FFFF\n") << 600;
    QTest::newRow("not a number keeps design") << QByteArray("Width=wide\nHeight=high\n") << -2;
}

void TestSettings::sizeLimits() {
    QFETCH(QByteArray, stored);
    QFETCH(int, width);
    writeSettings("[Form]\nMaximized=0\n" + stored);
    LinuxMainWindow window;
    const int expected = width == -1 ? m_minimumWidth : width == -2 ? m_designWidth : width;
    QCOMPARE(window.width(), expected);
    QCOMPARE(window.height(), m_fixedHeight);
}

void TestSettings::maximizedStoresOnlyMaximized() {
    {
        LinuxMainWindow window;
        // Gives the window a width of its own first, so there is a size that could wrongly reach
        // the file.
        window.resize(700, window.height());
        window.setWindowState(Qt::WindowMaximized);
    }
    QSettings saved(settingsFile(), QSettings::IniFormat);
    saved.beginGroup(QStringLiteral("Form"));
    // The comparison is with the full list of keys, so a Width or Height in the section fails the
    // test.
    QCOMPARE(saved.childKeys(), QStringList{QStringLiteral("Maximized")});
    QCOMPARE(saved.value("Maximized").toString(), QStringLiteral("1"));
    // Without this the next key would be looked up as Form/Settings/Priority.
    saved.endGroup();
    QVERIFY(saved.contains(QStringLiteral("Settings/Priority")));
}

void TestSettings::maximizedLoadReadsNoSize() {
    // Width=900 would be visible if it were applied, and Height is of a kind that ends a load.
    // QSettings finds sections by name, so it does not matter that [Settings] comes last.
    writeSettings("[Form]\nMaximized=1\nWidth=900\nHeight=@ByteArray(x)\n"
                  "[Settings]\nUseARP=0\n");
    LinuxMainWindow window;
    const WindowParts ui(window);
    QVERIFY(window.windowState() & Qt::WindowMaximized);
    QCOMPARE(window.width(), m_designWidth);
    QVERIFY(!ui.useArpAction->isChecked());
}

// The first two windows live in blocks because each must be destroyed, and so have saved, before
// the next one loads. The second turns UseARP back on and UseNBTStat off, so the third has to find
// the opposite of what the second found.
void TestSettings::oneRunReadsWhatTheLastWrote() {
    {
        LinuxMainWindow first;
        const WindowParts firstUi(first);
        firstUi.useArpAction->trigger();
        QVERIFY(!firstUi.useArpAction->isChecked());
        first.resize(m_designWidth + 123, first.height());
    }
    {
        LinuxMainWindow second;
        const WindowParts secondUi(second);
        QVERIFY(!secondUi.useArpAction->isChecked());
        QVERIFY(secondUi.useNetBiosAction->isChecked());
        QCOMPARE(second.width(), m_designWidth + 123);
        secondUi.useArpAction->trigger();
        secondUi.useNetBiosAction->trigger();
    }
    LinuxMainWindow third;
    const WindowParts thirdUi(third);
    QVERIFY(thirdUi.useArpAction->isChecked());
    QVERIFY(!thirdUi.useNetBiosAction->isChecked());
    QCOMPARE(third.width(), m_designWidth + 123);
}

void TestSettings::damagedFileGivesDefaultsAndCleanSave() {
    QByteArray junk;
    // The same bytes on every run. The step 7919 is odd, so any 256 steps in a row pass through
    // all byte values: 13, 252, 235 and so on. The 4096 bytes hold each value 16 times, zero
    // included.
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) % 256));
    // A name the program reads, so a lenient reader would find something.
    junk.append("\n[Settings]\nUseARP=0\n");
    writeSettings(junk);
    {
        LinuxMainWindow window;
        const WindowParts ui(window);
        QVERIFY(ui.useArpAction->isChecked());
        QVERIFY(ui.useNetBiosAction->isChecked());
        QCOMPARE(window.width(), m_designWidth);
    }
    const QByteArray saved = readSettings();
    // The junk contains zero bytes, so finding none shows that it was not carried over into the
    // saved file.
    QVERIFY2(!saved.contains('\0'), saved.constData());
    QSettings reread(settingsFile(), QSettings::IniFormat);
    QStringList keys = reread.allKeys();
    // Sorted so that the comparison does not depend on the order in which QSettings lists the
    // keys.
    keys.sort();
    const QStringList expected{"Form/Height",       "Form/Maximized",  "Form/Width",
                               "Settings/Priority", "Settings/UseARP", "Settings/UseNBTStat"};
    QCOMPARE(keys, expected);
    QCOMPARE(reread.value("Settings/UseARP").toString(), QStringLiteral("1"));

    LinuxMainWindow next;
    const WindowParts nextUi(next);
    QVERIFY(nextUi.useArpAction->isChecked());
}

void TestSettings::unusableStoreNeverFailsOutward() {
    // The settings file's place is taken by a directory.
    QVERIFY(QDir().mkpath(settingsFile()));
    {
        LinuxMainWindow window;
        const WindowParts ui(window);
        QVERIFY(ui.useArpAction->isChecked());
        QCOMPARE(window.width(), m_designWidth);
        // Changes a setting, so the save at the end of the block has something new to write and no
        // file to write it to.
        ui.useArpAction->trigger();
    }
    // The failed save has neither removed nor replaced the directory.
    QVERIFY(QFileInfo(settingsFile()).isDir());
}

// Only the two sections the program writes are cleared, so [Other] survives. UseARP=0 is loaded
// before the clearing and comes back as 0 from the window's own state.
void TestSettings::sectionsAreErasedBeforeSaving() {
    writeSettings("[Settings]\nStale=1\nUseARP=0\n[Form]\nOld=2\n[Other]\nKept=3\n");
    { LinuxMainWindow window; }
    QSettings saved(settingsFile(), QSettings::IniFormat);
    QVERIFY(!saved.contains(QStringLiteral("Settings/Stale")));
    QVERIFY(!saved.contains(QStringLiteral("Form/Old")));
    QCOMPARE(saved.value("Other/Kept").toString(), QStringLiteral("3"));
    QCOMPARE(saved.value("Settings/UseARP").toString(), QStringLiteral("0"));
}

void TestSettings::priorityAfterOtherKindNotApplied() {
    const int nice = currentNice();
    // Class 16384 (0x4000) means nice 10, so from 10 upwards the test could not tell an applied
    // priority from an ignored one.
    if (nice >= 10)
        QSKIP("the process already runs at nice 10 or more");
    // Height ends the load before Priority is read. There is no Maximized=1 here, which would keep
    // Height from being read at all.
    writeSettings("[Settings]\nUseARP=0\nPriority=16384\n[Form]\nHeight=@ByteArray(x)\n");
    LinuxMainWindow window;
    const WindowParts ui(window);
    QVERIFY(!ui.useArpAction->isChecked());
    QCOMPARE(currentNice(), nice);
}

void TestSettings::priorityClassRoundTrip_data() {
    QTest::addColumn<uint>("priorityClass");
    QTest::addColumn<int>("nice");
    // Each row may only lower the priority further, unless run as root.
    QTest::newRow("below normal") << uint(ProcessPriority::BelowNormal) << 10;
    // Follows the row with nice 10 because an unprivileged process can go from 10 to 19 but not
    // back.
    QTest::newRow("idle") << uint(ProcessPriority::Idle) << 19;
}

void TestSettings::priorityClassRoundTrip() {
    QFETCH(uint, priorityClass);
    QFETCH(int, nice);
    // Equal values may go on, since applying the present priority needs no privilege.
    if (currentNice() > nice && geteuid() != 0)
        QSKIP("the process already runs at a lower priority");
    writeSettings("[Settings]\nPriority=" + QByteArray::number(priorityClass) + "\n");
    {
        LinuxMainWindow window;
        QCOMPARE(currentNice(), nice);
    }
    QSettings saved(settingsFile(), QSettings::IniFormat);
    // The lowered priority outlasts the window and is turned back into its class: nice 10 gives
    // 0x4000 and nice 19 gives 0x40.
    QCOMPARE(saved.value("Settings/Priority").toUInt(), priorityClass);

    // Every class (the numbers users' files hold) maps to its nice value,
    // which maps back to it.
    const std::pair<std::uint32_t, int> classes[] = {{0x40, 19},   {0x4000, 10}, {0x20, 0},
                                                     {0x8000, -5}, {0x80, -10},  {0x100, -20}};
    for (const auto& [each, value] : classes) {
        QCOMPARE(ProcessPriority::niceOf(each), std::optional<int>(value));
        QCOMPARE(ProcessPriority::storedOf(value), each);
    }
    // A nice value between two classes (set with nice(1)) is stored as the
    // nearer one: each band ends half way.
    const std::pair<int, std::uint32_t> edges[] = {
        {15, 0x40},   {14, 0x4000}, {5, 0x4000}, {4, 0x20},   {-2, 0x20},
        {-3, 0x8000}, {-7, 0x8000}, {-8, 0x80},  {-15, 0x80}, {-16, 0x100}};
    // Between 10 and 19 the middle is 14.5, so 14 goes to 0x4000 and 15 to 0x40. On an exact tie
    // the higher nice value wins: 5 counts as 10, and -15 counts as -10.
    for (const auto& [value, stored] : edges)
        QCOMPARE(ProcessPriority::storedOf(value), stored);
}

// A window applying the priority it already runs at leaves the threads that
// work in the background (the vendor lists' reading) at their lower one.
void TestSettings::backgroundThreadKeepsItsLowerPriority() {
    const int nice = currentNice();
    // Nice values end at 19. Starting from 9 the thread reaches 19, but from 10 it would be held
    // at 19 and miss the expected nice + 10.
    if (nice > 9)
        QSKIP("this test runs at nice 10 or more already");
    writeSettings("[Settings]\nPriority=" + QByteArray::number(ProcessPriority::storedOf(nice)) +
                  "\n");
    // The two promises fix the order: the thread lowers itself, then the window is made while the
    // thread is still alive, and then the thread reads its value again.
    std::promise<void> lowered;
    std::promise<void> windowMade;
    int backgroundNice = 0;
    std::thread background([&] {
        ProcessPriority::lowerCallingThread();
        lowered.set_value();
        windowMade.get_future().wait();
        backgroundNice = currentNice();
    });
    lowered.get_future().wait();
    {
        LinuxMainWindow window;
        windowMade.set_value();
        // The thread uses local variables by reference, so it must end before they go. Joining
        // also makes backgroundNice readable here without a lock.
        background.join();
    }
    QCOMPARE(backgroundNice, nice + 10);
    QCOMPARE(currentNice(), nice);
}

void TestSettings::refusedPriorityLeavesItUnchanged() {
    const int nice = currentNice();
    // Not a class at all: nothing changes, privileged or not.
    writeSettings("[Settings]\nPriority=12345\n");
    {
        LinuxMainWindow window;
        // 12345 is none of the six class numbers, so there is no nice value to apply.
        QCOMPARE(currentNice(), nice);
    }
    if (geteuid() == 0) {
        // Root may raise the priority: show the refusal in a copy of this
        // test run as an unprivileged user.
        const int exitCode = QProcess::execute(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath(),
             QStringLiteral("refusedPriorityLeavesItUnchanged")});
        // The copy runs this one function and is not root, so it goes on to the part below.
        // QProcess::execute gives a negative number if setpriv cannot be started, which fails the
        // test as well.
        QCOMPARE(exitCode, 0);
        // For root the part below does not hold, because the system would grant the raise.
        return;
    }
    // Raising the priority needs a privilege this process lacks.
    writeSettings("[Settings]\nPriority=256\n");
    {
        LinuxMainWindow window;
        QCOMPARE(currentNice(), nice);
    }
    QSettings saved(settingsFile(), QSettings::IniFormat);
    // Priority=256 asks for nice -20. What is saved is the class the process really runs at, not
    // the refused request.
    QCOMPARE(saved.value("Settings/Priority").toUInt(), ProcessPriority::storedOf(nice));
}

QTEST_MAIN(TestSettings)
#include "tst_Settings.moc"
