// A sweep of the scan LAN (tests/lan/testlan --hosts N, its manifest in
// LANROUSE_SCAN_HOSTS) with each mechanism: what it finds is exactly what
// the LAN holds, this client included (the sweep reports this computer's
// own address with its interface's MAC address, as a resolution does);
// every address is asked; stop() ends it at once. The kernel mechanism also
// runs as the user nobody. In the /22 variant (--prefix 22, hundreds of
// hosts spread over a thousand addresses) nothing may be lost to the
// kernel's neighbour table limits.
#include "TestLan.h"
#include "platform/LinuxNeighbourSweep.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <net/if.h>
#include <unistd.h>

Q_DECLARE_METATYPE(ArpMechanism)

namespace {

const char* const ChildOption = "--unprivileged-sweep";
// Only turns a hang into a failure: a /22 through the kernel takes ~10 s.
constexpr int SweepLimitMs = 60000;

// "198.18.0.2 00:1a:2b:3c:4d:5e" for each host of the manifest.
QStringList manifestHosts() {
    QFile file(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QStringList hosts;
    if (!file.open(QIODevice::ReadOnly))
        return hosts;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 2)
            hosts << QString::fromLatin1(fields.at(0) + ' ' + fields.at(1));
    }
    hosts.sort();
    return hosts;
}

// The scan LAN's network on the client's interface; the client's own
// address is the manifest's first.
ScanRange scanNetwork() {
    ScanRange network;
    const QString text = QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_NETWORK"));
    network.interfaceName = QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_INTERFACE"));
    network.interfaceIndex = ::if_nametoindex(network.interfaceName.toLocal8Bit().constData());
    network.address = ipFromText(text.section(u'/', 0, 0));
    network.prefixLength = text.section(u'/', 1, 1).toInt();
    QFile file(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    if (file.open(QIODevice::ReadOnly))
        network.ownAddress = ipFromText(QString::fromLatin1(file.readLine().split('\t').first()));
    return network;
}

int hostAddresses(const ScanRange& network) {
    return network.prefixLength >= 31 ? 1 << (32 - network.prefixLength)
                                      : (1 << (32 - network.prefixLength)) - 2;
}

struct SweepResult {
    QStringList found; // sorted, as manifestHosts() has them
    int lastProbed = -1;
    QString end; // "finished", "failed N" or "timeout"
    QList<int> unsent;
};

SweepResult sweep(ArpMechanism mechanism) {
    LinuxNeighbourSweep sweeper(mechanism);
    SweepResult result;
    bool ended = false;
    QObject::connect(&sweeper, &NeighbourSweep::found,
                     [&result](std::uint32_t address, const MacAddress& mac) {
                         result.found << ipToText(address) + QLatin1Char(' ') +
                                             macAddressText(mac).toLower().replace(u'-', u':');
                     });
    QObject::connect(&sweeper, &NeighbourSweep::probed,
                     [&result](int count) { result.lastProbed = count; });
    QObject::connect(&sweeper, &NeighbourSweep::finished, [&] {
        result.end = QStringLiteral("finished");
        ended = true;
    });
    QObject::connect(&sweeper, &NeighbourSweep::unsent,
                     [&result](int error) { result.unsent << error; });
    QObject::connect(&sweeper, &NeighbourSweep::failed, [&](int error) {
        result.end = QStringLiteral("failed %1").arg(error);
        ended = true;
    });
    sweeper.start({scanNetwork()});
    if (!QTest::qWaitFor([&ended] { return ended; }, SweepLimitMs))
        result.end = QStringLiteral("timeout");
    result.found.sort();
    return result;
}

void flushNeighbours() {
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
}

// The unprivileged half of the "kernel, nobody" row: its own process.
int runUnprivileged(int argc, char** argv) {
    TestLan::requireInside();
    QCoreApplication application(argc, argv);
    LinuxNeighbourSweep probe(ArpMechanism::Automatic);
    std::printf("OWN %s\n", probe.sendsOwnRequests() ? "yes" : "no");
    const SweepResult result = sweep(ArpMechanism::Automatic);
    for (const QString& host : result.found)
        std::printf("FOUND %s\n", qPrintable(host));
    std::printf("PROBED %d\nEND %s\n", result.lastProbed, qPrintable(result.end));
    return 0;
}

} // namespace

class TestLanNeighbourSweep : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init() { flushNeighbours(); }
    void findsExactlyTheLan_data();
    void findsExactlyTheLan();
    void stopEndsAtOnce_data();
    void stopEndsAtOnce();
    void unsentRequestIsReported();
};

void TestLanNeighbourSweep::initTestCase() {
    TestLan::requireInside();
    if (qEnvironmentVariableIsEmpty("LANROUSE_SCAN_HOSTS"))
        QSKIP("needs the scan LAN: tests/lan/testlan --hosts N -- TEST");
    if (::geteuid() != 0)
        QSKIP("the packet socket and flushing the table need root");
    QVERIFY(scanNetwork().interfaceIndex != 0);
    QVERIFY(manifestHosts().size() > 1);
}

