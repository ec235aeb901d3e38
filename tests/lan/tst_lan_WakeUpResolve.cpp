// Wake Up and target resolution in the test LAN, through the real window.
#include "TestLan.h"
#include "app/MainWindow.h"
#include "platform/LinuxNetworkServices.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QUdpSocket>

namespace {

QString expectedWakeUpHex() {
    return QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32);
}

} // namespace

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
    QString status() const { return form->stbStatusPanel->text(); }
    bool waitIdle(int milliseconds = 10000) {
        return QTest::qWaitFor([this] { return form->actWuWakeUp->isEnabled(); }, milliseconds);
    }
    // Ping fills the IP field, and the system learns the host's MAC address.
    bool pingFirst(const QString& name) {
        form->txtWuRemoteName->setText(name);
        form->actWuPing->trigger();
        return waitIdle() && status().startsWith(QStringLiteral("Reply from"));
    }
    std::unique_ptr<LinuxNetworkServices> system;
    MainWindow* form = nullptr;
    std::unique_ptr<TestLan::HostProcess> listener;
};

void TestLanWakeUpResolve::initTestCase() {
    TestLan::requireInside();
}

void TestLanWakeUpResolve::init() {
    system = std::make_unique<LinuxNetworkServices>();
    form = new MainWindow(system->services());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    listener = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::script("udp_listen.py"), QStringLiteral("9")});
    QVERIFY(listener->waitForLine(QStringLiteral("READY"), 5000));
}

void TestLanWakeUpResolve::cleanup() {
    // The target wakes up again for the next test.
    TestLan::runIn("target", QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"),
                    QStringLiteral("arp"), QStringLiteral("on")});
    listener.reset();
    delete form;
    form = nullptr;
    system.reset();
}

void TestLanWakeUpResolve::wakeUpBroadcastsOneDatagram() {
    form->txtWuRemoteMAC->setText(QStringLiteral("  00:1a-2B 3c:4D-5e \t"));
    form->actWuWakeUp->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(form->txtWuRemoteMAC->text(), QStringLiteral("00:1a-2B 3c:4D-5e"));
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), 3000, &line));
    const QStringList fields = line.split(QLatin1Char(' '));
    QVERIFY(fields.at(1).startsWith(QStringLiteral("198.18.0.1:")));
    QCOMPARE(fields.at(3), QStringLiteral("255.255.255.255"));
    QCOMPARE(fields.at(4), QStringLiteral("198"));
    QCOMPARE(fields.at(5), expectedWakeUpHex());
    QTest::qWait(300);
    QCOMPARE(listener->lines(QStringLiteral("FROM")).size(), 1);
    QVERIFY(form->actWuWakeUp->isEnabled());
    QVERIFY(!form->controller().busy());
}

void TestLanWakeUpResolve::wakeUpUnicastsToTheIPField() {
    QVERIFY(pingFirst(QStringLiteral("target")));
    QCOMPARE(form->txtWuRemoteIP->text(), TestLan::TargetAddress);
    form->txtWuRemoteMAC->setText(QStringLiteral("00-1A-2B-3C-4D-5E-6F"));
    form->actWuWakeUp->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), 3000, &line));
    const QStringList fields = line.split(QLatin1Char(' '));
    QCOMPARE(fields.at(3), TestLan::TargetAddress);
    QCOMPARE(fields.at(5), expectedWakeUpHex()); // the seventh octet is not sent
}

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
    const QByteArray hostName = host.toLatin1();
    std::unique_ptr<TestLan::HostProcess> offlinkListener;
    TestLan::HostProcess* sleeper = listener.get();
    if (host != QLatin1String("target")) {
        offlinkListener = std::make_unique<TestLan::HostProcess>(
            hostName.constData(), QStringLiteral("python3"),
            QStringList{TestLan::script("udp_listen.py"), QStringLiteral("9")});
        QVERIFY(offlinkListener->waitForLine(QStringLiteral("READY"), 5000));
        sleeper = offlinkListener.get();
    }
    QVERIFY(pingFirst(host));
    // Behind the router the router answers ARP for the way there: only the
    // target itself goes to sleep.
    int exitCode = -1;
    TestLan::runIn("target", QStringLiteral("ip"),
                   {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("eth0"),
                    QStringLiteral("arp"), QStringLiteral("off")},
                   &exitCode);
    QCOMPARE(exitCode, 0);
    TestLan::runIn("client", QStringLiteral("ip"),
                   {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")},
                   &exitCode);
    QCOMPARE(exitCode, 0);

    form->txtWuRemoteMAC->setText(TestLan::TargetMac);
    form->actWuWakeUp->trigger();
    QCOMPARE(status(), QStringLiteral("OK"));
    QString line;
    QVERIFY2(sleeper->waitForLine(QStringLiteral("FROM"), 3000, &line),
             "the wake-up datagram never arrived");
    const QStringList fields = line.split(QLatin1Char(' '));
    QCOMPARE(fields.at(3), destination);
    QCOMPARE(fields.at(5), expectedWakeUpHex());
    QTest::qWait(300);
    QCOMPARE(sleeper->lines(QStringLiteral("FROM")).size(), 1);
}

