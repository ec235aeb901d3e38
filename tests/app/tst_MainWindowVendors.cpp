// The vendor table with the real IEEE lists from ieee-data, shown in the real
// main window. Only the table's own load and show steps are driven; nothing
// here touches the network.
#include "WindowParts.h"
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

class TestMainWindowVendors : public QObject {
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
    void startForm();
    // loadVendors, and the wait for the lists read since the window's creation.
    void loadNow();
    QString statusOf() const { return m_ui.statusLabel->text(); }

    QTemporaryDir m_config;
    MainWindow* m_form = nullptr;
    WindowParts m_ui;
};

namespace {

// The system's lists as the window finds them: fresh ones first.
const QString SystemFolder = QStringLiteral("/var/lib/ieee-data");
const QString SystemOUIFile = SystemFolder + QStringLiteral("/oui.txt");

} // namespace

void TestMainWindowVendors::initTestCase() {
    // Keep the window's settings away from the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    QVERIFY2(QFile::exists(SystemOUIFile),
             "the ieee-data package is missing: run scripts/deps test");
    // These tests read the system's copy: no oui.txt beside the test program.
    QVERIFY(!QFile::exists(QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt")));
}

void TestMainWindowVendors::cleanup() {
    delete m_form;
    m_form = nullptr;
    m_ui = WindowParts();
}

// The window as the program makes it; the load it queued is still waiting,
// so each test decides when the table is read.
void TestMainWindowVendors::startForm() {
    m_form = new LinuxMainWindow;
    m_ui = WindowParts(*m_form);
}

void TestMainWindowVendors::loadNow() {
    m_form->loadVendors();
    QTRY_VERIFY(statusOf() != QStringLiteral("Loading OUI's..."));
}

void TestMainWindowVendors::countMatchesHeaderLines() {
    startForm();
    QCOMPARE(m_form->vendorFileName(), SystemOUIFile);
    loadNow();
    QVERIFY(m_form->vendorsLoaded());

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
    QCOMPARE(statusOf(), QStringLiteral("Loaded %1 OUI's").arg(headers));
}

void TestMainWindowVendors::showsVendors_data() {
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

void TestMainWindowVendors::showsVendors() {
    QFETCH(QByteArray, mac);
    QFETCH(QString, organization);
    QFETCH(QString, address);
    startForm();
    loadNow();
    MacAddress value{};
    std::size_t cursor = 0;
    QVERIFY(parseMacAddress(mac.toStdString(), cursor, value));
    m_ui.vendorEdit->clear();
    m_ui.vendorAddressEdit->setText(QStringLiteral("old"));
    m_form->showVendorOf(value);
    QCOMPARE(m_ui.vendorEdit->text(), organization);
    QCOMPARE(m_ui.vendorAddressEdit->text(), address);
}

void TestMainWindowVendors::unknownOUILeavesFieldsAlone() {
    startForm();
    loadNow();
    // Universally administered and no group address: nothing but the table speaks.
    std::int32_t unknown = 0xFCFFFF;
    while (m_form->findVendor(unknown))
        --unknown;
    const MacAddress mac{std::uint8_t(unknown >> 16),
                         std::uint8_t(unknown >> 8),
                         std::uint8_t(unknown),
                         0x11,
                         0x22,
                         0x33};
    m_ui.vendorEdit->clear();
    m_ui.vendorAddressEdit->clear();
    m_form->showVendorOf(mac);
    QCOMPARE(m_ui.vendorEdit->text(), QString());
    QCOMPARE(m_ui.vendorAddressEdit->text(), QString());
    m_ui.vendorEdit->setText(QStringLiteral("kept"));
    m_form->showVendorOf(mac);
    QCOMPARE(m_ui.vendorEdit->text(), QStringLiteral("kept"));
}

void TestMainWindowVendors::secondMessageChangesNothing() {
    startForm();
    // The message the window posted at creation loads the table.
    QTRY_VERIFY(!m_form->vendorTable().isEmpty());
    const OuiRecord* head = m_form->vendorTable().first();
    QVERIFY(head);
    const QString loaded = statusOf();
    m_form->showStatus(QStringLiteral("Other"));
    QTimer::singleShot(0, m_form, &MainWindow::loadVendors);
    QCoreApplication::processEvents();
    m_form->loadVendors();
    QCOMPARE(m_form->vendorTable().first(), head);
    QCOMPARE(statusOf(), QStringLiteral("Other"));
    QVERIFY(loaded.startsWith(QStringLiteral("Loaded ")));
}

void TestMainWindowVendors::missingFileReportedAndProgramWorksOn() {
    const QString expected = QCoreApplication::applicationDirPath() + QStringLiteral("/oui.txt");
    m_form = new LinuxMainWindow(
        {QCoreApplication::applicationDirPath(), QStringLiteral("/nonexistent/ieee-data")});
    m_ui = WindowParts(*m_form);
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form));
    QTRY_COMPARE(statusOf(), QStringLiteral("Cannot open file ") + expected);
    QVERIFY(m_form->vendorsLoaded());
    QVERIFY(m_form->vendorTable().isEmpty());
    // The commands were re-evaluated and the window goes on as usual.
    QCOMPARE(m_ui.pingAction->isEnabled(), m_ui.wakeUpAction->isEnabled());
    m_ui.vendorEdit->setText(QStringLiteral("kept"));
    m_form->showVendorOf(MacAddress{0, 0, 0x0C, 3, 2, 1});
    QCOMPARE(m_ui.vendorEdit->text(), QStringLiteral("kept"));
    m_form->showStatus(QStringLiteral("Next"));
    QCOMPARE(statusOf(), QStringLiteral("Next"));
    // No second attempt.
    m_form->loadVendors();
    QVERIFY(m_form->vendorTable().isEmpty());
    QCOMPARE(statusOf(), QStringLiteral("Next"));
}

void TestMainWindowVendors::closingWhileLoadingOpensNothing() {
    startForm();
    m_form->close();
    m_form->loadVendors();
    QVERIFY(m_form->vendorsLoaded());
    // Once the reading has ended, a closed window has taken nothing from it.
    QTRY_VERIFY(m_form->vendorListsSummary().startsWith(QStringLiteral("Vendor lists of ")));
    QCoreApplication::processEvents();
    QVERIFY(m_form->vendorTable().isEmpty());
    QCOMPARE(statusOf(), QStringLiteral("Loading OUI's..."));
}

QTEST_MAIN(TestMainWindowVendors)
#include "tst_MainWindowVendors.moc"
