// Where the window reads the vendor lists from: the first folder holding an
// oui.txt among its own, /var/lib/ieee-data (kept fresh by update-ieee-data)
// and /usr/share/ieee-data. tests/fixtures/ieee-data stands in for a fresher
// /var/lib/ieee-data: a small list of each registry and its .lastupdate.
#include "WindowParts.h"
#include "app/AboutDialog.h"
#include "app/LinuxMainWindow.h"
#include "core/Addresses.h"
#include "platform/VendorLists.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <utility>

#include <sys/stat.h>

namespace {

const QString Fixture = QStringLiteral(LANROUSE_FIXTURES "/ieee-data");
const QString SystemCopy = QStringLiteral("/usr/share/ieee-data");

QString statusOf(const MainWindow& window) {
    return WindowParts(window).statusLabel->text();
}

// The About box's line on the vendor lists, read from the box as shown.
QString aboutLine(MainWindow& window) {
    QString line;
    QTimer::singleShot(0, &window, [&] {
        for (AboutDialog* about : window.findChildren<AboutDialog*>())
            if (about->isVisible()) {
                line = about->findChild<QLabel*>(QStringLiteral("vendorListsLabel"))->text();
                about->findChild<QPushButton*>(QStringLiteral("okButton"))->click();
            }
    });
    WindowParts(window).aboutAction->trigger();
    return line;
}

// Copies the fixture's lists (not its .lastupdate) into folder.
bool copyLists(const QString& folder) {
    for (const char* name : {"oui.txt", "mam.txt", "oui36.txt", "iab.txt"})
        if (!QFile::copy(Fixture + QLatin1Char('/') + QLatin1String(name),
                         folder + QLatin1Char('/') + QLatin1String(name)))
            return false;
    return true;
}

} // namespace

class TestVendorFolders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void firstFolderWithList_data();
    void firstFolderWithList();
    void dateOfNewestListWithoutStamp();
    void windowTakesALoaderUnderWay();
    void blocksOfTheFreshLists_data();
    void blocksOfTheFreshLists();
    void listsThatCannotBeOpened_data();
    void listsThatCannotBeOpened();
    void fifoInAListsPlaceReadsAsEmpty();
    void stoppedReadingEndsAtOnce();

private:
    QTemporaryDir m_config;
    QTemporaryDir m_empty;
};

void TestVendorFolders::initTestCase() {
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QVERIFY(QFile::exists(SystemCopy + QStringLiteral("/oui.txt")));
}

void TestVendorFolders::firstFolderWithList_data() {
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("about");
    const QString fresh =
        QStringLiteral("Vendor lists of 2025-12-16:\nMA-L 3, MA-M 2, MA-S 1, IAB 1");
    QTest::newRow("the program's own folder first")
        << QStringList{Fixture, m_empty.path(), SystemCopy} << "Loaded 3 OUI's" << fresh;
    QTest::newRow("a fresher /var/lib/ieee-data before the package's copy")
        << QStringList{m_empty.path(), Fixture, SystemCopy} << "Loaded 3 OUI's" << fresh;
    QTest::newRow("the package's copy last")
        << QStringList{m_empty.path(), m_empty.path() + QStringLiteral("/none"), SystemCopy}
        << "Loaded 32530 OUI's"
        << "Vendor lists of 2022-08-27:\nMA-L 32530, MA-M 4390, MA-S 5029, IAB 4575";
    QTest::newRow("no list anywhere")
        << QStringList{m_empty.path(), m_empty.path() + QStringLiteral("/none")}
        << QStringLiteral("Cannot open file %1/oui.txt").arg(m_empty.path())
        << "Vendor lists: none";
}

void TestVendorFolders::firstFolderWithList() {
    QFETCH(QStringList, folders);
    QFETCH(QString, status);
    QFETCH(QString, about);
    LinuxMainWindow window(folders);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(statusOf(window), status);
    QCOMPARE(aboutLine(window), about);
}

