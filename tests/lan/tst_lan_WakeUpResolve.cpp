// Wake Up and target resolution in the test LAN, through the real window.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "platform/LinuxNetworkServices.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUdpSocket>

namespace {

// The payload as hex: six ff bytes, then the six MAC bytes 32 times, 198 bytes in all. A seventh
// octet in the MAC field must not change it.
QString expectedWakeUpHex() {
    return QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32);
}

} // namespace

// Each test, and each data row, gets its own services, window and listener on the target from
// init(), and cleanup() takes them down again. The tests work the window's fields and actions,
// then compare the status text with what the listener received.
class TestLanWakeUpResolve : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void wakeUpBroadcastsOneDatagram();
    void wakeUpUnicastsToTheIPField();
    void wakeUpReachesASleepingComputer_data();
    void wakeUpReachesASleepingComputer();
    void wakeUpToSubnetBroadcastReportsTheRefusal();
    void nameResolvesIntoTheIPField_data();
    void nameResolvesIntoTheIPField();
    void unknownNameFailsTheLookup();
    void stopDuringLookupEndsWithNothingAfter();

private:
    QString status() const { return ui.statusLabel->text(); }
    // Takes an enabled Wake Up action as the sign that nothing is running. It returns at once if
    // the action is enabled already, so call it after triggering an action that disables it.
    bool waitIdle(int milliseconds = 10000) {
        return QTest::qWaitFor([this] { return ui.wakeUpAction->isEnabled(); }, milliseconds);
    }
    // Ping fills the IP field, and the system learns the host's MAC address.
    bool pingFirst(const QString& name) {
        ui.nameEdit->setText(name);
        ui.pingAction->trigger();
        // Being idle is not enough, since a failed ping ends idle too; the status must also show a
        // reply.
        return waitIdle() && status().startsWith(QStringLiteral("Reply from"));
    }
    std::unique_ptr<LinuxNetworkServices> system;
    // Owned by the test: created in init() and deleted in cleanup(), which must happen before
    // system is reset.
    MainWindow* form = nullptr;
    WindowParts ui;
    std::unique_ptr<TestLan::HostProcess> listener;
};

void TestLanWakeUpResolve::initTestCase() {
    TestLan::requireInside();
}

void TestLanWakeUpResolve::init() {
    system = std::make_unique<LinuxNetworkServices>();
    form = new MainWindow(system->services());
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    listener = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::script("udp_listen.py"), QStringLiteral("9")});
    // The listener must be ready before a test sends anything, or the datagram could be missed.
    QVERIFY(listener->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
}

// Runs after a failed test as well, so a test that stopped with the target's ARP off does not
// spoil the next one. The window goes before the services it was built on, and ui is emptied
// because its parts belonged to the deleted window.
void TestLanWakeUpResolve::cleanup() {
    // The target wakes up again for the next test.
    TestLan::runIn("target", QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"),
                    QStringLiteral("arp"), QStringLiteral("on")});
    listener.reset();
    delete form;
    form = nullptr;
    ui = WindowParts();
    system.reset();
}

void TestLanWakeUpResolve::wakeUpBroadcastsOneDatagram() {
    // Mixed separators, mixed case and outer blanks are all accepted. The field afterwards loses
    // only the outer blanks and keeps the separators and case as typed.
    ui.macEdit->setText(QStringLiteral("  00:1a-2B 3c:4D-5e \t"));
    ui.wakeUpAction->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(ui.macEdit->text(), QStringLiteral("00:1a-2B 3c:4D-5e"));
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line));
    const QStringList fields = line.split(QLatin1Char(' '));
    QVERIFY(fields.at(1).startsWith(QStringLiteral("198.18.0.1:")));
    QCOMPARE(fields.at(3), QStringLiteral("255.255.255.255"));
    QCOMPARE(fields.at(4), QStringLiteral("198"));
    QCOMPARE(fields.at(5), expectedWakeUpHex());
    QTest::qWait(300);
    QCOMPARE(listener->lines(QStringLiteral("FROM")).size(), 1);
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(!form->controller().busy());
}

