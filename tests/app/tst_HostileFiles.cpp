// Files that anyone with the user's rights may have damaged or forged: the
// vendor lists (oui.txt and the block lists mam.txt, oui36.txt, iab.txt), the
// settings file and the list of remembered computers. The real main window
// starts with each, uses what it can read and keeps working.
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"
#include "core/Addresses.h"
#include "core/ComputerListFile.h"
#include "core/ForeignText.h"
#include "platform/ComputerStore.h"
#include "platform/ProcessPriority.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <optional>
#include <random>

#include <cerrno>
#include <sys/resource.h>

namespace {

// The vendor entry every hostile list ends with, after what it does to the reader.
const QByteArray goodEntry("\n\nAC-DE-48   (hex)\t\tEXAMPLE NETWORKS LTD.\n"
                           "ACDE48     (base 16)\t\tEXAMPLE NETWORKS LTD.\n"
                           "\t\t\t\t12 SAMPLE STREET\n\t\t\t\tUS\n\n");

// A block entry every hostile block list ends with: a 28-bit block in
// mam.txt, a 36-bit one elsewhere.
QByteArray goodBlockEntry(const QString& list) {
    const QByteArray range = list == QLatin1String("mam.txt") ? "D00000-DFFFFF" : "D12000-D12FFF";
    return "\n\nAC-DE-48   (hex)\t\tBLOCK MAKER\n" + range +
           "     (base 16)\t\tBLOCK MAKER\n\t\t\t\t1 BLOCK ROAD\n\n";
}

// The octets of a literal, NUL octets included.
template <std::size_t N> QByteArray octetsOf(const char (&text)[N]) {
    return QByteArray(text, N - 1);
}

QByteArray garbageOctets(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    for (char& octet : bytes)
        octet = static_cast<char>(generator() & 0xFF);
    return bytes;
}

int currentNice() {
    errno = 0;
    return getpriority(PRIO_PROCESS, 0);
}

// The nice value a window that applies a priority class leaves, from
// startNice: the class's own, unless it is no class (0: none applied) or a
// higher priority than startNice that the system does not allow this process
// to take (tried here, and undone).
int niceAfterApplying(std::uint32_t priorityClass, int startNice) {
    const std::optional<int> classNice = ProcessPriority::niceOf(priorityClass);
    if (!classNice)
        return startNice;
    const int nice = *classNice;
    if (nice >= startNice)
        return nice;
    if (setpriority(PRIO_PROCESS, 0, nice) != 0)
        return startNice;
    setpriority(PRIO_PROCESS, 0, startNice);
    return nice;
}

} // namespace

class TestHostileFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void vendorList_data();
    void vendorList();
    void vendorListWithHugeLine();
    void blockList_data();
    void blockList();
    void settings_data();
    void settings();
    void computerList_data();
    void computerList();

private:
    QString ouiFile() const { return m_dir.filePath(QStringLiteral("oui.txt")); }
    QStringList listFiles() const {
        return {ouiFile(), m_dir.filePath(QStringLiteral("mam.txt")),
                m_dir.filePath(QStringLiteral("oui36.txt")),
                m_dir.filePath(QStringLiteral("iab.txt"))};
    }
    QString settingsFile() const {
        return m_dir.path() + QStringLiteral("/config/Tarnwick/Lanrouse/1.0.conf");
    }
    void writeFile(const QString& name, const QByteArray& content) const;
    // Loads the list into a fresh window, checks the count it reports and
    // the lookups. lookups: MAC text, then the organization and address
    // the list gives, or an empty organization for "not found".
    void loadAndLookUp(int count, const QList<QStringList>& lookups);

    QTemporaryDir m_dir;
    int m_startNice = 0;
    int m_designWidth = 0;
    int m_minimumWidth = 0;
};

