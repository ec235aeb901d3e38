// The scan engine on fakes: which networks it asks, how each host found is
// named, when it ends, and that it never changes the remembered computers.
#include "FakeScanServices.h"
#include "core/NetBiosNameService.h"
#include "core/NetworkScan.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

namespace {

Ipv4Address ip(const char* text) {
    return ipFromText(std::string_view(text));
}

MacAddress mac(const char* text) {
    return *macFromText(QString::fromLatin1(text));
}

BroadcastInterface interface(unsigned index, const char* name, QList<Ipv4Network> networks) {
    BroadcastInterface each;
    each.index = index;
    each.name = QString::fromLatin1(name);
    each.networks = networks;
    return each;
}

// eth0 on 198.18.0.0/24, wlan0 on 198.18.8.0/22 and on a /8 too large to scan.
QList<BroadcastInterface> twoInterfaces() {
    return {interface(2, "eth0", {{ip("198.18.0.1"), 24}}),
            interface(3, "wlan0", {{ip("198.18.9.7"), 22}, {ip("10.1.2.3"), 8}})};
}

// A node-status answer naming the computer, as tests/fixtures/netbios holds one.
QByteArray nodeStatusAnswer(std::uint16_t transactionId, const char* name) {
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/netbios/names3_ok.bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture");
    QByteArray answer = file.readAll();
    answer[0] = static_cast<char>(transactionId >> 8);
    answer[1] = static_cast<char>(transactionId & 0xFF);
    // The first entry's 15 octets of name ("TARGET" in the fixture).
    const qsizetype first = answer.indexOf("TARGET");
    answer.replace(first, 15, QByteArray(name).leftJustified(15, ' '));
    return answer;
}

KnownComputer known(const char* name, const char* macText, const char* address,
                    KnownComputer::Source source = KnownComputer::Source::Remembered) {
    KnownComputer computer;
    computer.name = QString::fromLatin1(name);
    computer.mac = mac(macText);
    computer.lastAddress = QString::fromLatin1(address);
    computer.source = source;
    return computer;
}

} // namespace

class TestNetworkScan : public QObject {
    Q_OBJECT
private slots:
    void parsesNetworks_data();
    void parsesNetworks();
    void plansNetworks_data();
    void plansNetworks();
    void namesEachHost_data();
    void namesEachHost();
    void endsWhenEveryHostIsSettled();
    void noNetBiosAnswerWaitsItsTimeOnly();
    void stopEndsAtOnce();
    void sweepFailureEndsTheScan();
    void unsentRequestsAreNoticed();
    void netBiosThatCannotOpenIsNoticed_data();
    void netBiosThatCannotOpenIsNoticed();
    void silentRememberedAreListed();
    void remembersOnlyWhenAsked();
};

void TestNetworkScan::parsesNetworks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("network"); // empty: refused
    QTest::newRow("a /24") << "198.18.0.0/24"
                           << "198.18.0.0/24";
    QTest::newRow("host bits cleared") << "198.18.9.7/22"
                                       << "198.18.8.0/22";
    QTest::newRow("a /8 is read; the plan refuses it") << "10.0.0.0/8"
                                                       << "10.0.0.0/8";
    QTest::newRow("no prefix") << "198.18.0.0"
                               << "";
    QTest::newRow("prefix 33") << "198.18.0.0/33"
                               << "";
    QTest::newRow("signed prefix") << "198.18.0.0/+24"
                                   << "";
    QTest::newRow("blank after") << "198.18.0.0/24 "
                                 << "";
    QTest::newRow("bad address") << "198.18.0/24"
                                 << "";
    QTest::newRow("empty prefix") << "198.18.0.0/"
                                  << "";
}

void TestNetworkScan::parsesNetworks() {
    QFETCH(QString, text);
    QFETCH(QString, network);
    const std::optional<ScanRange> parsed = parseScanRange(text);
    QCOMPARE(parsed ? parsed->text() : QString(), network);
}

