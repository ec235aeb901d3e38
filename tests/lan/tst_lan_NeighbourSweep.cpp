// A sweep of the scan LAN (tests/lan/testlan --hosts N, its manifest in
// LANROUSE_SCAN_HOSTS) with each mechanism: what it finds is exactly what
// the LAN holds, this client included (the sweep reports this computer's
// own address with its interface's MAC address, as a resolution does);
// every address is asked; stop() ends it at once. The kernel mechanism also
// runs as the user nobody. In the /22 variant (--prefix 22, hundreds of
// hosts spread over a thousand addresses) nothing may be lost to the
// kernel's neighbour table limits.
//
// Then what the sweep believes: forged replies (tests/lan/arp_forger.py)
// find nothing; a host that sends replies nobody asked for
// (tests/lan/arp_unasked.py) is told as unasked, and replies from a group
// or zero MAC address find nothing; a host that answers both of the
// sweep's requests is not unasked; two hosts on one address are both
// found; a reply that arrived before its address's request answers no
// request of the sweep's; requests leave at their pace, even after the
// event loop stalls, and an address is asked again only once its answer
// wait is over; a slow host and one that ignores the first request
// (tests/lan/arp_responder.py) are found; the kernel mechanism keeps to its
// budget of unresolved addresses; and entries the kernel held before the
// sweep are found unconfirmed, then confirmed or lost, never before the
// kernel's own check could end.
#include "TestLan.h"
#include "platform/LinuxNeighbourSweep.h"

#include "platform/FileDescriptor.h"
#include "platform/KernelRouting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <map>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <linux/neighbour.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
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
    // Every signal in order: "held A", "found A M", "found A M unconfirmed",
    // "confirmed A", "lost A", "unasked A M N", "ignored N", "finished".
    QStringList events;
    QStringList unasked; // "A M" of each unasked()
    int ignored = 0;
    qint64 elapsedMs = 0;
    std::vector<LinuxNeighbourSweep::PaceStep> pace; // when SweepOptions::recordPace
};

QString macText(const MacAddress& mac) {
    return macAddressText(mac).toLower().replace(u'-', u':');
}

struct SweepOptions {
    ArpMechanism mechanism = ArpMechanism::Automatic;
    int budget = 0; // 0: the kernel's limits
    bool recordPace = false;
    std::function<void(LinuxNeighbourSweep&)> started;
};