void TestHostileFiles::initTestCase() {
    QVERIFY(m_dir.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
    // The window reads the list given here: no oui.txt beside the test program.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt")));
    m_startNice = currentNice();
    QFile::remove(settingsFile());
    LinuxMainWindow window;
    m_designWidth = window.width();
    m_minimumWidth = window.minimumWidth();
}

void TestHostileFiles::init() {
    for (const QString& list : listFiles())
        QFile::remove(list);
    QFile::remove(settingsFile());
}

void TestHostileFiles::cleanup() {
    for (const QString& list : listFiles())
        QFile::remove(list);
    setpriority(PRIO_PROCESS, 0, m_startNice);
}

void TestHostileFiles::writeFile(const QString& name, const QByteArray& content) const {
    QVERIFY(QDir().mkpath(QFileInfo(name).absolutePath()));
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

void TestHostileFiles::loadAndLookUp(int count, const QList<QStringList>& lookups) {
    LinuxMainWindow window({m_dir.path()});
    const WindowParts ui(window);
    window.show();
    QCOMPARE(window.vendorFileName(), ouiFile());
    window.loadVendors();
    // A bound for a hang alone: reading the 200 MB list of vendorListWithHugeLine
    // takes seconds on a busy machine.
    const QLabel* statusLine = window.statusBar()->findChild<QLabel*>();
    QVERIFY(statusLine != nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(statusLine->text(), QStringLiteral("Loaded %1 OUI's").arg(count),
                              60000);
    QVERIFY(ui.getMacAction->isEnabled());
    for (const QStringList& lookup : lookups) {
        MacAddress mac{};
        std::size_t cursor = 0;
        QVERIFY(parseMacAddress(lookup[0].toStdString(), cursor, mac));
        ui.vendorEdit->clear();
        ui.vendorAddressEdit->clear();
        window.showVendorOf(mac);
        // What the list holds, shown escaped: the lists are files from elsewhere.
        QCOMPARE(ui.vendorEdit->text(), escapedText(lookup[1]));
        QCOMPARE(ui.vendorAddressEdit->text(), escapedText(lookup[2]));
    }
}

void TestHostileFiles::vendorList_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("count");
    QTest::addColumn<QList<QStringList>>("lookups");
    const QStringList good{"AC-DE-48-01-02-03", "EXAMPLE NETWORKS LTD.", "12 SAMPLE STREET, US"};

    QTest::newRow("NUL octets") << octetsOf("00-00-01\0(hex)\tNUL\0CORP\n"
                                            "\t\tSTREET\0 1\n\0\n\t\tNOT AN ADDRESS\n\n"
                                            "\0\0-00-02   (hex)\t\tNOT A HEADER\n\n") +
                                       goodEntry
                                << 2
                                << QList<QStringList>{
                                       good,
                                       {"00-00-01-00-00-00",
                                        QStringLiteral("NUL") + QChar(0) + QStringLiteral("CORP"),
                                        QStringLiteral("STREET") + QChar(0) + QStringLiteral(" 1")},
                                       {"00-00-02-00-00-00", "", ""}};
    QTest::newRow("invalid UTF-8")
        << QByteArray("00-00-03   (hex)\t\tBAD \xC3\x28 \xFF\xFE \xED\xA0\x80 "
                      "\xF0\x9F\x98\n\t\t\xC0\xAF STREET\n\n") +
               goodEntry
        << 2
        << QList<QStringList>{
               good,
               {"00-00-03-00-00-00",
                QString::fromLatin1("BAD \xC3\x28 \xFF\xFE \xED\xA0\x80 \xF0\x9F\x98"),
                QString::fromLatin1("\xC0\xAF STREET")}};
    // Without LF the whole file is one line: one header with a long name.
    QTest::newRow("CR-only line ends")
        << QByteArray("AC-DE-48   (hex)\t\tCR LTD.\r\t\t12 SAMPLE STREET\r\r"
                      "00-00-04   (hex)\t\tOTHER\r\r")
        << 1
        << QList<QStringList>{{"AC-DE-48-01-02-03",
                               "CR LTD.\r\t\t12 SAMPLE STREET\r\r00-00-04   (hex)\t\tOTHER", ""},
                              {"00-00-04-00-00-00", "", ""}};
    QTest::newRow("lone (hex)") << QByteArray("00-00-05   (hex)\n"
                                              "000005     (base 16)\n"
                                              "\t\t\t\tNOWHERE STREET\n\n"
                                              "00-00-06   (hex)\t\t\n\t\tX\n\n"
                                              "00-00-07 ACME\n\n") +
                                       goodEntry
                                << 1
                                << QList<QStringList>{good,
                                                      {"00-00-05-00-00-00", "", ""},
                                                      {"00-00-06-00-00-00", "", ""},
                                                      {"00-00-07-00-00-00", "", ""}};
    QTest::newRow("binary garbage")
        << garbageOctets(1 << 20, 20261216) + goodEntry << 1 << QList<QStringList>{good};
    QTest::newRow("only garbage") << garbageOctets(300000, 7) << 0 << QList<QStringList>{};
    QTest::newRow("empty") << QByteArray() << 0 << QList<QStringList>{};
}

void TestHostileFiles::vendorList() {
    QFETCH(QByteArray, content);
    QFETCH(int, count);
    QFETCH(QList<QStringList>, lookups);
    writeFile(ouiFile(), content);
    loadAndLookUp(count, lookups);
}

// A line of 100 MB between two entries, and one inside an entry. The file
// is written in pieces, so the test itself holds little of it.
void TestHostileFiles::vendorListWithHugeLine() {
    constexpr qint64 LineSize = 100 * 1000 * 1000;
    {
        QFile file(ouiFile());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QVERIFY(file.write("00-00-08   (hex)\t\tBEFORE\n\t\tFIRST STREET\n\n") > 0);
        const QByteArray piece(1 << 20, 'x');
        for (qint64 written = 0; written < LineSize; written += piece.size())
            QCOMPARE(file.write(piece), piece.size());
        QVERIFY(file.write("\n00-00-09   (hex)\t\tINSIDE\nX") > 0);
        for (qint64 written = 0; written < LineSize; written += piece.size())
            QCOMPARE(file.write(piece), piece.size());
        QVERIFY(file.write("\n\t\tSECOND STREET\n") > 0);
        QVERIFY(file.write(goodEntry) > 0);
    }
    loadAndLookUp(3, {{"00-00-08-00-00-00", "BEFORE", "FIRST STREET"},
                      {"00-00-09-00-00-00", "INSIDE", "SECOND STREET"},
                      {"AC-DE-48-01-02-03", "EXAMPLE NETWORKS LTD.", "12 SAMPLE STREET, US"}});
}

// A damaged block list beside a sound oui.txt: what can be read of it is
// used, and the MA-L list is as good as ever.
void TestHostileFiles::blockList_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QStringList>>("lookups");
    const QStringList maL{"AC-DE-48-01-02-03", "EXAMPLE NETWORKS LTD.", "12 SAMPLE STREET, US"};
    const QStringList block{"AC-DE-48-D1-23-45", "BLOCK MAKER", "1 BLOCK ROAD"};
    for (const char* name : {"mam.txt", "oui36.txt", "iab.txt"}) {
        const QString list = QLatin1String(name);
        const QByteArray good = goodBlockEntry(list);
        const auto row = [&](const char* what) -> QTestData& {
            return QTest::addRow("%s %s", name, what) << list;
        };
        row("binary garbage") << garbageOctets(1 << 20, 20261217) + good
                              << QList<QStringList>{maL, block};
        row("NUL octets") << octetsOf("00-00-01\0(hex)\tNUL\n000000-0FFFFF\0(base 16)\n\n") + good
                          << QList<QStringList>{block, {"00-00-01-01-00-00", "NUL", ""}};
        // Ranges that are no 28- or 36-bit block name no block.
        row("odd ranges") << QByteArray("00-00-01   (hex)\t\tODD\n100000-2FFFFF  (base 16)\n"
                                        "\t\tNOT ALIGNED\n\n"
                                        "00-00-02   (hex)\t\tREVERSED\nFFFFFF-000000  (base 16)\n\n"
                                        "00-00-03   (hex)\t\tWHOLE\n000000-FFFFFF  (base 16)\n\n"
                                        "00-00-04   (hex)\t\tSHORT\n000000-000FF  (base 16)\n\n"
                                        "00-00-05   (hex)\t\tGLUED\n000000-000FFFX (base 16)\n\n"
                                        "00-00-06   (hex)\t\tNO RANGE\n\t\tSTREET\n\n"
                                        "00-00-07   (hex)\t\tINDENTED\n 000000-000FFF\n\n") +
                                 good
                          << QList<QStringList>{block,
                                                {"00-00-01-10-00-00", "", ""},
                                                {"00-00-02-00-00-00", "", ""},
                                                {"00-00-03-00-00-00", "", ""},
                                                {"00-00-04-00-00-00", "", ""},
                                                {"00-00-05-00-00-00", "", ""},
                                                {"00-00-06-00-00-00", "", ""},
                                                {"00-00-07-00-00-00", "", ""}};
        row("empty") << QByteArray()
                     << QList<QStringList>{maL, {"AC-DE-48-D1-23-45", maL[1], maL[2]}};
    }
}

void TestHostileFiles::blockList() {
    QFETCH(QString, list);
    QFETCH(QByteArray, content);
    QFETCH(QList<QStringList>, lookups);
    writeFile(ouiFile(), goodEntry);
    writeFile(m_dir.filePath(list), content);
    loadAndLookUp(1, lookups);
}

void TestHostileFiles::settings_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("useARP");
    QTest::addColumn<bool>("useNBTStat");
    // The width expected: -1 the laid-out width, -2 the minimum width, -3
    // the screen's width.
    QTest::addColumn<int>("width");
    // The priority class the window applies: the default (normal) when the
    // load reaches the priority and finds none, or a text that is no 32-bit
    // number; 0 when the load ends before it or the stored number is no class.
    QTest::addColumn<uint>("priority");
    const uint normal = ProcessPriority::Normal;

    QTest::newRow("binary garbage") << garbageOctets(65536, 42) << true << true << -1 << 0u;
    QTest::newRow("garbage after good values")
        << QByteArray("[Settings]\nUseARP=0\nUseNBTStat=0\n") + garbageOctets(4096, 43) << true
        << true << -1 << 0u;
    // A value of the wrong kind ends the load: what came before it stays.
    QTest::newRow("wrong kinds")
        << QByteArray("[Settings]\nUseARP=yes\nUseNBTStat=0\nPriority=@ByteArray(\\x7)\n"
                      "[Form]\nMaximized=@Rect(1 2 3 4)\nWidth=500\n")
        << true << false << -1 << 0u;
    QTest::newRow("a list") << QByteArray("[Settings]\nUseARP=0, 1\nUseNBTStat=0\n") << true << true
                            << -1 << 0u;
    QTest::newRow("width 2^31 as text, priority 7")
        << QByteArray("[Settings]\nUseARP=0\nPriority=7\n[Form]\nWidth=2147483648\n") << false
        << true << -1 << 0u;
    QTest::newRow("width 2^31 as pattern")
        << QByteArray("[Settings]\nUseNBTStat=0\n[Form]\nWidth=0x80000000\n") << true << false << -2
        << normal;
    QTest::newRow("width 2^64, priority -1")
        << QByteArray("[Form]\nWidth=18446744073709551616\nHeight=-7\n[Settings]\nPriority=-1\n")
        << true << true << -1 << 0u;
    QTest::newRow("width 2^31 - 1")
        << QByteArray("[Form]\nWidth=2147483647\n") << true << true << -3 << normal;
    QTest::newRow("numbers far out of range")
        << QByteArray("[Settings]\nUseARP=99999999999999999999\nPriority=4294967295\n"
                      "[Form]\nMaximized=-0\nWidth=-2147483648\nHeight=2147483647\n")
        << true << true << -2 << normal;
}

