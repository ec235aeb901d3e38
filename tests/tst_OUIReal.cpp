// The vendor table with the real IEEE lists from ieee-data, shown in the real
// main window. Only the table's own load and show steps are driven; nothing
// here touches the network.
#include "app/LinuxMainWindow.h"
#include "core/Addresses.h"
#include "platform/OuiTable.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

class TestOUIReal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void countMatchesHeaderLines();
    void showsVendors_data();
    void showsVendors();
    void unknownOUILeavesFieldsAlone();
    void secondMessageChangesNothing();
    void missingFileReportedAndProgramWorksOn();
    void closingWhileLoadingOpensNothing();

private:
    void StartForm();
    // WuLoadOUI, and the wait for the lists read since the window's creation.
    void LoadNow();
    QString Status() const { return FForm->stbStatusPanel->text(); }

    QTemporaryDir FConfig;
    MainWindow* FForm = nullptr;
};

namespace {

// The system's lists as the window finds them: fresh ones first.
const QString SystemFolder = QStringLiteral("/var/lib/ieee-data");
const QString SystemOUIFile = SystemFolder + QStringLiteral("/oui.txt");

} // namespace

void TestOUIReal::initTestCase() {
    // Keep the window's settings away from the user's own.
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    QVERIFY2(QFile::exists(SystemOUIFile),
             "the ieee-data package is missing: run scripts/deps test");
    // These tests read the system's copy: no oui.txt beside the test program.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt")));
}

void TestOUIReal::cleanup() {
    delete FForm;
    FForm = nullptr;
}

// The window as the program makes it; the load it queued is still waiting,
// so each test decides when the table is read.
void TestOUIReal::StartForm() {
    FForm = new LinuxMainWindow;
}

void TestOUIReal::LoadNow() {
    FForm->WuLoadOUI();
    QTRY_VERIFY(Status() != QStringLiteral("Loading OUI's..."));
}

void TestOUIReal::countMatchesHeaderLines() {
    StartForm();
    QCOMPARE(FForm->vendorFileName(), SystemOUIFile);
    LoadNow();
    QVERIFY(FForm->vendorsLoaded());

    QFile file(SystemOUIFile);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(file.readAll());
    static const QRegularExpression header(
        QStringLiteral("^[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}-[0-9A-Fa-f]{2}[ \\t]+\\(hex\\)[ \\t]+\\S"),
        QRegularExpression::MultilineOption);
    int headers = 0;
    for (auto it = header.globalMatch(text); it.hasNext(); it.next())
        ++headers;
    QVERIFY(headers > 30000);
    QCOMPARE(Status(), QStringLiteral("Loaded %1 OUI's").arg(headers));
}

void TestOUIReal::showsVendors_data() {
    QTest::addColumn<QByteArray>("mac");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("address");
    QTest::newRow("cisco") << QByteArray("00-00-0C-12-34-56") << "Cisco Systems, Inc"
                           << "170 WEST TASMAN DRIVE, SAN JOSE  CA  95134-1706, US";
    QTest::newRow("private") << QByteArray("AC-DE-48-01-02-03") << "Private"
                             << "";
    QTest::newRow("non-ascii") << QByteArray("94-11-DA-00-00-01")
                               << QString::fromUtf8("ITF Fröschl GmbH")
                               << QString::fromUtf8("Hauserbachstraße 9, Walderbach  Bavaria  "
                                                    "93194, DE");
    // Blocks of "IEEE Registration Authority" entries, split further.
    QTest::newRow("MA-M") << QByteArray("FC-D2-B6-E1-23-45") << "Univer S.p.A."
                          << "Via Eraclito 31, Milan    20128, IT";
    QTest::newRow("MA-S") << QByteArray("70-B3-D5-F2-F1-23") << "TELEPLATFORMS"
                          << "Polbina st., 3/1, Moscow    109388, RU";
    QTest::newRow("IAB") << QByteArray("00-50-C2-7D-5F-FF") << "DEUTA-WERKE GmbH"
                         << "Paffrather Strasse 140, Bergisch-Gladbach  NRW  51465, DE";
    // The address's own bits speak only where no registry does.
    QTest::newRow("locally administered")
        << QByteArray("02-1A-2B-3C-4D-5E") << "Locally administered address"
        << "";
    QTest::newRow("locally administered, registered")
        << QByteArray("02-07-01-00-00-01") << "RACAL-DATACOM"
        << "LAN INTERNETWORKING DIVISION, BOXBOROUGH  MA  01719, US";
    QTest::newRow("multicast") << QByteArray("01-00-5E-00-00-FB") << "Multicast address"
                               << "";
    QTest::newRow("multicast, registered") << QByteArray("11-00-AA-00-00-01") << "Private"
                                           << "";
}