void TestLanNeighbourSweep::findsExactlyTheLan_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("packet socket, root") << ArpMechanism::PacketSocket << false;
    QTest::newRow("kernel, root") << ArpMechanism::Kernel << false;
    QTest::newRow("kernel, nobody") << ArpMechanism::Automatic << true;
}

void TestLanNeighbourSweep::findsExactlyTheLan() {
    QFETCH(ArpMechanism, mechanism);
    QFETCH(bool, asNobody);
    SweepResult result;
    if (asNobody) {
        const std::optional<QStringList> lines =
            TestLan::runSelfAsNobody({QLatin1String(ChildOption)});
        QVERIFY(lines);
        QVERIFY2(lines->contains(QStringLiteral("OWN no")), qPrintable(lines->join(u'|')));
        for (const QString& line : *lines) {
            if (line.startsWith(QStringLiteral("FOUND ")))
                result.found << line.mid(6);
            else if (line.startsWith(QStringLiteral("PROBED ")))
                result.lastProbed = line.mid(7).toInt();
            else if (line.startsWith(QStringLiteral("END ")))
                result.end = line.mid(4);
        }
    } else {
        result = sweep(mechanism);
    }
    QCOMPARE(result.end, QStringLiteral("finished"));
    const QStringList expected = manifestHosts();
    QStringList missing, extra;
    for (const QString& host : expected)
        if (!result.found.contains(host))
            missing << host;
    for (const QString& host : std::as_const(result.found))
        if (!expected.contains(host))
            extra << host;
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("missing: ") + missing.join(u',')));
    QVERIFY2(extra.isEmpty(), qPrintable(QStringLiteral("extra: ") + extra.join(u',')));
    QCOMPARE(result.found.size(), expected.size()); // each once
    QCOMPARE(result.lastProbed, hostAddresses(scanNetwork()));
}

void TestLanNeighbourSweep::stopEndsAtOnce_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::newRow("packet socket") << ArpMechanism::PacketSocket;
    QTest::newRow("kernel") << ArpMechanism::Kernel;
}

void TestLanNeighbourSweep::stopEndsAtOnce() {
    QFETCH(ArpMechanism, mechanism);
    LinuxNeighbourSweep sweeper(mechanism);
    QSignalSpy found(&sweeper, &NeighbourSweep::found);
    QSignalSpy probed(&sweeper, &NeighbourSweep::probed);
    QSignalSpy finished(&sweeper, &NeighbourSweep::finished);
    QSignalSpy failed(&sweeper, &NeighbourSweep::failed);
    sweeper.start({scanNetwork()});
    QCOMPARE(found.size() + probed.size(), 0); // nothing from inside start()
    QVERIFY(found.wait(SweepLimitMs));
    QVERIFY(sweeper.sendsOwnRequests() == (mechanism == ArpMechanism::PacketSocket));
    sweeper.stop();
    const qsizetype foundAtStop = found.size();
    const qsizetype probedAtStop = probed.size();
    // Longer than the rest of a /24's requests and their answers would take.
    QTest::qWait(2 * SweepAnswerWaitMs);
    QCOMPARE(found.size(), foundAtStop);
    QCOMPARE(probed.size(), probedAtStop);
    QCOMPARE(finished.size() + failed.size(), 0);
    QVERIFY(probed.isEmpty() || probed.last().at(0).toInt() < hostAddresses(scanNetwork()));
}

// Addresses the system will not send to (blackhole routes: EINVAL) are
// passed over and reported once; the sweep asks every other address and
// finds the whole LAN.
void TestLanNeighbourSweep::unsentRequestIsReported() {
    const ScanRange network = scanNetwork();
    const QStringList hosts = manifestHosts();
    QStringList refused;
    for (int i = hostAddresses(network); i >= 1 && refused.size() < 2; --i) {
        const QString address = ipToText(network.network() + static_cast<Ipv4Address>(i));
        if (std::none_of(hosts.begin(), hosts.end(), [&](const QString& host) {
                return host.startsWith(address + QLatin1Char(' '));
            }))
            refused << address;
    }
    QCOMPARE(refused.size(), 2);
    const auto route = [](const char* verb, const QString& address) {
        return QProcess::execute(QStringLiteral("ip"),
                                 {QStringLiteral("route"), QString::fromLatin1(verb),
                                  QStringLiteral("blackhole"), address + QStringLiteral("/32")});
    };
    const auto removeRoutes = qScopeGuard([&] {
        for (const QString& address : std::as_const(refused))
            route("del", address);
    });
    for (const QString& address : std::as_const(refused))
        QCOMPARE(route("add", address), 0);
    const SweepResult result = sweep(ArpMechanism::Kernel);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QCOMPARE(result.unsent, QList<int>{EINVAL});
    QCOMPARE(result.found, hosts);
    QCOMPARE(result.lastProbed, hostAddresses(network));
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], ChildOption) == 0)
        return runUnprivileged(argc, argv);
    QCoreApplication application(argc, argv);
    TestLanNeighbourSweep test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_NeighbourSweep.moc"
