// Get MAC in the test LAN of a target whose adapter lies in a block of the
// finer registries, or has a locally administered address: the target's MAC
// is changed for each case, and the window shows the vendor the lists give.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {

const QString TargetMAC = QStringLiteral("00:1a:2b:3c:4d:5e");

// Gives the target's adapter another address; the client forgets the old one.
bool setTargetMAC(const QString& mac) {
    int exitCode = -1;
    TestLan::runIn("target", QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"),
                    QStringLiteral("eth0"), QStringLiteral("address"), mac},
                   &exitCode);
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
    return exitCode == 0;
}

} // namespace

class TestLanVendors : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void getMACShowsVendor_data();
    void getMACShowsVendor();
};

void TestLanVendors::initTestCase() {
    TestLan::requireInside();
    QStandardPaths::setTestModeEnabled(true);
}

void TestLanVendors::cleanup() {
    QVERIFY(setTargetMAC(TargetMAC));
}

void TestLanVendors::getMACShowsVendor_data() {
    QTest::addColumn<QString>("mac");
    QTest::addColumn<QString>("organization");
    QTest::addColumn<QString>("address");
    // FC-D2-B6 and 70-B3-D5 are "IEEE Registration Authority" in MA-L.
    QTest::newRow("MA-M block") << "fc:d2:b6:e1:23:45"
                                << "Univer S.p.A."
                                << "Via Eraclito 31, Milan    20128, IT";
    QTest::newRow("MA-S block") << "70:b3:d5:f2:f1:23"
                                << "TELEPLATFORMS"
                                << "Polbina st., 3/1, Moscow    109388, RU";
    QTest::newRow("locally administered") << "02:1a:2b:3c:4d:5e"
                                          << "Locally administered address"
                                          << "";
}

void TestLanVendors::getMACShowsVendor() {
    QFETCH(QString, mac);
    QFETCH(QString, organization);
    QFETCH(QString, address);
    QVERIFY(setTargetMAC(mac));

    // The system's lists, as the program reads them.
    LinuxMainWindow form;
    const WindowParts ui(form);
    form.show();
    QTRY_VERIFY(ui.statusLabel->text().startsWith(QStringLiteral("Loaded ")));
    ui.useArpAction->setChecked(true);
    ui.useNetBiosAction->setChecked(false);
    form.updateActions();
    ui.nameEdit->setText(TestLan::TargetAddress);
    ui.getMacAction->trigger();
    QVERIFY(QTest::qWaitFor([&ui] { return ui.wakeUpAction->isEnabled(); }, 15000));
    QCOMPARE(ui.statusLabel->text(), QStringLiteral("OK"));
    QCOMPARE(ui.macEdit->text(), mac.toUpper().replace(QLatin1Char(':'), QLatin1Char('-')));
    QCOMPARE(ui.vendorEdit->text(), organization);
    QCOMPARE(ui.vendorAddressEdit->text(), address);
}

QTEST_MAIN(TestLanVendors)
#include "tst_lan_Vendors.moc"