SweepResult sweep(const ScanRange& network, const SweepOptions& options) {
    LinuxNeighbourSweep sweeper(options.mechanism);
    sweeper.setResolutionBudget(options.budget);
    sweeper.setPaceRecorded(options.recordPace);
    SweepResult result;
    bool ended = false;
    QObject::connect(&sweeper, &NeighbourSweep::found,
                     [&result](std::uint32_t address, const MacAddress& mac, bool unconfirmed) {
                         const QString host = ipToText(address) + QLatin1Char(' ') + macText(mac);
                         result.found << host;
                         result.events
                             << QStringLiteral("found ") + host +
                                    (unconfirmed ? QStringLiteral(" unconfirmed") : QString());
                     });
    QObject::connect(&sweeper, &NeighbourSweep::heldBefore, [&result](std::uint32_t address) {
        result.events << QStringLiteral("held ") + ipToText(address);
    });
    QObject::connect(&sweeper, &NeighbourSweep::confirmed, [&result](std::uint32_t address) {
        result.events << QStringLiteral("confirmed ") + ipToText(address);
    });
    QObject::connect(&sweeper, &NeighbourSweep::lost, [&result](std::uint32_t address) {
        result.events << QStringLiteral("lost ") + ipToText(address);
    });
    QObject::connect(&sweeper, &NeighbourSweep::unasked,
                     [&result](std::uint32_t address, const MacAddress& mac, int count) {
                         const QString host = ipToText(address) + QLatin1Char(' ') + macText(mac);
                         result.unasked << host;
                         result.events << QStringLiteral("unasked %1 %2").arg(host).arg(count);
                     });
    QObject::connect(&sweeper, &NeighbourSweep::ignored, [&result](int count) {
        result.ignored += count;
        result.events << QStringLiteral("ignored %1").arg(count);
    });
    QObject::connect(&sweeper, &NeighbourSweep::probed,
                     [&result](int count) { result.lastProbed = count; });
    QObject::connect(&sweeper, &NeighbourSweep::finished, [&] {
        result.end = QStringLiteral("finished");
        result.events << result.end;
        ended = true;
    });
    QObject::connect(&sweeper, &NeighbourSweep::unsent,
                     [&result](int error) { result.unsent << error; });
    QObject::connect(&sweeper, &NeighbourSweep::failed, [&](int error) {
        result.end = QStringLiteral("failed %1").arg(error);
        ended = true;
    });
    // A running event loop, as the program's: qWaitFor would sleep 10 ms
    // between its rounds and hold the pace timer back.
    QEventLoop loop;
    QObject::connect(&sweeper, &NeighbourSweep::finished, &loop, &QEventLoop::quit);
    QObject::connect(&sweeper, &NeighbourSweep::failed, &loop, &QEventLoop::quit);
    QTimer::singleShot(SweepLimitMs, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    sweeper.start({network});
    if (options.started)
        options.started(sweeper);
    loop.exec();
    if (!ended)
        result.end = QStringLiteral("timeout");
    result.elapsedMs = clock.elapsed();
    result.found.sort();
    result.pace = sweeper.paceRecord();
    return result;
}

SweepResult sweep(ArpMechanism mechanism) {
    SweepOptions options;
    options.mechanism = mechanism;
    return sweep(scanNetwork(), options);
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0
               ? QString::fromLocal8Bit(process.readAllStandardOutput())
               : QStringLiteral("FAILED");
}

// "ip netns exec NS ..." in the namespace of a host of the test LAN.
QString runInHost(const char* host, const QStringList& command) {
    return run(QStringLiteral("ip"), QStringList{QStringLiteral("netns"), QStringLiteral("exec"),
                                                 TestLan::namespacePath(host)} +
                                         command);
}

QString sysctlIn(const char* host, const QString& setting) {
    return runInHost(host, {QStringLiteral("sysctl"), QStringLiteral("-qw"), setting});
}

// An address of the scan network that no host of the manifest holds,
// counting down from its last host address.
QStringList freeAddresses(int count, int below = 254) {
    const QStringList hosts = manifestHosts();
    QStringList free;
    for (int i = below; i > 3 && free.size() < count; --i) {
        const QString address = QStringLiteral("198.18.0.%1").arg(i);
        if (std::none_of(hosts.begin(), hosts.end(), [&](const QString& host) {
                return host.startsWith(address + QLatin1Char(' '));
            }))
            free << address;
    }
    return free;
}

bool onTheScanLanOfTheClient() {
    return qgetenv("LANROUSE_SCAN_NETWORK") == "198.18.0.0/24" &&
           qgetenv("LANROUSE_SCAN_INTERFACE") == "eth0";
}

// The ARP requests that leave the client's scan interface, stamped by the
// kernel as they leave: target address (host order) and time (ns).
class RequestCapture {
public:
    bool open(unsigned ifIndex) {
        m_socket.reset(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
        const int on = 1;
        const int room = 8 * 1024 * 1024;
        sockaddr_ll link{};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_ALL); // a protocol's own socket sees nothing leave
        link.sll_ifindex = static_cast<int>(ifIndex);
        return m_socket &&
               ::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &room, sizeof room) == 0 &&
               ::setsockopt(m_socket.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) == 0 &&
               ::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) == 0;
    }
    std::vector<std::pair<Ipv4Address, qint64>> requests() {
        std::vector<std::pair<Ipv4Address, qint64>> sent;
        for (;;) {
            std::uint8_t packet[128];
            sockaddr_ll from{};
            iovec part{packet, sizeof packet};
            char control[CMSG_SPACE(sizeof(timespec))];
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &part;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t size = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT);
            if (size < 0)
                return sent;
            if (from.sll_pkttype != PACKET_OUTGOING || from.sll_protocol != htons(ETH_P_ARP) ||
                size < 28 || packet[7] != 1)
                continue;
            const cmsghdr* stamp = CMSG_FIRSTHDR(&message);
            if (stamp == nullptr || stamp->cmsg_type != SCM_TIMESTAMPNS)
                continue;
            timespec at{};
            std::memcpy(&at, CMSG_DATA(stamp), sizeof at);
            Ipv4Address target = 0;
            std::memcpy(&target, packet + 24, 4);
            sent.emplace_back(ntohl(target), qint64{at.tv_sec} * 1000000000 + at.tv_nsec);
        }
    }

private:
    FileDescriptor m_socket;
};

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
    for (const QString& event : result.events)
        std::printf("EVENT %s\n", qPrintable(event));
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
    void forgedRepliesFindNothing();
    void unaskedRepliesAreTold();
    void bothRequestsAnsweredIsNotUnasked();
    void twoHostsOnOneAddress();
    void replyBeforeTheRequestFindsNothing();
    void requestsKeepTheirPace_data();
    void requestsKeepTheirPace();
    void secondRequestWaitsForTheAnswer();
    void slowOrForgetfulHostIsFound_data();
    void slowOrForgetfulHostIsFound();
    void kernelKeepsToItsBudget();
    void heldEntriesAreChecked_data();
    void heldEntriesAreChecked();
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