void TestHostileFiles::settings() {
    QFETCH(QByteArray, content);
    QFETCH(bool, useARP);
    QFETCH(bool, useNBTStat);
    QFETCH(int, width);
    QFETCH(uint, priority);
    writeFile(settingsFile(), content);
    const int nice = niceAfterApplying(priority, m_startNice);
    int savedWidth = 0;
    {
        LinuxMainWindow window;
        const WindowParts ui(window);
        window.show();
        QCOMPARE(ui.useArpAction->isChecked(), useARP);
        QCOMPARE(ui.useNetBiosAction->isChecked(), useNBTStat);
        QVERIFY(!window.isMaximized());
        const int screenWidth = window.screen()->availableGeometry().width();
        QCOMPARE(window.width(), width == -1   ? m_designWidth
                                 : width == -2 ? m_minimumWidth
                                               : std::max(screenWidth, m_minimumWidth));
        QCOMPARE(currentNice(), nice);
        savedWidth = window.width();
    }

    // The file written at exit holds our values alone, each of its kind.
    QFile file(settingsFile());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    QVERIFY2(!saved.contains('\0') && !saved.contains('@'), saved.constData());
    QSettings reread(settingsFile(), QSettings::IniFormat);
    QStringList keys = reread.allKeys();
    keys.sort();
    const QStringList expected{"Form/Height",       "Form/Maximized",  "Form/Width",
                               "Settings/Priority", "Settings/UseARP", "Settings/UseNBTStat"};
    QCOMPARE(keys, expected);
    QCOMPARE(reread.value("Settings/UseARP").toString(), useARP ? "1" : "0");
    QCOMPARE(reread.value("Settings/UseNBTStat").toString(), useNBTStat ? "1" : "0");
    QCOMPARE(reread.value("Form/Maximized").toString(), QStringLiteral("0"));
    QCOMPARE(reread.value("Form/Width").toString(), QString::number(savedWidth));
    QCOMPARE(reread.value("Settings/Priority").toString(),
             QString::number(ProcessPriority::storedOf(nice)));

    // The next run reads all of it back.
    LinuxMainWindow next;
    const WindowParts nextUi(next);
    QCOMPARE(nextUi.useArpAction->isChecked(), useARP);
    QCOMPARE(nextUi.useNetBiosAction->isChecked(), useNBTStat);
    QCOMPARE(next.width(), savedWidth);
}

