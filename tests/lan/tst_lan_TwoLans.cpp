// A client on two LANs and a full-tunnel VPN (tests/lan/testlan --two-lans):
// a wake-up with no address reaches both LANs, and nothing goes into the
// tunnel, from the window and from the command line, as root or not.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "platform/LinuxNetworkServices.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// Six ff bytes, then the six MAC bytes 32 times: 6 + 32 * 6 = 198 bytes, the length each listener
// must report below.
const QString WakeUpHex =
    QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d60").repeated(32);

// The path starts from the test binary's directory, so the working directory does not matter.
// applicationDirPath() needs the application object, so call this only once that exists.
QString program() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse");
}

} // namespace

class TestLanTwoLans : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wakeUpReachesBothLans_data();
    void wakeUpReachesBothLans();

private:
    std::unique_ptr<TestLan::HostProcess> firstLan;
    std::unique_ptr<TestLan::HostProcess> secondLan;
    std::unique_ptr<TestLan::HostProcess> tunnel;
};

void TestLanTwoLans::initTestCase() {
    TestLan::requireInside();
    QVERIFY2(!TestLan::namespacePath("target2").isEmpty(),
             "this test needs the second LAN: tests/lan/testlan --two-lans");
}

// Runs before each data row, so the counts at the end of the test cover one sender alone.
void TestLanTwoLans::init() {
    const QStringList listen{TestLan::script("udp_listen.py"), QStringLiteral("9")};
    firstLan = std::make_unique<TestLan::HostProcess>("target", QStringLiteral("python3"), listen);
    secondLan =
        std::make_unique<TestLan::HostProcess>("target2", QStringLiteral("python3"), listen);
    // The VPN client's end of the tunnel: what the system routes into it.
    tunnel = std::make_unique<TestLan::HostProcess>(
        "client", QStringLiteral("python3"),
        QStringList{TestLan::script("tun_listen.py"), QStringLiteral("tun0")});
    // A datagram sent before READY could be missed. For the tunnel the wait matters as much: with
    // no listener running yet, an empty list would prove nothing.
    for (TestLan::HostProcess* process : {firstLan.get(), secondLan.get(), tunnel.get()})
        QVERIFY(process->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
}

void TestLanTwoLans::cleanup() {
    firstLan.reset();
    secondLan.reset();
    tunnel.reset();
}

void TestLanTwoLans::wakeUpReachesBothLans_data() {
    QTest::addColumn<QString>("sender");
    QTest::newRow("the window") << "window";
    QTest::newRow("lanrouse wake, as root") << "root";
    QTest::newRow("lanrouse wake, as nobody") << "nobody";
}

void TestLanTwoLans::wakeUpReachesBothLans() {
    QFETCH(QString, sender);
    const QString mac = QStringLiteral("00:1a:2b:3c:4d:60");
    if (sender == QLatin1String("window")) {
        // Declared before the window, so that the services are destroyed after the window built on
        // them.
        LinuxNetworkServices system;
        MainWindow form(system.services());
        const WindowParts ui(form);
        ui.macEdit->setText(mac);
        ui.addressEdit->clear();
        ui.wakeUpAction->trigger();
        // No event loop runs between the trigger and this check: the result must be there when
        // trigger() returns.
        QCOMPARE(ui.statusLabel->text(), QStringLiteral("OK"));
    } else {
        QProcess process;
        // Error messages go to the test's own error output and stay out of the text compared
        // below.
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QStringList wake{QStringLiteral("wake"), mac};
        // setpriv changes the user and group, clears the supplementary groups and then runs the
        // rest of its arguments: the program, "wake" and the MAC address.
        if (sender == QLatin1String("nobody"))
            process.start(QStringLiteral("setpriv"),
                          QStringList{QStringLiteral("--reuid=nobody"),
                                      QStringLiteral("--regid=nogroup"),
                                      QStringLiteral("--clear-groups"), program()} +
                              wake);
        else
            process.start(program(), wake);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromUtf8(process.readAllStandardOutput()).trimmed(),
                 QStringLiteral("OK: sent to 255.255.255.255:9 on eth0, eth1"));
    }
    // Split at single blanks, a FROM line has the destination in field 3, the payload length in
    // field 4 and the payload as hex in field 5.
    for (TestLan::HostProcess* lan : {firstLan.get(), secondLan.get()}) {
        QString line;
        QVERIFY(lan->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line));
        const QStringList fields = line.split(QLatin1Char(' '));
        QCOMPARE(fields.at(3), QStringLiteral("255.255.255.255"));
        QCOMPARE(fields.at(4), QStringLiteral("198"));
        QCOMPARE(fields.at(5), WakeUpHex);
    }
    // Gives a second datagram, or one leaking into the tunnel, time to show up; counted at once, a
    // late duplicate would go unnoticed.
    QTest::qWait(300);
    QCOMPARE(firstLan->lines(QStringLiteral("FROM")).size(), 1);
    QCOMPARE(secondLan->lines(QStringLiteral("FROM")).size(), 1);
    QCOMPARE(tunnel->lines(QStringLiteral("UDP")), QStringList{});
}

QTEST_MAIN(TestLanTwoLans)
#include "tst_lan_TwoLans.moc"