// A peer sends the client forged replies every millisecond: for a real
// host until shortly before the client asks for it (each arrives before
// that request), and for silent addresses gratuitous ones, ones to the
// broadcast MAC address, ones to another host, and ones claiming the
// client's own address throughout. Only the real hosts are found, and the
// forgeries are counted as ignored. (The kernel takes whatever reply comes
// while it resolves an address: no row for it.)
void TestLanNeighbourSweep::forgedRepliesFindNothing() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const QStringList hosts = manifestHosts();
    const QString early = QStringLiteral("198.18.0.20");
    QVERIFY(std::any_of(hosts.begin(), hosts.end(),
                        [&](const QString& host) { return host.startsWith(early + u' '); }));
    const QStringList silent = freeAddresses(8);
    QCOMPARE(silent.size(), 8);
    TestLan::HostProcess forger(
        "other", QStringLiteral("python3"),
        QStringList{TestLan::script("arp_forger.py"), TestLan::ClientAddress,
                    QStringLiteral("02:00:5e:00:00:01"), early, QStringLiteral("198.18.0.17")} +
            silent);
    QVERIFY(forger.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    QTest::qWait(20);
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    const SweepResult result = sweep(scanNetwork(), options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QCOMPARE(forger.lines(QStringLiteral("EARLY-STOPPED")).size(), 1);
    QCOMPARE(result.found, hosts);
    // Four kinds every millisecond for the whole sweep: about a thousand rounds.
    QVERIFY2(result.ignored > 1000, qPrintable(QString::number(result.ignored)));
    QCOMPARE(result.events.mid(result.events.size() - 2),
             (QStringList{QStringLiteral("ignored %1").arg(result.ignored),
                          QStringLiteral("finished")}));
}

// The other host sends the client a reply for a silent address every 20 ms,
// asked or not, and for three more the same from the broadcast, a
// multicast and the zero MAC address. Its first reply after the sweep's
// request finds it, and the others make it unasked: told once when it is
// found and once more with the count at the end; the group and zero
// addresses find nothing. No host of the LAN is unasked.
void TestLanNeighbourSweep::unaskedRepliesAreTold() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const QStringList silent = freeAddresses(4, 93);
    QCOMPARE(silent.size(), 4);
    const QString otherMac = QStringLiteral("02:00:5e:00:00:03");
    TestLan::HostProcess chatter("other", QStringLiteral("python3"),
                                 {TestLan::script("arp_unasked.py"), TestLan::ClientAddress,
                                  QStringLiteral("02:00:5e:00:00:01"), QStringLiteral("20"),
                                  silent[0], silent[1] + QStringLiteral("=ff:ff:ff:ff:ff:ff"),
                                  silent[2] + QStringLiteral("=01:00:5e:00:00:fb"),
                                  silent[3] + QStringLiteral("=00:00:00:00:00:00")});
    QVERIFY(chatter.waitForLine(QStringLiteral("READY"), 30000));
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    const SweepResult result = sweep(scanNetwork(), options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QStringList expected = manifestHosts() << silent[0] + u' ' + otherMac;
    expected.sort();
    QCOMPARE(result.found, expected);
    const QString host = silent[0] + u' ' + otherMac;
    QCOMPARE(result.unasked, (QStringList{host, host}));
    const QStringList told = result.events.filter(QStringLiteral("unasked "));
    const int first = told.first().section(u' ', -1).toInt();
    const int count = told.last().section(u' ', -1).toInt();
    // A reply every 20 ms through a sweep of over a second.
    QVERIFY2(first >= 1 && count > first && count > 10, qPrintable(told.join(u'|')));
    QVERIFY2(result.ignored > 4 * count, qPrintable(QString::number(result.ignored)));
    QCOMPARE(result.events.mid(result.events.size() - 3),
             (QStringList{told.last(), QStringLiteral("ignored %1").arg(result.ignored),
                          QStringLiteral("finished")}));
}

// A silent address answered in user space 550 ms late: its answer to the
// first request comes after the second request has left, and the second
// is answered too, while the sweep still asks the other silent addresses.
// Two replies for two requests: found, and not unasked.
void TestLanNeighbourSweep::bothRequestsAnsweredIsNotUnasked() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const QStringList silent = freeAddresses(1, 9);
    QCOMPARE(silent.size(), 1);
    TestLan::HostProcess responder("other", QStringLiteral("python3"),
                                   {TestLan::script("arp_responder.py"), silent[0],
                                    QStringLiteral("550"), QStringLiteral("0")});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), 30000));
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    const SweepResult result = sweep(scanNetwork(), options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QVERIFY(result.found.contains(silent[0] + QStringLiteral(" 02:00:5e:00:00:03")));
    QCOMPARE(responder.lines(QStringLiteral("ASKED ")).size(), 2);
    QCOMPARE(result.unasked, QStringList());
    QCOMPARE(result.ignored, 0);
}

