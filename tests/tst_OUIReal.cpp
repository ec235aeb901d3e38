// The vendor table with the real IEEE list from ieee-data, shown in the real
// main window. Only the table's own load and show steps are driven; nothing
// here touches the network.
#include "app/MainWindow.h"
#include "app/fMainOUI.h"
#include "core/QvDef.h"
#include "platform/OUITable.h"
#include "platform/QvDefSystem.h"
#include "platform/SystemOUIFile.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

class TestOUIReal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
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
    QString Status() const { return FForm->stbStatusPanel->text(); }

    QTemporaryDir FConfig;
    MainWindow* FForm = nullptr;
};

void TestOUIReal::initTestCase() {
    // Keep the window's settings away from the user's own.
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
    QVERIFY2(QFile::exists(SystemOUIFileName()),
             "the ieee-data package is missing: run scripts/deps test");
    // These tests read the system's copy: no oui.txt beside the test program.
    QVERIFY(!QFile::exists(ExtractFilePathW(ParamStrW(0)) + QStringLiteral("oui.txt")));
}

void TestOUIReal::init() {
    OUIList.Clear();
    OUILoaded = false;
    OUISystemFileName = SystemOUIFileName();
    ApplicationTerminated = false;
    StatusText.clear();
}

void TestOUIReal::cleanup() {
    delete FForm;
    FForm = nullptr;
    OUIList.Clear();
    OUILoaded = false;
    OUISystemFileName = SystemOUIFileName();
    ApplicationTerminated = false;
}

// The window as the program makes it; the load message it posts is still
// waiting, so each test decides when the table is read.
void TestOUIReal::StartForm() {
    FForm = new MainWindow;
}

void TestOUIReal::countMatchesHeaderLines() {
    StartForm();
    QCOMPARE(OUIFileName(), SystemOUIFileName());
    FForm->WuLoadOUI();
    QVERIFY(OUILoaded);

    QFile file(SystemOUIFileName());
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
    QCOMPARE(StatusText, Status());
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
}

void TestOUIReal::showsVendors() {
    QFETCH(QByteArray, mac);
    QFETCH(QString, organization);
    QFETCH(QString, address);
    StartForm();
    FForm->WuLoadOUI();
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
    FForm->WuLoadOUI();
    std::int32_t unknown = 0xFFFFFF;
    while (FForm->WuFindOUI(unknown))
        --unknown;
    const TMACAddress mac{0x33,
                          0x22,
                          0x11,
                          std::uint8_t(unknown),
                          std::uint8_t(unknown >> 8),
                          std::uint8_t(unknown >> 16)};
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
    QTRY_VERIFY(OUILoaded);
    const TOUIData* head = OUIList.First();
    QVERIFY(head);
    const QString loaded = Status();
    FForm->WuShowStatus(QStringLiteral("Other"));
    FForm->PostLoadOUI();
    QCoreApplication::processEvents();
    FForm->WuLoadOUI();
    QCOMPARE(OUIList.First(), head);
    QCOMPARE(Status(), QStringLiteral("Other"));
    QVERIFY(loaded.startsWith(QStringLiteral("Loaded ")));
}

void TestOUIReal::missingFileReportedAndProgramWorksOn() {
    OUISystemFileName = QStringLiteral("/nonexistent/ieee-data/oui.txt");
    const QString expected = ExtractFilePathW(ParamStrW(0)) + QStringLiteral("oui.txt");
    StartForm();
    FForm->show();
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
    QVERIFY(OUILoaded);
    QCOMPARE(Status(), QStringLiteral("Cannot open file ") + expected);
    QCOMPARE(StatusText, Status());
    QVERIFY(OUIList.Empty());
    // The commands were re-evaluated and the window goes on as usual.
    QCOMPARE(FForm->actWuPing->isEnabled(), FForm->actWuWakeUp->isEnabled());
    FForm->txtWuOrganization->setText(QStringLiteral("kept"));
    FForm->WuShowOUI(TMACAddress{1, 2, 3, 0x0C, 0, 0});
    QCOMPARE(FForm->txtWuOrganization->text(), QStringLiteral("kept"));
    FForm->WuShowStatus(QStringLiteral("Next"));
    QCOMPARE(Status(), QStringLiteral("Next"));
    // No second attempt, even now that a list could be found.
    OUISystemFileName = SystemOUIFileName();
    FForm->WuLoadOUI();
    QVERIFY(OUIList.Empty());
    QCOMPARE(Status(), QStringLiteral("Next"));
}

void TestOUIReal::closingWhileLoadingOpensNothing() {
    StartForm();
    ApplicationTerminated = true;
    FForm->WuLoadOUI();
    QVERIFY(OUILoaded);
    QVERIFY(OUIList.Empty());
    QCOMPARE(Status(), QStringLiteral("Loading OUI's..."));
}

QTEST_MAIN(TestOUIReal)
#include "tst_OUIReal.moc"