void TestLanWakeUpResolve::wakeUpUnicastsToTheIPField() {
    // The ping fills the IP field, and that makes the wake-up go to this address instead of
    // 255.255.255.255.
    QVERIFY(pingFirst(QStringLiteral("target")));
    QCOMPARE(ui.addressEdit->text(), TestLan::TargetAddress);
    ui.macEdit->setText(QStringLiteral("00-1A-2B-3C-4D-5E-6F"));
    ui.wakeUpAction->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line));
    const QStringList fields = line.split(QLatin1Char(' '));
    QCOMPARE(fields.at(3), TestLan::TargetAddress);
    QCOMPARE(fields.at(5), expectedWakeUpHex()); // the seventh octet is not sent
}

// The destination depends on who must answer ARP. On the same network nobody answers for the
// sleeping target, so the subnet's broadcast address is expected; behind the router the router
// answers, so the datagram keeps the host's own address.
void TestLanWakeUpResolve::wakeUpReachesASleepingComputer_data() {
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("destination");
    QTest::newRow("on this computer's network") << "target"
                                                << "198.18.0.255";
    QTest::newRow("behind the router") << "offlink"
                                       << "198.18.1.2";
}

// Found while awake, then asleep: its adapter answers no ARP, and this
// computer has forgotten its MAC address. The wake-up still reaches it.
void TestLanWakeUpResolve::wakeUpReachesASleepingComputer() {
    QFETCH(QString, host);
    QFETCH(QString, destination);
    // A named local, since constData() points into it; it outlives the listener created from it.
    const QByteArray hostName = host.toLatin1();
    std::unique_ptr<TestLan::HostProcess> offlinkListener;
    // Points to the listener that must get the datagram, without owning it: the one from init() or
    // the one local to this test.
    TestLan::HostProcess* sleeper = listener.get();
    if (host != QLatin1String("target")) {
        offlinkListener = std::make_unique<TestLan::HostProcess>(
            hostName.constData(), QStringLiteral("python3"),
            QStringList{TestLan::script("udp_listen.py"), QStringLiteral("9")});
        QVERIFY(offlinkListener->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
        sleeper = offlinkListener.get();
    }
    // Must come before ARP is turned off: the ping needs a host that answers, and it fills the IP
    // field used by the wake-up.
    QVERIFY(pingFirst(host));
    // Behind the router the router answers ARP for the way there: only the
    // target itself goes to sleep.
    int exitCode = -1;
    TestLan::runIn("target", QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"),
                    QStringLiteral("arp"), QStringLiteral("off")},
                   &exitCode);
    QCOMPARE(exitCode, 0);
    // With its MAC address still remembered, the target could be reached without ARP and the case
    // would not be tested.
    TestLan::runIn("client", QStringLiteral("ip"),
                   {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")},
                   &exitCode);
    QCOMPARE(exitCode, 0);

    ui.macEdit->setText(TestLan::TargetMac);
    ui.wakeUpAction->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QString line;
    QVERIFY2(sleeper->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line),
             "the wake-up datagram never arrived");
    const QStringList fields = line.split(QLatin1Char(' '));
    QCOMPARE(fields.at(3), destination);
    QCOMPARE(fields.at(5), expectedWakeUpHex());
    QTest::qWait(300);
    QCOMPARE(sleeper->lines(QStringLiteral("FROM")).size(), 1);
}

void TestLanWakeUpResolve::wakeUpToSubnetBroadcastReportsTheRefusal() {
    // Without broadcast permission the system refuses a subnet broadcast.
    ui.macEdit->setText(TestLan::TargetMac);
    ui.addressEdit->setText(TestLan::SubnetBroadcast);
    ui.wakeUpAction->trigger();
    QVERIFY2(status().contains(QStringLiteral("Permission denied")), qPrintable(status()));
    QVERIFY(ui.wakeUpAction->isEnabled());
    // The socket must be closed after a refused send too.
    QVERIFY(!system->udp().isOpen());
    QTest::qWait(300);
    QVERIFY(listener->lines(QStringLiteral("FROM")).isEmpty());
}