// A second host takes the target's address: both answer the sweep's
// request, and both are found. (The kernel keeps the first answer it gets.)
void TestLanNeighbourSweep::twoHostsOnOneAddress() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const QString id = QString::fromLocal8Bit(qgetenv("LANROUSE_TESTLAN_ID"));
    const QString twin = QStringLiteral("lrtw-") + id;
    const QString bridge = QStringLiteral("lrs-") + id;
    const auto ip = [](const QStringList& arguments) {
        return QProcess::execute(QStringLiteral("ip"), arguments);
    };
    // A namespace is dismantled after its deletion returns, its links with
    // it: on a busy machine the twin would still answer the next test's
    // sweep. Deleting the link ends it before the next test starts.
    const auto removeTwin = qScopeGuard([&] {
        ip({QStringLiteral("-n"), bridge, QStringLiteral("link"), QStringLiteral("del"),
            QStringLiteral("p-twin")});
        ip({QStringLiteral("netns"), QStringLiteral("del"), twin});
    });
    QCOMPARE(ip({QStringLiteral("netns"), QStringLiteral("add"), twin}), 0);
    QCOMPARE(ip({QStringLiteral("-n"), bridge, QStringLiteral("link"), QStringLiteral("add"),
                 QStringLiteral("p-twin"), QStringLiteral("type"), QStringLiteral("veth"),
                 QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("eth0"),
                 QStringLiteral("netns"), twin}),
             0);
    QCOMPARE(ip({QStringLiteral("-n"), bridge, QStringLiteral("link"), QStringLiteral("set"),
                 QStringLiteral("p-twin"), QStringLiteral("master"), QStringLiteral("br0"),
                 QStringLiteral("up")}),
             0);
    QCOMPARE(ip({QStringLiteral("-n"), twin, QStringLiteral("link"), QStringLiteral("set"),
                 QStringLiteral("eth0"), QStringLiteral("address"),
                 QStringLiteral("02:00:5e:00:ee:02"), QStringLiteral("up")}),
             0);
    QCOMPARE(ip({QStringLiteral("-n"), twin, QStringLiteral("addr"), QStringLiteral("add"),
                 QStringLiteral("198.18.0.2/24"), QStringLiteral("dev"), QStringLiteral("eth0")}),
             0);
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    const SweepResult result = sweep(scanNetwork(), options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QStringList expected = manifestHosts() << QStringLiteral("198.18.0.2 02:00:5e:00:ee:02");
    expected.sort();
    QCOMPARE(result.found, expected);
}

// Waits, blocking, for an ARP reply from address to arrive at the client's
// interface; the socket opens before the request that asks for it leaves.
class ReplyWatch {
public:
    bool open(unsigned ifIndex) {
        m_socket.reset(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
        sockaddr_ll link{};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_ARP);
        link.sll_ifindex = static_cast<int>(ifIndex);
        return m_socket &&
               ::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) == 0;
    }
    bool waitFrom(Ipv4Address address, int milliseconds) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < milliseconds) {
            pollfd readable{m_socket.get(), POLLIN, 0};
            if (::poll(&readable, 1, int(milliseconds - clock.elapsed())) <= 0)
                continue;
            std::uint8_t packet[128];
            const ssize_t size = ::recv(m_socket.get(), packet, sizeof packet, MSG_DONTWAIT);
            Ipv4Address sender = 0;
            if (size >= 28 && packet[7] == 2) {
                std::memcpy(&sender, packet + 14, 4);
                if (ntohl(sender) == address)
                    return true;
            }
        }
        return false;
    }

private:
    FileDescriptor m_socket;
};