void TestHostileFiles::computerList_data() {
    QTest::addColumn<QByteArray>("content");
    // The names read, most recently used first.
    QTest::addColumn<QStringList>("names");
    // The lines named and kept as they were.
    QTest::addColumn<QList<QByteArray>>("kept");
    // No text: the file is moved aside.
    QTest::addColumn<bool>("damaged");
    // The lines of a name read already, named and kept as they were.
    QTest::addColumn<QList<QByteArray>>("hidden");

    const QByteArray good("00-1A-2B-3C-4D-5E  198.18.0.2  2026-12-16T09:55:00Z  target\n");
    const QStringList target{QStringLiteral("target")};
    const auto keeps = [&](const QByteArray& line) { return QList<QByteArray>{line}; };
    QTest::newRow("good") << good << target << QList<QByteArray>() << false << QList<QByteArray>();
    const QByteArray longLine = "# " + QByteArray(100000, 'x');
    QTest::newRow("over-long line") << good + longLine + "\n"
                                    << target << keeps(longLine) << false << QList<QByteArray>();
    const QByteArray longName = "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z " + QByteArray(256, 'n');
    QTest::newRow("over-long name")
        << good + longName << target << keeps(longName) << false << QList<QByteArray>();
    const QByteArray badMac("00-1A-2B-3C-4D-5E0 - 2026-12-16T09:55:00Z pc");
    QTest::newRow("bad MAC") << badMac + "\n" + good << target << keeps(badMac) << false
                             << QList<QByteArray>();
    const QByteArray sevenOctets("00-1A-2B-3C-4D-5E-6F - 2026-12-16T09:55:00Z pc");
    QTest::newRow("MAC of 7 octets") << sevenOctets + "\n" + good << target << keeps(sevenOctets)
                                     << false << QList<QByteArray>();
    QTest::newRow("duplicate names, newest read, the others kept")
        << "00-00-00-00-00-01 - 2025-12-17T00:00:00Z TARGET\n" + good +
               "00-00-00-00-00-02 - 2025-12-15T00:00:00Z Target\n"
        << target << QList<QByteArray>() << false
        << QList<QByteArray>{"00-00-00-00-00-01 - 2025-12-17T00:00:00Z TARGET",
                             "00-00-00-00-00-02 - 2025-12-15T00:00:00Z Target"};
    // Never shown: the status line names the line, not its text.
    const QByteArray escape("# \x1b]0;title\x07");
    QTest::newRow("escape sequences") << good + escape + "\n"
                                      << target << keeps(escape) << false << QList<QByteArray>();
    QTest::newRow("NUL in a name")
        << good + octetsOf("00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z p\0c\n") << QStringList()
        << QList<QByteArray>() << true << QList<QByteArray>();
    QTest::newRow("NUL only") << QByteArray(4096, '\0') << QStringList() << QList<QByteArray>()
                              << true << QList<QByteArray>();
    QTest::newRow("not UTF-8") << good + "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z \xc3\x28\n"
                               << QStringList() << QList<QByteArray>() << true
                               << QList<QByteArray>();
    QTest::newRow("binary garbage") << garbageOctets(65536, 44) << QStringList()
                                    << QList<QByteArray>() << true << QList<QByteArray>();
    QTest::newRow("huge file of comments")
        << QByteArray(ComputerListFile::MaxFileSize * 8, '#') << QStringList()
        << QList<QByteArray>() << true << QList<QByteArray>();
    QByteArray many;
    for (int i = 0; i < 3000; ++i)
        many += QStringLiteral("00-00-00-00-%1-%2 - 2026-12-16T09:55:00Z pc%3\n")
                    .arg(i >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg(i & 0xFF, 2, 16, QLatin1Char('0'))
                    .arg(i)
                    .toUtf8();
    QStringList first;
    for (int i = 0; i < ComputerListFile::MaxEntries; ++i)
        first << QStringLiteral("pc%1").arg(i);
    QTest::newRow("3,000 entries of one time: the first 1,000 kept")
        << many << first << QList<QByteArray>() << false << QList<QByteArray>();
}

void TestHostileFiles::computerList() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, kept);
    QFETCH(bool, damaged);
    QFETCH(QList<QByteArray>, hidden);
    const QString fileName = ComputerStore::defaultPath();
    const QString directory = QFileInfo(fileName).absolutePath();
    QDir(directory).removeRecursively();
    writeFile(fileName, content);
    {
        LinuxMainWindow window({m_dir.path()});
        const WindowParts ui(window);
        window.show();
        QTRY_VERIFY(window.vendorsLoaded());
        QTest::qWait(0);
        QStringList listed;
        for (int i = 0; i < ui.nameEdit->count(); ++i) {
            if (ui.nameEdit->itemData(i, NameComboBox::RememberedRole).toBool())
                listed << ui.nameEdit->itemText(i);
        }
        QCOMPARE(listed, names);
        const QString status = ui.statusLabel->text();
        if (damaged) {
            // Said once, with the place of the copy, which is the file unchanged.
            QVERIFY2(status.contains(fileName + QStringLiteral(".damaged-")), qPrintable(status));
            QFile copy(status.mid(status.indexOf(fileName)));
            QVERIFY(copy.open(QIODevice::ReadOnly));
            QVERIFY(copy.readAll() == content);
        } else if (!kept.isEmpty()) {
            QVERIFY2(status.startsWith(QStringLiteral("Could not read line ")) &&
                         status.contains(fileName),
                     qPrintable(status));
        } else if (!hidden.isEmpty()) {
            QVERIFY2(status.startsWith(QStringLiteral("Line ")) && status.contains(fileName),
                     qPrintable(status));
        } else {
            QVERIFY2(!status.contains(fileName), qPrintable(status));
        }
        // The window works on and remembers again.
        ui.nameEdit->setText(QStringLiteral("after"));
        ui.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E"));
        ui.addressEdit->setText(QStringLiteral("127.0.0.1"));
        ui.wakeUpAction->trigger();
        QCOMPARE(ui.statusLabel->text(), QStringLiteral("OK"));
        QCOMPARE(ui.nameEdit->itemText(0), QStringLiteral("after"));
    }
    QFile file(fileName);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const auto saved = ComputerListFile::parse(file.readAll());
    QVERIFY(saved.isList());
    QCOMPARE(saved.badLines, kept);
    QCOMPARE(saved.hiddenLines, hidden);
    QCOMPARE(saved.computers.front().name, QStringLiteral("after"));
    QCOMPARE(saved.computers.size(), std::min<qsizetype>(names.size() + 1, 1000));
}

QTEST_MAIN(TestHostileFiles)
#include "tst_HostileFiles.moc"
