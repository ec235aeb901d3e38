// LinuxUpProbe in the test LAN (testlan --hosts 65), under an UpCheck as
// lanrouse status runs it: sleeping computers listed first do not starve
// the desktops after them of the sockets, every socket is given back, and
// a node-status answer counts only from the name service's port.
#include "TestLan.h"
#include "core/UpCheck.h"
#include "platform/LinuxNeighbourResolver.h"
#include "platform/LinuxUpProbe.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

// The scan hosts of the test LAN, in their order: address and MAC address.
QList<UpTarget> scanHosts() {
    QList<UpTarget> hosts;
    QFile manifest(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    if (!manifest.open(QIODevice::ReadOnly))
        return hosts;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() < 2 || !fields.at(1).startsWith("02:00:5e:10:"))
            continue;
        hosts.append(UpTarget{ipFromText(QString::fromLatin1(fields.at(0))),
                              macFromText(QString::fromLatin1(fields.at(1)))});
    }
    return hosts;
}

// Puts the firewall rules in place in the namespaces of the scan hosts from
// first to last (1-based): policy drop, with these rules before it.
bool setFirewall(int first, int last, const QString& rules) {
    const QString table = QStringLiteral("table inet lanrouse_up {\n chain input {\n"
                                         "  type filter hook input priority 0; policy drop;\n"
                                         "  iif lo accept\n%1 }\n}\n")
                              .arg(rules);
    QProcess shell;
    shell.start(QStringLiteral("sh"),
                {QStringLiteral("-c"),
                 QStringLiteral("for i in $(seq %1 %2); do "
                                "printf '%s' \"$0\" | ip netns exec lrh$i-%3 nft -f - || exit 1; "
                                "done")
                     .arg(first)
                     .arg(last)
                     .arg(QString::fromLocal8Bit(qgetenv("LANROUSE_TESTLAN_ID"))),
                 table});
    return shell.waitForFinished(120000) && shell.exitStatus() == QProcess::NormalExit &&
           shell.exitCode() == 0;
}

} // namespace

class TestLanUpProbe : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void sleepersDoNotStarveTheDesktops();
    void nodeStatusCountsFromItsPortOnly_data();
    void nodeStatusCountsFromItsPortOnly();
};

void TestLanUpProbe::initTestCase() {
    TestLan::requireInside();
}

// 60 computers asleep (their adapters answer ARP alone), then 5 desktops
// that answer TCP 3389 alone: every desktop is up in the check's first
// round, every sleeper not, on no more sockets than allowed; at the end
// every socket is closed and no attempt waits.
void TestLanUpProbe::sleepersDoNotStarveTheDesktops() {
    const QList<UpTarget> hosts = scanHosts();
    QVERIFY2(hosts.size() >= 65, "needs testlan --hosts 65");
    const QList<UpTarget> targets = hosts.mid(0, 65);
    QVERIFY(setFirewall(1, 60, QString()));
    QVERIFY(setFirewall(61, 65, QStringLiteral("  tcp dport 3389 accept\n")));

    LinuxUpProbe probe;
    LinuxNeighbourResolver neighbours;
    UpCheck check(probe, neighbours);
    QList<std::optional<UpResult>> results(targets.size());
    bool finished = false;
    connect(&check, &UpCheck::settled, this,
            [&](int index, const UpResult& result) { results[index] = result; });
    connect(&check, &UpCheck::finished, this, [&] { finished = true; });
    int mostOpen = 0;
    QTimer sample;
    connect(&sample, &QTimer::timeout, this,
            [&] { mostOpen = std::max(mostOpen, probe.openSockets()); });
    sample.start(5);
    QElapsedTimer clock;
    clock.start();
    check.start(targets, 2);
    QTRY_VERIFY_WITH_TIMEOUT(finished, 30000);
    qInfo("checked in %lld ms, at most %d sockets open", static_cast<long long>(clock.elapsed()),
          mostOpen);
    for (int index = 0; index < targets.size(); ++index) {
        QVERIFY2(results[index].has_value(), qPrintable(QString::number(index)));
        const UpResult& result = *results[index];
        const QString where = ipToText(targets[index].address);
        if (index < 60) {
            QVERIFY2(result.state == UpResult::State::NoReply, qPrintable(where));
            continue;
        }
        QVERIFY2(result.state == UpResult::State::Up, qPrintable(where));
        QCOMPARE(result.answer.key(), QStringLiteral("tcp/3389"));
        QVERIFY2(result.seconds <= 1, qPrintable(where + QStringLiteral(": in its first round")));
        QVERIFY(result.macChecked);
    }
    QVERIFY(mostOpen <= LinuxUpProbe::MaxOpenSockets);
    QCOMPARE(probe.openSockets(), 0);
    QCOMPARE(probe.waitingProbes(), 0);
}

// The target's name service answers rightly, or from UDP port 138: only
// the first is a NetBIOS answer (the target's echo and TCP answers are
// told apart by their kind).
void TestLanUpProbe::nodeStatusCountsFromItsPortOnly_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("counts");
    QTest::newRow("from port 137") << "ok" << true;
    QTest::newRow("from port 138") << "port138" << false;
}

void TestLanUpProbe::nodeStatusCountsFromItsPortOnly() {
    QFETCH(QString, mode);
    QFETCH(bool, counts);
    TestLan::HostProcess responder("target", QStringLiteral("python3"),
                                   {TestLan::script("nbns_responder.py"), mode});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), 30000));
    LinuxUpProbe probe;
    const Ipv4Address target = ipFromText(TestLan::TargetAddress);
    int netBiosAnswers = 0;
    int answers = 0;
    connect(&probe, &UpProbe::answered, this, [&](Ipv4Address address, const UpAnswer& answer) {
        if (address != target)
            return;
        ++answers;
        if (answer.kind == UpAnswer::Kind::NetBios)
            ++netBiosAnswers;
    });
    probe.probe(target);
    QVERIFY(responder.waitForLine(QStringLiteral("SENT"), 30000));
    // The target's own stack answers too: by then the answer sent is read.
    QTRY_VERIFY_WITH_TIMEOUT(answers >= 2, 10000);
    QTest::qWait(200);
    QCOMPARE(netBiosAnswers, counts ? 1 : 0);
    probe.forget(target);
    QCOMPARE(probe.openSockets(), 0);
    QCOMPARE(probe.waitingProbes(), 0);
}

QTEST_GUILESS_MAIN(TestLanUpProbe)
#include "tst_lan_UpProbe.moc"