void TestLanWakeUpResolve::wakeUpToSubnetBroadcastReportsTheRefusal() {
    // Without broadcast permission the system refuses a subnet broadcast.
    form->txtWuRemoteMAC->setText(TestLan::TargetMac);
    form->txtWuRemoteIP->setText(TestLan::SubnetBroadcast);
    form->actWuWakeUp->trigger();
    QVERIFY2(status().contains(QStringLiteral("Permission denied")), qPrintable(status()));
    QVERIFY(form->actWuWakeUp->isEnabled());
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
    form->txtWuRemoteName->setText(name);
    form->txtWuRemoteMAC->setText(QStringLiteral("kept"));
    form->actWuPing->trigger();
    if (lookup) {
        QCOMPARE(status(), QStringLiteral("Resolving..."));
        QVERIFY(form->actWuStop->isEnabled());
        QVERIFY(!form->actWuGetMAC->isEnabled());
        QVERIFY(!form->actWuPing->isEnabled());
        QVERIFY(!form->txtWuRemoteMAC->isReadOnly()); // read-only only during Get MAC
    }
    QTRY_COMPARE_WITH_TIMEOUT(form->txtWuRemoteIP->text(), ip, 5000);
    QVERIFY(waitIdle());
    QCOMPARE(form->txtWuRemoteName->text().isEmpty(), false);
    QCOMPARE(form->txtWuRemoteMAC->text(), QStringLiteral("kept")); // Ping keeps the MAC field
}

void TestLanWakeUpResolve::unknownNameFailsTheLookup() {
    form->txtWuRemoteName->setText(QStringLiteral("no-such-host.lan"));
    form->actWuGetMAC->trigger();
    QCOMPARE(status(), QStringLiteral("Resolving..."));
    QVERIFY(form->txtWuRemoteMAC->isReadOnly());
    QVERIFY(waitIdle());
    QCOMPARE(status(), QStringLiteral("DNS Lookup Failed"));
    QVERIFY(form->txtWuRemoteIP->text().isEmpty());
    QVERIFY(!form->txtWuRemoteMAC->isReadOnly());
}

void TestLanWakeUpResolve::stopDuringLookupEndsWithNothingAfter() {
    // A name server on this host's loopback that never answers keeps the
    // lookup pending for the resolver's time-out.
    QUdpSocket silentServer;
    QVERIFY(silentServer.bind(QHostAddress(QStringLiteral("127.0.0.1")), 53));
    form->txtWuRemoteName->setText(QStringLiteral("slow.example"));
    form->actWuGetMAC->trigger();
    QCOMPARE(status(), QStringLiteral("Resolving..."));
    QTRY_VERIFY_WITH_TIMEOUT(silentServer.hasPendingDatagrams(), 3000);
    form->actWuStop->trigger();
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(form->actWuWakeUp->isEnabled());
    QTest::qWait(3000); // well past the resolver's own time-out
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(form->txtWuRemoteIP->text().isEmpty());
}

QTEST_MAIN(TestLanWakeUpResolve)
#include "tst_lan_WakeUpResolve.moc"