void TestLanWakeUpResolve::nameResolvesIntoTheIPField_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<bool>("lookup");
    QTest::newRow("hosts file name") << "target.lan"
                                     << "198.18.0.2" << true;
    QTest::newRow("short name with blanks") << "  target "
                                            << "198.18.0.2" << true;
    QTest::newRow("literal with leading zeros") << "198.018.000.002"
                                                << "198.18.0.2" << false;
    QTest::newRow("empty means this computer") << ""
                                               << "198.18.0.1" << true;
    QTest::newRow("first of several addresses") << "multi.lan"
                                                << "198.18.0.2" << true;
}

void TestLanWakeUpResolve::nameResolvesIntoTheIPField() {
    QFETCH(QString, name);
    QFETCH(QString, ip);
    QFETCH(bool, lookup);
    ui.nameEdit->setText(name);
    // Not a MAC address, so any write to the field by Ping would show.
    ui.macEdit->setText(QStringLiteral("kept"));
    ui.pingAction->trigger();
    if (lookup) {
        // These checks hold only while the lookup is pending, so nothing that runs the event loop
        // may come between the trigger and them.
        QCOMPARE(status(), QStringLiteral("Resolving..."));
        QVERIFY(ui.stopAction->isEnabled());
        QVERIFY(!ui.getMacAction->isEnabled());
        QVERIFY(!ui.pingAction->isEnabled());
        QVERIFY(!ui.macEdit->isReadOnly()); // read-only only during Get MAC
    }
    // The address appears before the ping has ended, so waiting for idle is a separate step.
    QTRY_COMPARE_WITH_TIMEOUT(ui.addressEdit->text(), ip, 5000);
    QVERIFY(waitIdle());
    // Holds for the empty row too: the window itself has to fill in a name there.
    QCOMPARE(ui.nameEdit->text().isEmpty(), false);
    QCOMPARE(ui.macEdit->text(), QStringLiteral("kept")); // Ping keeps the MAC field
}

// Uses Get MAC, not Ping, because it locks the MAC field: the lock must be there during the lookup
// and gone after the failure.
void TestLanWakeUpResolve::unknownNameFailsTheLookup() {
    ui.nameEdit->setText(QStringLiteral("no-such-host.lan"));
    ui.getMacAction->trigger();
    QCOMPARE(status(), QStringLiteral("Resolving..."));
    QVERIFY(ui.macEdit->isReadOnly());
    QVERIFY(waitIdle());
    QCOMPARE(status(), QStringLiteral("DNS Lookup Failed"));
    QVERIFY(ui.addressEdit->text().isEmpty());
    QVERIFY(!ui.macEdit->isReadOnly());
}

void TestLanWakeUpResolve::stopDuringLookupEndsWithNothingAfter() {
    // A name server on this host's loopback that never answers keeps the
    // lookup pending for the resolver's time-out.
    QUdpSocket silentServer;
    // Port 53 must be free, and binding it normally takes root rights. The socket is never read,
    // so the query stays unanswered.
    QVERIFY(silentServer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 53));
    ui.nameEdit->setText(QStringLiteral("slow.example"));
    ui.getMacAction->trigger();
    QCOMPARE(status(), QStringLiteral("Resolving..."));
    // A waiting datagram shows that the query has really gone out, so Stop meets a lookup in
    // progress.
    QTRY_VERIFY_WITH_TIMEOUT(silentServer.hasPendingDatagrams(), 3000);
    ui.stopAction->trigger();
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(ui.wakeUpAction->isEnabled());
    // A late result of the canceled lookup would have to arrive in this time; it must change
    // neither the status nor the IP field.
    QTest::qWait(3000); // well past the resolver's own time-out
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(ui.addressEdit->text().isEmpty());
}

QTEST_MAIN(TestLanWakeUpResolve)
#include "tst_lan_WakeUpResolve.moc"