void TestNetworkScan::plansNetworks_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("interfaceName");
    QTest::addColumn<QStringList>("networks"); // "network on interface"
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("notices");
    QTest::newRow("every network that can be scanned")
        << ""
        << "" << QStringList{"198.18.0.0/24 eth0", "198.18.8.0/22 wlan0"} << "" << 1;
    QTest::newRow("one interface's") << ""
                                     << "eth0" << QStringList{"198.18.0.0/24 eth0"} << "" << 0;
    QTest::newRow("part of a network") << "198.18.9.0/24"
                                       << "" << QStringList{"198.18.9.0/24 wlan0"} << "" << 0;
    QTest::newRow("behind a router")
        << "198.18.1.0/24"
        << "" << QStringList{}
        << "198.18.1.0/24 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    QTest::newRow("larger than the computer's network")
        << "198.18.0.0/23"
        << "" << QStringList{}
        << "198.18.0.0/23 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    QTest::newRow("on another interface than the one named")
        << "198.18.9.0/24"
        << "eth0" << QStringList{}
        << "198.18.9.0/24 is not on a network of this computer: a network behind a router "
           "cannot be scanned by ARP"
        << 0;
    QTest::newRow("too large") << "10.0.0.0/8"
                               << "" << QStringList{}
                               << "10.0.0.0/8 is too large to scan: a network of /16 or smaller "
                                  "can be scanned"
                               << 0;
    QTest::newRow("no such interface")
        << ""
        << "eth9" << QStringList{} << "No interface eth9 that can broadcast" << 0;
}

void TestNetworkScan::plansNetworks() {
    QFETCH(QString, requested);
    QFETCH(QString, interfaceName);
    QFETCH(QStringList, networks);
    QFETCH(QString, error);
    QFETCH(int, notices);
    const ScanPlan plan =
        planScan(twoInterfaces(), requested.isEmpty() ? std::nullopt : parseScanRange(requested),
                 interfaceName);
    QStringList planned;
    for (const ScanRange& network : plan.networks)
        planned << network.text() + QLatin1Char(' ') + network.interfaceName;
    QCOMPARE(planned, networks);
    QCOMPARE(plan.error, error);
    QCOMPARE(plan.notices.size(), notices);
    QVERIFY(planScan({}, std::nullopt, {}).error.startsWith(QStringLiteral("No network to scan")));
}

void TestNetworkScan::namesEachHost_data() {
    QTest::addColumn<QString>("netBios");  // the host's NetBIOS name; empty: refused
    QTest::addColumn<QString>("hostName"); // what the resolver gives
    QTest::addColumn<QString>("listed");   // "remembered" or "ethers"
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("source");
    using Source = ScannedComputer::NameSource;
    QTest::newRow("NetBIOS first") << "DESK"
                                   << "desk.lan"
                                   << "remembered"
                                   << "DESK" << int(Source::NetBios);
    QTest::newRow("then the resolver's") << ""
                                         << "desk.lan"
                                         << "remembered"
                                         << "desk.lan" << int(Source::HostName);
    QTest::newRow("then the remembered name") << ""
                                              << ""
                                              << "remembered"
                                              << "office" << int(Source::Remembered);
    QTest::newRow("or the /etc/ethers name") << ""
                                             << ""
                                             << "ethers"
                                             << "office" << int(Source::Ethers);
    QTest::newRow("or none") << ""
                             << ""
                             << ""
                             << "" << int(Source::None);
}