// A reply that arrives before the sweep's request for its address and is
// read after that request left answers someone else's request: the
// client's kernel asks for an address nobody holds (a datagram to it), the
// router answers that once in user space, and the sweep's own request for
// the address leaves in the same tick, before the reply is read. For that
// the client takes a second address in the middle of the network for the
// sweep to ask from, whose found signal comes from inside the tick: the
// loop is held there until the reply has arrived, in a tick that catches
// up after a first hold and so sends the address two after. Nothing is
// found for the address.
void TestLanNeighbourSweep::replyBeforeTheRequestFindsNothing() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    ScanRange network = scanNetwork();
    // Three addresses after the 60th that no host holds: the client's
    // second, then one nobody asks for, then the one asked.
    const QStringList hosts = manifestHosts();
    const auto isFree = [&hosts](Ipv4Address address) {
        return std::none_of(hosts.begin(), hosts.end(), [&](const QString& host) {
            return host.startsWith(ipToText(address) + u' ');
        });
    };
    Ipv4Address own = 0;
    for (int index = 60, free = 0; own == 0 && index < 200; ++index) {
        free = isFree(network.firstHost() + Ipv4Address(index)) ? free + 1 : 0;
        if (free == 3)
            own = network.firstHost() + Ipv4Address(index - 2);
    }
    QVERIFY(own != 0);
    const Ipv4Address target = own + 2;
    const QString ownText = ipToText(own) + QStringLiteral("/24");
    QCOMPARE(run(QStringLiteral("ip"), {QStringLiteral("address"), QStringLiteral("add"), ownText,
                                        QStringLiteral("dev"), network.interfaceName}),
             QString());
    const auto removeOwn = qScopeGuard([&] {
        run(QStringLiteral("ip"), {QStringLiteral("address"), QStringLiteral("del"), ownText,
                                   QStringLiteral("dev"), network.interfaceName});
    });
    network.ownAddress = own;
    TestLan::HostProcess responder("router", QStringLiteral("python3"),
                                   {TestLan::script("arp_responder.py"), ipToText(target),
                                    QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("1")});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    ReplyWatch watch;
    QVERIFY(watch.open(network.interfaceIndex));
    // From the second address, so that the kernel's request is the client's
    // as the sweep sees it.
    const FileDescriptor datagrams(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in from{};
    from.sin_family = AF_INET;
    from.sin_addr.s_addr = htonl(own);
    QVERIFY(::bind(datagrams.get(), reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0);

    bool caughtUp = false;
    bool answered = false;
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    options.started = [&](LinuxNeighbourSweep& sweeper) {
        // probed(n): the sweep asks the address at index n next. Held 50 ms
        // a few addresses before the second, the next tick sends eleven.
        QObject::connect(&sweeper, &NeighbourSweep::probed, [&](int count) {
            const Ipv4Address next = network.firstHost() + Ipv4Address(count);
            if (caughtUp || next > own || next + 8 < own)
                return;
            caughtUp = true;
            QThread::msleep(50);
        });
        QObject::connect(&sweeper, &NeighbourSweep::found, [&](std::uint32_t address) {
            if (address != own)
                return;
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(9);
            to.sin_addr.s_addr = htonl(target);
            if (::sendto(datagrams.get(), "", 0, 0, reinterpret_cast<const sockaddr*>(&to),
                         sizeof to) == 0)
                answered = watch.waitFrom(target, TestLan::PeerLineMs);
        });
    };
    const SweepResult result = sweep(network, options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    // Without the hold (a busy machine's tick may leap past it) the
    // reply is read before the request: nothing is found either.
    QVERIFY(answered);
    const auto foundAt = [&result](Ipv4Address address) {
        return std::any_of(result.found.begin(), result.found.end(), [&](const QString& host) {
            return host.startsWith(ipToText(address) + u' ');
        });
    };
    QVERIFY2(!foundAt(target), qPrintable(ipToText(target)));
    QVERIFY(foundAt(own));
    // The kernel's request and the sweep's two.
    QVERIFY(responder.waitForLine(QStringLiteral("ASKED 3"), TestLan::PeerLineMs));
}

// The requests as they leave: one each 2 ms, every address asked, the
// silent ones once more and not before their answer wait is over; after
// the event loop stalls for 100 ms no more than the catch-up bound (20 ms
// of requests) leaves at once. The pace is checked tightly on the sweep's
// own decisions (when each request fell due, and the tick that sent it),
// which a loaded machine cannot move, and loosely on the wire (the
// kernel's stamps of the frames as they leave), where only lower bounds
// and a generous upper one hold on a busy machine.
void TestLanNeighbourSweep::requestsKeepTheirPace_data() {
    QTest::addColumn<int>("stallMs");
    QTest::newRow("steady") << 0;
    QTest::newRow("stalled loop") << 100;
}

void TestLanNeighbourSweep::requestsKeepTheirPace() {
    QFETCH(int, stallMs);
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const ScanRange network = scanNetwork();
    RequestCapture capture;
    QVERIFY(capture.open(network.interfaceIndex));
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    options.recordPace = true;
    options.started = [stallMs](LinuxNeighbourSweep& sweeper) {
        if (stallMs > 0)
            QTimer::singleShot(150, &sweeper, [stallMs] { QThread::msleep(stallMs); });
    };
    const SweepResult result = sweep(network, options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QCOMPARE(result.found, manifestHosts());
    const std::vector<std::pair<Ipv4Address, qint64>> requests = capture.requests();
    QVERIFY(!requests.empty());

    // Every address but the client's own asked; the silent ones twice, the
    // second time at least the answer wait after the first (less the
    // millisecond the sweep's clock rounds down).
    const QStringList hosts = manifestHosts();
    std::map<Ipv4Address, int> asked;
    std::map<Ipv4Address, qint64> firstAt;
    std::vector<qint64> firsts;
    qint64 shortestWait = std::numeric_limits<qint64>::max();
    for (const auto& [target, at] : requests) {
        if (asked[target]++ == 0) {
            firsts.push_back(at);
            firstAt[target] = at;
        } else {
            shortestWait = std::min(shortestWait, at - firstAt[target]);
        }
    }
    QCOMPARE(int(asked.size()), hostAddresses(network) - 1);
    for (const auto& [target, times] : asked) {
        const QString address = ipToText(target);
        const bool answers = std::any_of(hosts.begin(), hosts.end(), [&](const QString& host) {
            return host.startsWith(address + u' ');
        });
        QVERIFY2(times == (answers ? 1 : 2), qPrintable(address + QString::number(times)));
    }
    QVERIFY2(shortestWait >= (SweepAnswerWaitMs - 1) * qint64{1000000},
             qPrintable(QString::number(shortestWait)));

    // The sweep's decisions: the first requests fall due 2 ms apart, each
    // sent by a tick no more than the catch-up (20 ms) after it fell due,
    // so that no tick sends more than 11; a stall makes the dues jump.
    std::vector<qint64> dueFirsts;
    std::map<Ipv4Address, int> decided;
    std::map<qint64, int> perTick;
    int mostPerTick = 0;
    qint64 longestDueGap = 0;
    for (std::size_t i = 0; i < result.pace.size(); ++i) {
        const LinuxNeighbourSweep::PaceStep& step = result.pace[i];
        QVERIFY2(step.sentAtUs >= step.dueUs && step.sentAtUs - step.dueUs <= 20000,
                 qPrintable(QStringLiteral("%1 %2").arg(step.dueUs).arg(step.sentAtUs)));
        mostPerTick = std::max(mostPerTick, ++perTick[step.sentAtUs]);
        if (i > 0)
            longestDueGap = std::max(longestDueGap, step.dueUs - result.pace[i - 1].dueUs);
        if (step.address != network.ownAddress && decided[step.address]++ == 0)
            dueFirsts.push_back(step.dueUs);
    }
    QCOMPARE(int(dueFirsts.size()), hostAddresses(network) - 1);
    std::vector<qint64> dueGaps;
    for (std::size_t i = 1; i < dueFirsts.size(); ++i)
        dueGaps.push_back(dueFirsts[i] - dueFirsts[i - 1]);
    std::nth_element(dueGaps.begin(), dueGaps.begin() + dueGaps.size() / 2, dueGaps.end());
    const double dueMedianMs = double(dueGaps[dueGaps.size() / 2]) / 1e3;
    QVERIFY2(dueMedianMs >= 1.5 && dueMedianMs <= 3.0, qPrintable(QString::number(dueMedianMs)));
    QVERIFY2(mostPerTick <= 11, qPrintable(QString::number(mostPerTick)));
    if (stallMs > 0)
        QVERIFY2(longestDueGap >= 78000, qPrintable(QString::number(longestDueGap)));

    // The wire: 253 requests 2 ms apart, no frame before it fell due, take
    // 450 ms at least however the machine is loaded; the generous upper
    // bound catches a pace far too slow. A burst within 5 ms is no more
    // than three ticks of catch-up, and the stall shows as a silence.
    for (std::size_t i = 0; i < 30 && qEnvironmentVariableIsSet("SWEEP_DEBUG"); ++i)
        qInfo("%s %lld", qPrintable(ipToText(requests[i].first)), requests[i].second / 1000);
    std::vector<qint64> gaps;
    for (std::size_t i = 1; i < firsts.size(); ++i)
        gaps.push_back(firsts[i] - firsts[i - 1]);
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    const double medianMs = double(gaps[gaps.size() / 2]) / 1e6;
    const double firstPassMs = double(firsts.back() - firsts.front()) / 1e6;
    const double allMs = double(requests.back().second - requests.front().second) / 1e6;
    qInfo("requests: median gap %.2f ms (due %.2f ms), first pass %.0f ms, both passes %.0f ms, "
          "sweep %lld ms",
          medianMs, dueMedianMs, firstPassMs, allMs, result.elapsedMs);
    QVERIFY2(firstPassMs >= 450 && firstPassMs <= 2650 + stallMs,
             qPrintable(QString::number(firstPassMs)));

    int burst = 0;
    qint64 longestGap = 0;
    for (std::size_t i = 0, j = 0; i < requests.size(); ++i) {
        while (requests[i].second - requests[j].second >= 5000000)
            ++j;
        burst = std::max(burst, int(i - j + 1));
        if (i > 0)
            longestGap = std::max(longestGap, requests[i].second - requests[i - 1].second);
    }
    QVERIFY2(burst <= 33, qPrintable(QString::number(burst)));
    if (stallMs > 0)
        QVERIFY2(longestGap >= 80000000, qPrintable(QString::number(longestGap)));
}

// On a /26 of the scan LAN the first requests take some 124 ms, less than
// an answer wait: each silent address is asked again no sooner than the
// answer wait after its first request (less the millisecond the sweep's
// clock rounds down), as the kernel stamped both on the wire.
void TestLanNeighbourSweep::secondRequestWaitsForTheAnswer() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    ScanRange network = scanNetwork();
    network.prefixLength = 26;
    RequestCapture capture;
    QVERIFY(capture.open(network.interfaceIndex));
    SweepOptions options;
    options.mechanism = ArpMechanism::PacketSocket;
    const SweepResult result = sweep(network, options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    std::map<Ipv4Address, std::vector<qint64>> asked;
    for (const auto& [target, at] : capture.requests())
        asked[target].push_back(at);
    QCOMPARE(int(asked.size()), hostAddresses(network) - 1);
    int askedAgain = 0;
    for (const auto& [target, times] : asked) {
        if (times.size() < 2)
            continue;
        ++askedAgain;
        QCOMPARE(int(times.size()), 2);
        const qint64 wait = times[1] - times[0];
        QVERIFY2(wait >= (SweepAnswerWaitMs - 1) * qint64{1000000},
                 qPrintable(ipToText(target) + u' ' + QString::number(wait)));
    }
    // Every silent address: all but the hosts found and this client.
    QVERIFY(askedAgain > 0);
    QCOMPARE(askedAgain, int(asked.size()) - (int(result.found.size()) - 1));
}

// The network's last host address (the router's) answered in user space:
// 100 ms late, or only from the second request on.
void TestLanNeighbourSweep::slowOrForgetfulHostIsFound_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("ignored");
    QTest::newRow("packet socket, 100 ms late") << ArpMechanism::PacketSocket << 100 << 0;
    QTest::newRow("kernel, 100 ms late") << ArpMechanism::Kernel << 100 << 0;
    QTest::newRow("packet socket, first request ignored") << ArpMechanism::PacketSocket << 0 << 1;
}

void TestLanNeighbourSweep::slowOrForgetfulHostIsFound() {
    QFETCH(ArpMechanism, mechanism);
    QFETCH(int, delayMs);
    QFETCH(int, ignored);
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const auto kernelAnswers =
        qScopeGuard([] { sysctlIn("router", QStringLiteral("net.ipv4.conf.eth0.arp_ignore=0")); });
    QCOMPARE(sysctlIn("router", QStringLiteral("net.ipv4.conf.eth0.arp_ignore=8")), QString());
    TestLan::HostProcess responder("router", QStringLiteral("python3"),
                                   {TestLan::script("arp_responder.py"), TestLan::RouterAddress,
                                    QString::number(delayMs), QString::number(ignored)});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    SweepOptions options;
    options.mechanism = mechanism;
    const SweepResult result = sweep(scanNetwork(), options);
    QCOMPARE(result.end, QStringLiteral("finished"));
    QVERIFY(result.found.contains(QStringLiteral("198.18.0.254 02:00:5e:00:00:fe")));
    QCOMPARE(result.found, manifestHosts());
    if (ignored > 0)
        QCOMPARE(responder.lines(QStringLiteral("ASKED ")).size(), ignored + 1);
}

// With room for four unresolved addresses, the six silent addresses of a
// /27 of the scan LAN (198.18.0.4 to .9) hold the sweep until the first of
// them fail (3 s): never more than four are being resolved, each failure
// lets the next address be asked at once, and every host is found.
void TestLanNeighbourSweep::kernelKeepsToItsBudget() {
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    ScanRange network = scanNetwork();
    network.prefixLength = 27;
    int most = 0;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        std::vector<NeighbourEntry> entries;
        if (readNeighbourTable(entries) != 0)
            return;
        const int resolving = int(std::count_if(entries.begin(), entries.end(), [&](const auto& e) {
            return e.ifIndex == network.interfaceIndex && (e.state & NUD_INCOMPLETE) != 0 &&
                   e.address[3] < 32 && e.address[2] == 0;
        }));
        most = std::max(most, resolving);
    });
    poll.start();
    SweepOptions options;
    options.mechanism = ArpMechanism::Kernel;
    options.budget = 4;
    const SweepResult result = sweep(network, options);
    poll.stop();
    QCOMPARE(result.end, QStringLiteral("finished"));
    QStringList expected;
    for (const QString& host : manifestHosts())
        if (ipFromText(host.section(u' ', 0, 0)) < ipFromText(QStringLiteral("198.18.0.31")))
            expected << host;
    QCOMPARE(result.found, expected);
    QCOMPARE(most, 4);
    // Held up by the failures once, not by the time an unknown address is given up.
    QVERIFY2(result.elapsedMs >= 2500 && result.elapsedMs < 4500,
             qPrintable(QString::number(result.elapsedMs)));
}