void TestOUIReal::showsVendors() {
    QFETCH(QByteArray, mac);
    QFETCH(QString, organization);
    QFETCH(QString, address);
    StartForm();
    LoadNow();
    TMACAddress value{};
    std::size_t cursor = 0;
    QVERIFY(ParseMAC(mac.toStdString(), cursor, value));
    FForm->txtWuOrganization->clear();
    FForm->txtWuOrgAddress->setText(QStringLiteral("old"));
    FForm->WuShowOUI(value);
    QCOMPARE(FForm->txtWuOrganization->text(), organization);
    QCOMPARE(FForm->txtWuOrgAddress->text(), address);
}

void TestOUIReal::unknownOUILeavesFieldsAlone() {
    StartForm();
    LoadNow();
    // Universally administered and no group address: nothing but the table speaks.
    std::int32_t unknown = 0xFCFFFF;
    while (FForm->WuFindOUI(unknown))
        --unknown;
    const TMACAddress mac{std::uint8_t(unknown >> 16),
                          std::uint8_t(unknown >> 8),
                          std::uint8_t(unknown),
                          0x11,
                          0x22,
                          0x33};
    FForm->txtWuOrganization->clear();
    FForm->txtWuOrgAddress->clear();
    FForm->WuShowOUI(mac);
    QCOMPARE(FForm->txtWuOrganization->text(), QString());
    QCOMPARE(FForm->txtWuOrgAddress->text(), QString());
    FForm->txtWuOrganization->setText(QStringLiteral("kept"));
    FForm->WuShowOUI(mac);
    QCOMPARE(FForm->txtWuOrganization->text(), QStringLiteral("kept"));
}

void TestOUIReal::secondMessageChangesNothing() {
    StartForm();
    // The message the window posted at creation loads the table.
    QTRY_VERIFY(!FForm->vendorTable().isEmpty());
    const OuiRecord* head = FForm->vendorTable().first();
    QVERIFY(head);
    const QString loaded = Status();
    FForm->WuShowStatus(QStringLiteral("Other"));
    QTimer::singleShot(0, FForm, &MainWindow::WuLoadOUI);
    QCoreApplication::processEvents();
    FForm->WuLoadOUI();
    QCOMPARE(FForm->vendorTable().first(), head);
    QCOMPARE(Status(), QStringLiteral("Other"));
    QVERIFY(loaded.startsWith(QStringLiteral("Loaded ")));
}

void TestOUIReal::missingFileReportedAndProgramWorksOn() {
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt");
    FForm = new LinuxMainWindow(
        {QCoreApplication::applicationDirPath(), QStringLiteral("/nonexistent/ieee-data")});
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
    QTRY_COMPARE(Status(), QStringLiteral("Cannot open file ") + expected);
    QVERIFY(FForm->vendorsLoaded());
    QVERIFY(FForm->vendorTable().isEmpty());
    // The commands were re-evaluated and the window goes on as usual.
    QCOMPARE(FForm->actWuPing->isEnabled(), FForm->actWuWakeUp->isEnabled());
    FForm->txtWuOrganization->setText(QStringLiteral("kept"));
    FForm->WuShowOUI(TMACAddress{0, 0, 0x0C, 3, 2, 1});
    QCOMPARE(FForm->txtWuOrganization->text(), QStringLiteral("kept"));
    FForm->WuShowStatus(QStringLiteral("Next"));
    QCOMPARE(Status(), QStringLiteral("Next"));
    // No second attempt.
    FForm->WuLoadOUI();
    QVERIFY(FForm->vendorTable().isEmpty());
    QCOMPARE(Status(), QStringLiteral("Next"));
}

void TestOUIReal::closingWhileLoadingOpensNothing() {
    StartForm();
    FForm->close();
    FForm->WuLoadOUI();
    QVERIFY(FForm->vendorsLoaded());
    // Once the reading has ended, a closed window has taken nothing from it.
    QTRY_VERIFY(FForm->vendorListsSummary().startsWith(QStringLiteral("Vendor lists of ")));
    QCoreApplication::processEvents();
    QVERIFY(FForm->vendorTable().isEmpty());
    QCOMPARE(Status(), QStringLiteral("Loading OUI's..."));
}

QTEST_MAIN(TestOUIReal)
#include "tst_OUIReal.moc"