void TestNetworkScan::namesEachHost() {
    QFETCH(QString, netBios);
    QFETCH(QString, hostName);
    QFETCH(QString, listed);
    QFETCH(QString, name);
    QFETCH(int, source);
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    if (!listed.isEmpty())
        fakes.computers.computers << known("office", "00-1A-2B-3C-4D-5E", "198.18.0.2",
                                           listed == QLatin1String("ethers")
                                               ? KnownComputer::Source::Ethers
                                               : KnownComputer::Source::Remembered);
    NetworkScan scan(fakes.services());
    QSignalSpy found(&scan, &NetworkScan::computerFound);
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QCOMPARE(scan.start(), QString());
    QCOMPARE(fakes.sweep.starts.size(), 1);

    const Ipv4Address host = ip("198.18.0.2");
    fakes.sweep.answer(host, mac("00-1A-2B-3C-4D-5E"));
    QCOMPARE(found.size(), 1);
    const auto first = found.at(0).at(1).value<ScannedComputer>();
    QCOMPARE(first.address, host);
    QCOMPARE(first.interfaceName, QStringLiteral("eth0"));
    QCOMPARE(first.vendor->organization, QStringLiteral("Example Maker"));
    QCOMPARE(first.remembered, listed == QLatin1String("remembered"));
    QVERIFY(!first.thisComputer);
    // Both names are asked for at once: the NetBIOS query and the resolver.
    QCOMPARE(fakes.nodeStatus.sent.size(), 1);
    QCOMPARE(fakes.nodeStatus.sent.at(0).first, host);
    QCOMPARE(fakes.nodeStatus.sent.at(0).second.size(), qsizetype(NodeStatusRequestSize));
    QCOMPARE(fakes.hostNames.asked, QList<std::uint32_t>{host});

    const std::uint16_t id = fakes.nextTransactionId - 1;
    // Another host's answer, and one to another query, name nobody.
    fakes.nodeStatus.answer(nodeStatusAnswer(id, "INTRUDER"), ip("198.18.0.3"));
    fakes.nodeStatus.answer(nodeStatusAnswer(id + 1, "INTRUDER"), host);
    if (!netBios.isEmpty())
        fakes.nodeStatus.answer(nodeStatusAnswer(id, netBios.toLatin1().constData()), host);
    else
        fakes.nodeStatus.refuse(host);
    fakes.hostNames.answer(host, hostName);
    QCOMPARE(settled.size(), 1);
    const auto computer = settled.at(0).at(1).value<ScannedComputer>();
    QCOMPARE(computer.name, name);
    QCOMPARE(int(computer.nameSource), source);
    QCOMPARE(scan.computers().at(0).name, name);
}

void TestNetworkScan::endsWhenEveryHostIsSettled() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy progress(&scan, &NetworkScan::progress);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    QCOMPARE(scan.addressCount(), 254 + 1022);
    fakes.sweep.progress(100);
    QCOMPARE(progress.last(), (QList<QVariant>{100, 254 + 1022}));
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.sweep.answer(ip("198.18.0.2"), mac("02-00-00-00-00-09")); // the first answer holds
    QCOMPARE(scan.computers().size(), 1);
    fakes.sweep.answer(ip("198.18.9.7"), mac("02-00-00-00-00-07"));
    QVERIFY(scan.computers().at(1).thisComputer);
    QCOMPARE(scan.computers().at(1).interfaceName, QStringLiteral("wlan0"));
    fakes.nodeStatus.refuse(ip("198.18.9.7"));
    fakes.hostNames.answer(ip("198.18.9.7"), QStringLiteral("client.lan"));
    fakes.sweep.end();
    QVERIFY(finished.isEmpty()); // its name is still asked for
    fakes.nodeStatus.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QString());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0), (QList<QVariant>{false, QString()}));
    QVERIFY(!scan.running());
    QVERIFY(!fakes.nodeStatus.isOpen);
}

void TestNetworkScan::noNetBiosAnswerWaitsItsTimeOnly() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    // A host that drops the query silently is named once its wait is over.
    QVERIFY(finished.wait(NetworkScan::NodeStatusWaitMs * 3));
    QCOMPARE(scan.computers().at(0).name, QStringLiteral("target.lan"));
}

void TestNetworkScan::stopEndsAtOnce() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy settled(&scan, &NetworkScan::computerSettled);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    scan.stop();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(fakes.sweep.stops, 1);
    QCOMPARE(fakes.hostNames.cancels, 1);
    QVERIFY(!fakes.nodeStatus.isOpen);
    // What comes after the stop is not reported.
    fakes.sweep.answer(ip("198.18.0.3"), mac("02-00-5E-00-00-03"));
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    QCOMPARE(scan.computers().size(), 1);
    QVERIFY(settled.isEmpty());
    QCOMPARE(finished.size(), 1);
}

void TestNetworkScan::sweepFailureEndsTheScan() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.fail(ENETDOWN);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
}

// A request that could not leave is said, with the system's reason, and the
// scan goes on to its end.
void TestNetworkScan::unsentRequestsAreNoticed() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    NetworkScan scan(fakes.services());
    QSignalSpy notices(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    notices.clear(); // the plan's: a network too large
    fakes.sweep.cannotSend(EINVAL);
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.first().first().toString(),
             QStringLiteral("Some addresses could not be asked: Invalid argument"));
    QVERIFY(scan.running());
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first(), (QList<QVariant>{false, QString()}));
}