// Entries the client's kernel holds before the sweep: for two addresses
// nobody holds (a host that has left: REACHABLE, STALE) and for two live
// hosts (STALE, REACHABLE). The departed are found unconfirmed, then lost
// before the sweep finishes; the live are found (plainly, or unconfirmed
// and then confirmed) and never lost. Each is told held before anything is
// found, so that a scan can ask its host at once. The kernel's check is
// shortened for the test (delay_first_probe_time 1 s, three probes 200 ms
// apart). With a first probe delay of 3 s, whose seconds read as
// milliseconds would end the check 3 s early, nothing is lost before the
// kernel's own check (the delay and the probes) could have ended.
void TestLanNeighbourSweep::heldEntriesAreChecked_data() {
    QTest::addColumn<bool>("asNobody");
    QTest::addColumn<int>("delaySeconds");
    QTest::newRow("kernel, root") << false << 1;
    QTest::newRow("kernel, nobody") << true << 1;
    QTest::newRow("kernel, root, first probe after 3 s") << false << 3;
}

void TestLanNeighbourSweep::heldEntriesAreChecked() {
    QFETCH(bool, asNobody);
    QFETCH(int, delaySeconds);
    if (!onTheScanLanOfTheClient())
        QSKIP("needs the /24 scan LAN");
    const QString folder = QStringLiteral("/proc/sys/net/ipv4/neigh/eth0/");
    const auto setting = [&folder](const char* name, const QByteArray& value) {
        QFile file(folder + QLatin1String(name));
        if (!file.open(QIODevice::ReadWrite))
            return QByteArray();
        const QByteArray before = file.readAll().trimmed();
        file.seek(0);
        file.write(value);
        return before;
    };
    const QByteArray delay = setting("delay_first_probe_time", QByteArray::number(delaySeconds));
    const QByteArray retrans = setting("retrans_time_ms", "200");
    const QByteArray unicast = setting("ucast_solicit", "3");
    const auto restore = qScopeGuard([&] {
        setting("delay_first_probe_time", delay);
        setting("retrans_time_ms", retrans);
        setting("ucast_solicit", unicast);
    });
    QVERIFY(!delay.isEmpty() && !retrans.isEmpty() && !unicast.isEmpty());

    const QStringList gone = freeAddresses(2);
    QCOMPARE(gone.size(), 2);
    const QStringList goneHosts{gone[0] + QStringLiteral(" 02:00:5e:ee:00:01"),
                                gone[1] + QStringLiteral(" 02:00:5e:ee:00:02")};
    const QStringList hosts = manifestHosts();
    QStringList liveHosts;
    for (const QString& address : {QStringLiteral("198.18.0.10"), QStringLiteral("198.18.0.11")})
        for (const QString& host : hosts)
            if (host.startsWith(address + u' '))
                liveHosts << host;
    QCOMPARE(liveHosts.size(), 2);
    const QStringList states{QStringLiteral("reachable"), QStringLiteral("stale")};
    const auto hold = [](const QString& host, const QString& state) {
        return QProcess::execute(QStringLiteral("ip"),
                                 {QStringLiteral("neigh"), QStringLiteral("replace"),
                                  host.section(u' ', 0, 0), QStringLiteral("lladdr"),
                                  host.section(u' ', 1, 1), QStringLiteral("dev"),
                                  QStringLiteral("eth0"), QStringLiteral("nud"), state});
    };
    QCOMPARE(hold(goneHosts[0], states[0]), 0);
    QCOMPARE(hold(goneHosts[1], states[1]), 0);
    QCOMPARE(hold(liveHosts[0], states[1]), 0);
    QCOMPARE(hold(liveHosts[1], states[0]), 0);

    QStringList events;
    qint64 elapsedMs = -1;
    if (asNobody) {
        const std::optional<QStringList> lines =
            TestLan::runSelfAsNobody({QLatin1String(ChildOption)});
        QVERIFY(lines);
        QVERIFY2(lines->contains(QStringLiteral("OWN no")), qPrintable(lines->join(u'|')));
        for (const QString& line : *lines)
            if (line.startsWith(QStringLiteral("EVENT ")))
                events << line.mid(6);
    } else {
        SweepOptions options;
        options.mechanism = ArpMechanism::Kernel;
        const SweepResult result = sweep(scanNetwork(), options);
        events = result.events;
        elapsedMs = result.elapsedMs;
    }
    const QString trail = events.join(u'|');
    QVERIFY2(!events.isEmpty() && events.last() == QStringLiteral("finished"), qPrintable(trail));
    const qsizetype firstFound = events.indexOf(QRegularExpression(QStringLiteral("found .*")));
    for (const QString& host : goneHosts + liveHosts) {
        const qsizetype held = events.indexOf(QStringLiteral("held ") + host.section(u' ', 0, 0));
        QVERIFY2(held >= 0 && held < firstFound, qPrintable(host + u'|' + trail));
    }
    for (const QString& host : goneHosts) {
        const QString address = host.section(u' ', 0, 0);
        const qsizetype found =
            events.indexOf(QStringLiteral("found ") + host + QStringLiteral(" unconfirmed"));
        const qsizetype lost = events.indexOf(QStringLiteral("lost ") + address);
        QVERIFY2(found >= 0 && lost > found, qPrintable(host + u'|' + trail));
        QVERIFY2(!events.contains(QStringLiteral("found ") + host), qPrintable(trail));
        QVERIFY2(!events.contains(QStringLiteral("confirmed ") + address), qPrintable(trail));
    }
    for (const QString& host : std::as_const(liveHosts)) {
        const QString address = host.section(u' ', 0, 0);
        const qsizetype unconfirmed =
            events.indexOf(QStringLiteral("found ") + host + QStringLiteral(" unconfirmed"));
        const bool plain = events.contains(QStringLiteral("found ") + host);
        const qsizetype confirmed = events.indexOf(QStringLiteral("confirmed ") + address);
        QVERIFY2(plain != (unconfirmed >= 0), qPrintable(host + u'|' + trail));
        QVERIFY2(unconfirmed < 0 || confirmed > unconfirmed, qPrintable(host + u'|' + trail));
        QVERIFY2(!events.contains(QStringLiteral("lost ") + address), qPrintable(trail));
    }
    // The sweep ends with the last departed host lost.
    if (elapsedMs >= 0)
        QVERIFY2(elapsedMs >= delaySeconds * 1000 + 3 * 200,
                 qPrintable(QString::number(elapsedMs)));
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