void TestVendorFolders::dateOfNewestListWithoutStamp() {
    QTemporaryDir folder;
    QVERIFY(copyLists(folder.path()));
    const QDateTime old(QDate(2024, 1, 2), QTime(12, 0), Qt::UTC);
    for (const char* name : {"oui.txt", "mam.txt", "oui36.txt", "iab.txt"}) {
        QFile list(folder.filePath(QLatin1String(name)));
        QVERIFY(list.open(QIODevice::ReadWrite));
        QVERIFY(list.setFileTime(QLatin1String(name) == QLatin1String("oui36.txt")
                                     ? QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)
                                     : old,
                                 QFileDevice::FileModificationTime));
    }
    LinuxMainWindow window({folder.path()});
    window.show();
    QTRY_COMPARE(statusOf(window), QStringLiteral("Loaded 3 OUI's"));
    QCOMPARE(aboutLine(window),
             QStringLiteral("Vendor lists of 2026-03-01:\nMA-L 3, MA-M 2, MA-S 1, IAB 1"));
}

// As the program starts: the lists are read before the window exists, and
// the window takes over what was read.
void TestVendorFolders::windowTakesALoaderUnderWay() {
    auto loader = std::make_unique<VendorListLoader>(QStringList{Fixture});
    QSignalSpy told(loader.get(), &VendorListLoader::finished);
    // The end is told by an event on this thread, never between a check
    // of isFinished() and a connection made after it.
    QVERIFY(!loader->isFinished());
    QVERIFY(told.wait());
    QVERIFY(loader->isFinished());
    QCOMPARE(told.count(), 1);

    LinuxMainWindow window(std::move(loader));
    window.show();
    QTRY_COMPARE(statusOf(window), QStringLiteral("Loaded 3 OUI's"));
    QCOMPARE(aboutLine(window),
             QStringLiteral("Vendor lists of 2025-12-16:\nMA-L 3, MA-M 2, MA-S 1, IAB 1"));
}

void TestVendorFolders::blocksOfTheFreshLists_data() {
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("address");
    QTest::newRow("MA-L") << QByteArray("00-1A-2B-3C-4D-5E") << "Fixture Adapters Ltd"
                          << "1 Newer Road, Testing  TS  00001, GB";
    QTest::newRow("MA-M") << QByteArray("FC-D2-B6-E0-00-01") << "Fixture Blocks GmbH"
                          << "2 Block Street, DE";
    QTest::newRow("MA-M, another block") << QByteArray("FC-D2-B6-3F-FF-FF") << "Other Blocks SA"
                                         << "FR";
    QTest::newRow("MA-L around the blocks")
        << QByteArray("FC-D2-B6-F0-00-01") << "IEEE Registration Authority"
        << "445 Hoes Lane, Piscataway  NJ  08554, US";
    QTest::newRow("MA-S") << QByteArray("70-B3-D5-F2-FA-BC") << "Fixture Small Series"
                          << "3 Small Way, RU";
    QTest::newRow("IAB") << QByteArray("00-50-C2-7D-50-00") << "Fixture IAB Works"
                         << "4 Legacy Lane, DE";
    QTest::newRow("beside an IAB block") << QByteArray("00-50-C2-7D-60-00") << ""
                                         << "";
}

void TestVendorFolders::blocksOfTheFreshLists() {
    QFETCH(QByteArray, mac);
    QFETCH(QString, organization);
    QFETCH(QString, address);
    LinuxMainWindow window({m_empty.path(), Fixture, SystemCopy});
    const WindowParts ui(window);
    window.loadVendors();
    QTRY_COMPARE(statusOf(window), QStringLiteral("Loaded 3 OUI's"));
    MacAddress value{};
    std::size_t cursor = 0;
    QVERIFY(parseMacAddress(mac.toStdString(), cursor, value));
    window.showVendorOf(value);
    QCOMPARE(ui.vendorEdit->text(), organization);
    QCOMPARE(ui.vendorAddressEdit->text(), address);
}