void TestNetworkScan::netBiosThatCannotOpenIsNoticed_data() {
    QTest::addColumn<QString>("openFailure");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("opened") << QString() << QStringList();
    QTest::newRow("cannot open")
        << QStringLiteral("socket failed: Too many open files")
        << QStringList{"NetBIOS names cannot be asked: socket failed: Too many open files"};
}

// A node-status socket that cannot be opened is said once, with its reason,
// before start() returns; the hosts found are then named by the system alone.
void TestNetworkScan::netBiosThatCannotOpenIsNoticed() {
    QFETCH(QString, openFailure);
    QFETCH(QStringList, notices);
    FakeScanServices fakes;
    fakes.interfaces = {interface(2, "eth0", {{ip("198.18.0.1"), 24}})};
    fakes.nodeStatus.openFailure = openFailure;
    NetworkScan scan(fakes.services());
    QSignalSpy noticeSpy(&scan, &NetworkScan::notice);
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    QStringList said;
    for (const QList<QVariant>& notice : std::as_const(noticeSpy))
        said << notice.first().toString();
    QCOMPARE(said, notices);
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    QCOMPARE(fakes.nodeStatus.sent.size(), openFailure.isEmpty() ? 1 : 0);
    fakes.nodeStatus.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QStringLiteral("target.lan"));
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(scan.computers().at(0).name, QStringLiteral("target.lan"));
    QCOMPARE(noticeSpy.size(), notices.size());
}

void TestNetworkScan::silentRememberedAreListed() {
    FakeScanServices fakes;
    fakes.interfaces = twoInterfaces();
    fakes.computers.computers << known("awake", "00-1A-2B-3C-4D-5E", "198.18.0.2")
                              << known("asleep", "00-1A-2B-3C-4D-60", "198.18.0.7")
                              << known("never-seen", "00-1A-2B-3C-4D-61", "")
                              << known("elsewhere", "00-1A-2B-3C-4D-62", "192.0.2.5")
                              << known("in-ethers", "00-1A-2B-3C-4D-63", "",
                                       KnownComputer::Source::Ethers);
    NetworkScan scan(fakes.services());
    QSignalSpy finished(&scan, &NetworkScan::finished);
    QCOMPARE(scan.start(), QString());
    fakes.sweep.answer(ip("198.18.0.2"), mac("00-1A-2B-3C-4D-5E"));
    fakes.nodeStatus.refuse(ip("198.18.0.2"));
    fakes.hostNames.answer(ip("198.18.0.2"), QString());
    fakes.sweep.end();
    QCOMPARE(finished.size(), 1);
    QStringList listed;
    for (const ScannedComputer& computer : scan.computers())
        listed << QStringLiteral("%1 %2 %3")
                      .arg(computer.name, ipToText(computer.address),
                           computer.answering ? QStringLiteral("answering")
                                              : QStringLiteral("silent"));
    QCOMPARE(listed, (QStringList{"awake 198.18.0.2 answering", "asleep 198.18.0.7 silent",
                                  "never-seen 0.0.0.0 silent"}));
    QVERIFY(fakes.computers.remembered.isEmpty());
}

void TestNetworkScan::remembersOnlyWhenAsked() {
    FakeScanServices fakes;
    ScannedComputer named;
    named.address = ip("198.18.0.2");
    named.mac = mac("00-1A-2B-3C-4D-5E");
    named.name = QStringLiteral("DESK");
    ScannedComputer nameless = named;
    nameless.name.clear();
    QVERIFY(rememberScanned(fakes.computers, named));
    QVERIFY(rememberScanned(fakes.computers, nameless));
    QCOMPARE(fakes.computers.remembered, (QStringList{"DESK 00-1A-2B-3C-4D-5E 198.18.0.2",
                                                      "198.18.0.2 00-1A-2B-3C-4D-5E 198.18.0.2"}));
}

QTEST_GUILESS_MAIN(TestNetworkScan)
#include "tst_NetworkScan.moc"