// How one load reports a list it cannot open: the MA-L list's failure is
// the status text, the block lists are optional. Names are any Unicode text.
void TestVendorFolders::listsThatCannotBeOpened_data() {
    QTest::addColumn<QString>("folderName");
    QTest::addColumn<QString>("folderInMaLsPlace");
    QTest::addColumn<QString>("linkInMaLsPlace");
    QTest::addColumn<QString>("folderInMaMsPlace");
    QTest::addColumn<bool>("failure");
    QTest::newRow("no list") << "missing"
                             << ""
                             << ""
                             << "" << true;
    QTest::newRow("a folder named oui.txt") << "folder"
                                            << "oui.txt"
                                            << ""
                                            << "" << true;
    QTest::newRow("oui.txt a link to itself") << "loop"
                                              << ""
                                              << "oui.txt"
                                              << "" << true;
    QTest::newRow("a folder named mam.txt") << "blocks"
                                            << ""
                                            << ""
                                            << "mam.txt" << false;
    QTest::newRow("a wide name") << QString::fromUtf8("Grüße ö – 日本 \xF0\x9F\x98\x80") << ""
                                 << ""
                                 << "" << false;
}

void TestVendorFolders::listsThatCannotBeOpened() {
    QFETCH(QString, folderName);
    QFETCH(QString, folderInMaLsPlace);
    QFETCH(QString, linkInMaLsPlace);
    QFETCH(QString, folderInMaMsPlace);
    QFETCH(bool, failure);
    QTemporaryDir top;
    const QString folder = top.filePath(folderName);
    if (folderName != QLatin1String("missing")) {
        QVERIFY(QDir().mkpath(folder));
        if (!folderInMaLsPlace.isEmpty())
            QVERIFY(QDir(folder).mkdir(folderInMaLsPlace));
        else if (!linkInMaLsPlace.isEmpty())
            QVERIFY(QFile::link(linkInMaLsPlace, folder + QStringLiteral("/oui.txt")));
        else
            QVERIFY(QFile::copy(Fixture + QStringLiteral("/oui.txt"),
                                folder + QStringLiteral("/oui.txt")));
        if (!folderInMaMsPlace.isEmpty())
            QVERIFY(QDir(folder).mkdir(folderInMaMsPlace));
    }
    VendorLists lists;
    loadVendorLists(lists, {folder});
    QCOMPARE(lists.folder, folder);
    if (failure) {
        QCOMPARE(lists.failure,
                 QStringLiteral("Cannot open file ") + folder + QStringLiteral("/oui.txt"));
        QVERIFY(lists.table.isEmpty());
        QCOMPARE(lists.summary(), QStringLiteral("Vendor lists: none"));
    } else {
        QCOMPARE(lists.failure, QString());
        QCOMPARE(lists.maLCount(), 3);
        QCOMPARE(lists.counts[int(VendorRegistry::MaM)], 0);
    }
}

// A FIFO with no writer would hold the open for ever: it reads as empty.
void TestVendorFolders::fifoInAListsPlaceReadsAsEmpty() {
    QTemporaryDir folder;
    QVERIFY(QFile::copy(Fixture + QStringLiteral("/oui.txt"), folder.filePath("oui.txt")));
    QCOMPARE(::mkfifo(QFile::encodeName(folder.filePath("mam.txt")).constData(), 0600), 0);
    VendorLists lists;
    loadVendorLists(lists, {folder.path()});
    QCOMPARE(lists.failure, QString());
    QCOMPARE(lists.maLCount(), 3);
    QCOMPARE(lists.counts[int(VendorRegistry::MaM)], 0);
}

// A reading no longer wanted (the window closing while its thread of low
// priority is starved) reads nothing more: closing never waits for it.
void TestVendorFolders::stoppedReadingEndsAtOnce() {
    const std::atomic<bool> stop{true};
    VendorLists lists;
    loadVendorLists(lists, {Fixture}, &stop);
    QCOMPARE(lists.failure, QString());
    QCOMPARE(lists.maLCount(), 0);
    // Not stopped, the same folder reads whole.
    const std::atomic<bool> go{false};
    loadVendorLists(lists, {Fixture}, &go);
    QCOMPARE(lists.maLCount(), 3);
}

QTEST_MAIN(TestVendorFolders)
#include "tst_VendorFolders.moc"
