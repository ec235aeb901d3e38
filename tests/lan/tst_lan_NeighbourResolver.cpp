// Neighbour resolution in the event loop, in the test LAN: both mechanisms
// against the real kernel and a real target, the event loop's freedom
// during the longest wait, cancel() with the wire watched, the kernel's
// table read alone (which of its entries it uses, and all of a large one),
// and the kernel mechanism for an unprivileged user.
#include "TestLan.h"
#include "core/ArpPacket.h"
#include "platform/KernelRouting.h"
#include "platform/LinuxNeighbourResolver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

// Makes the enum known to Qt's metatype system, through which addColumn() and QFETCH pass the
// values of test data.
Q_DECLARE_METATYPE(ArpMechanism)
Q_DECLARE_METATYPE(NeighbourAnswer::Outcome)

namespace {

using Outcome = NeighbourAnswer::Outcome;

// The addresses are parsed during static initialisation, before main(), so the test process and
// the unprivileged child work on the same values.
const Ipv4Address Client = ipFromText(TestLan::ClientAddress);
const Ipv4Address Target = ipFromText(TestLan::TargetAddress);
const Ipv4Address Other = ipFromText(TestLan::OtherAddress);
const Ipv4Address Ghost = ipFromText(TestLan::GhostAddress);
const Ipv4Address Offlink = ipFromText(TestLan::OfflinkAddress);
// The test starts its own executable again with this as the first argument, and main() compares
// argv[1] with it.
const char* const ChildOption = "--unprivileged-resolve";
// Far beyond the longest wait (3.5 s); only turns a hang into a failure.
constexpr int AnswerLimitMs = 10000;

// Forgets every learnt neighbour of the client, so that each case starts cold.
void flushNeighbours() {
    // execute() blocks until ip has ended, so the flush is complete before the case goes on. Its
    // exit code is not looked at.
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
}

// There is no default label, so a compiler that checks switches over enums can report an
// enumerator added later. Failed breaks out to the last return, which also covers a value outside
// the enumeration.
QString outcomeName(Outcome outcome) {
    switch (outcome) {
    case Outcome::Found:
        return QStringLiteral("Found");
    case Outcome::NoAnswer:
        return QStringLiteral("NoAnswer");
    case Outcome::Unsupported:
        return QStringLiteral("Unsupported");
    case Outcome::Failed:
        break;
    }
    return QStringLiteral("Failed");
}

// One string carries the outcome, the link address in hex and the error, so a single QCOMPARE
// checks all three and shows them on a mismatch. An empty link address leaves two spaces in a row:
// "NoAnswer  0", against "Found 02005e000001 0".
QString describe(const NeighbourAnswer& answer) {
    return outcomeName(answer.outcome) + QLatin1Char(' ') +
           QString::fromLatin1(answer.linkAddress.toHex()) + QLatin1Char(' ') +
           QString::number(answer.error);
}

// The one answer of a resolution, waited for in the event loop.
NeighbourAnswer answerOf(QSignalSpy& spy) {
    // The spy is checked before waiting because wait() looks for a further signal: had the one
    // answer already come, it would run to its limit. A timeout becomes Failed with ETIMEDOUT,
    // which none of the expected results contain, so a hang shows as an ordinary mismatch.
    if (spy.isEmpty() && !spy.wait(AnswerLimitMs))
        return neighbourOutcome(Outcome::Failed, ETIMEDOUT);
    // Taking the answer out of the spy, not just reading it, lets callers check for a surplus
    // answer with spy.count() == 0 and use one spy for several resolutions in turn.
    return spy.takeFirst().at(0).value<NeighbourAnswer>();
}

// The ARP request the client broadcasts for address, as the capture prints it.
QString requestLine(Ipv4Address address) {
    // The expected frame comes from buildArpRequest(), with the client as sender and the address
    // as target. The copy takes mac.size() octets, so ClientMacOctets must hold at least that
    // many. The text must match the capture script's output format.
    MacAddress mac{};
    std::memcpy(mac.data(), TestLan::ClientMacOctets.constData(), mac.size());
    const ArpPacket packet = buildArpRequest(mac, Client, address);
    return QStringLiteral("ARP ffffffffffff ") +
           QString::fromLatin1(
               QByteArray(reinterpret_cast<const char*>(packet.data()), packet.size()).toHex());
}

// The unprivileged half of unprivilegedKernelResolution: its own process.
int runUnprivileged(int argc, char** argv) {
    TestLan::requireInside();
    QCoreApplication application(argc, argv);
    // What is printed from here on is the child's whole report. unprivilegedKernelResolution()
    // compares complete lines, so a changed word or space here needs the same change there.
    std::printf("UID %u\n", static_cast<unsigned>(::geteuid()));
    // 0x0806 is the EtherType of ARP. Linux refuses a packet socket with EPERM to a process
    // without CAP_NET_RAW, so this probe shows whether the answers below were obtained without
    // that privilege.
    const int packet = ::socket(AF_PACKET, SOCK_DGRAM, htons(0x0806));
    std::printf("PACKET %s\n", packet < 0 && errno == EPERM ? "refused" : "allowed");
    if (packet >= 0)
        ::close(packet);
    // No mechanism is named here, so the resolver has to manage with what this user is allowed to
    // do.
    LinuxNeighbourResolver resolver;
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    // Each answer is taken before the next resolve(), because a new resolution ends the one under
    // way, and the labels would no longer match their addresses.
    for (const auto& [label, address] :
         {std::pair{"TARGET", Target}, std::pair{"GHOST", Ghost}, std::pair{"OFFLINK", Offlink}}) {
        resolver.resolve(address);
        std::printf("%s %s\n", label, qPrintable(describe(answerOf(spy))));
    }
    // Comes after the loop on purpose: the target's entry is there to read because its resolution
    // above has left it in the kernel's table.
    std::printf("CACHED %s\n", qPrintable(describe(resolver.cachedEntry(Target))));
    return 0;
}

} // namespace

// QTest runs the slots in the order declared here, and init() before each test function and each
// of its data rows. A function named X_data() supplies the rows for X().
class TestLanNeighbourResolver : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void resolution_data();
    void resolution();
    void newResolutionEndsTheOneUnderWay();
    void packetSocketRequestsOnTheWire();
    void eventLoopStaysFree_data();
    void eventLoopStaysFree();
    void cancelDuringWait_data();
    void cancelDuringWait();
    void cachedEntry();
    void cachedEntryRules_data();
    void cachedEntryRules();
    void largeTableReadWhole();
    void linkBroadcast_data();
    void linkBroadcast();
    void unprivilegedKernelResolution();

private:
    void requireRoot() {
        if (::geteuid() != 0)
            QSKIP("the packet socket and flushing the table need root");
    }
};

void TestLanNeighbourResolver::initTestCase() {
    TestLan::requireInside();
    // QSignalSpy stores signal arguments as QVariants, and answerOf() takes a NeighbourAnswer back
    // out of one, so the type is registered before the first spy exists.
    qRegisterMetaType<NeighbourAnswer>();
}

void TestLanNeighbourResolver::init() {
    // An entry left by an earlier row could answer a kernel resolution without a request, and
    // cachedEntry() counts on finding nothing for the target at its start.
    flushNeighbours();
}

// Five addresses for each of three mechanisms make fifteen rows, and a row's expectation does not
// depend on its mechanism. Only the ghost waits fully: it is on the link, so it has to be asked,
// and nobody replies.
void TestLanNeighbourResolver::resolution_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::addColumn<Ipv4Address>("address");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<QByteArray>("link");
    QTest::addColumn<bool>("waitsFully");
    for (const auto& [label, mechanism] : {std::pair{"packet socket", ArpMechanism::PacketSocket},
                                           std::pair{"kernel", ArpMechanism::Kernel},
                                           std::pair{"automatic", ArpMechanism::Automatic}}) {
        QTest::addRow("%s: target", label)
            << mechanism << Target << Outcome::Found << TestLan::TargetMacOctets << false;
        QTest::addRow("%s: ghost", label)
            << mechanism << Ghost << Outcome::NoAnswer << QByteArray() << true;
        QTest::addRow("%s: off-link", label)
            << mechanism << Offlink << Outcome::NoAnswer << QByteArray() << false;
        // No other host replies for the client's own address, so the answer has to be the MAC
        // address of the client's own interface.
        QTest::addRow("%s: own address", label)
            << mechanism << Client << Outcome::Found << TestLan::ClientMacOctets << false;
        // Loopback has no neighbour to ask. That counts as NoAnswer with error 0, as for an
        // address behind the router, and not as Failed.
        QTest::addRow("%s: loopback", label)
            << mechanism << ipFromText("127.0.0.1") << Outcome::NoAnswer << QByteArray() << false;
    }
}

void TestLanNeighbourResolver::resolution() {
    requireRoot();
    QFETCH(ArpMechanism, mechanism);
    QFETCH(Ipv4Address, address);
    QFETCH(Outcome, outcome);
    QFETCH(QByteArray, link);
    QFETCH(bool, waitsFully);
    LinuxNeighbourResolver resolver(mechanism);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    QElapsedTimer clock;
    clock.start();
    resolver.resolve(address);
    QCOMPARE(spy.count(), 0); // never from inside resolve()
    const NeighbourAnswer answer = answerOf(spy);
    // Three requests at intervals of a second, with one more interval after the last, take about
    // 3000 ms; the bound of 2900 leaves 100 ms of tolerance. The off-link and loopback rows must
    // stay below 1000 ms, less than one interval. Rows that find an address have no time bound.
    const qint64 took = clock.elapsed();
    qInfo("answered in %lld ms", took);
    // The error is 0 in every row: silence and an unsuitable route are results, not errors.
    QCOMPARE(describe(answer), outcomeName(outcome) + QLatin1Char(' ') +
                                   QString::fromLatin1(link.toHex()) + QStringLiteral(" 0"));
    // Silence takes every request's interval; a route's verdict takes none.
    if (waitsFully)
        QVERIFY2(took >= 2900, qPrintable(QString::number(took)));
    else if (outcome == Outcome::NoAnswer)
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
    // Runs the event loop a little longer, so that a second answer, if one were queued, would
    // reach the spy before the count.
    QTest::qWait(50);
    QCOMPARE(spy.count(), 0); // exactly one answer
}

void TestLanNeighbourResolver::newResolutionEndsTheOneUnderWay() {
    requireRoot();
    LinuxNeighbourResolver resolver(ArpMechanism::PacketSocket);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    resolver.resolve(Offlink); // its answer is queued, then dropped
    resolver.resolve(Ghost);
    resolver.resolve(Client);
    // The answer is recognised by its content: this is the client's own MAC address, while the
    // off-link address and the ghost would both have given NoAnswer.
    QCOMPARE(describe(answerOf(spy)), QStringLiteral("Found 02005e000001 0"));
    resolver.cancel(); // harmless when idle
    // Gives a queued answer from a superseded resolution time to be delivered, were it not
    // dropped.
    QTest::qWait(200);
    QCOMPARE(spy.count(), 0);
}

void TestLanNeighbourResolver::packetSocketRequestsOnTheWire() {
    requireRoot();
    TestLan::HostProcess capture("target", QStringLiteral("python3"),
                                 {TestLan::script("arp_capture.py")});
    // The capture must be listening before resolve(): a first request sent earlier would be
    // missed, and the count would stay at two.
    QVERIFY(capture.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    LinuxNeighbourResolver resolver(ArpMechanism::PacketSocket);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    resolver.resolve(Ghost);
    QCOMPARE(answerOf(spy).outcome, Outcome::NoAnswer);
    // Every request is already in: the answer came one interval after the last.
    QVERIFY(QTest::qWaitFor([&] { return capture.lines(requestLine(Ghost)).size() >= 3; }, 2000));
    // The wait before this accepts three or more, as the capture's output may lag behind the
    // answer. This comparison then rules out a fourth request.
    QCOMPARE(capture.lines(requestLine(Ghost)).size(), 3);
}

void TestLanNeighbourResolver::eventLoopStaysFree_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::newRow("packet socket") << ArpMechanism::PacketSocket;
    QTest::newRow("kernel") << ArpMechanism::Kernel;
}

void TestLanNeighbourResolver::eventLoopStaysFree() {
    requireRoot();
    QFETCH(ArpMechanism, mechanism);
    LinuxNeighbourResolver resolver(mechanism);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Every tick measures the time since the one before and restarts the clock. While something
    // blocks the event loop no tick can run, so the blockage shows up as one long gap.
    connect(&ticker, &QTimer::timeout, [&] {
        largestGap = std::max(largestGap, sinceTick.restart());
        ++ticks;
    });
    // The clock starts before the ticker and before resolve(), so time spent blocking inside
    // resolve() itself counts towards the first gap.
    sinceTick.start();
    ticker.start();
    resolver.resolve(Ghost);
    QCOMPARE(answerOf(spy).outcome, Outcome::NoAnswer);
    ticker.stop();
    // Adds the stretch from the last tick to the answer. If the loop were blocked for the whole
    // wait there would be no tick at all, and only this line would see the gap of about 3000 ms.
    largestGap = std::max(largestGap, sinceTick.elapsed());
    qInfo("largest gap between 10 ms ticks during the wait: %lld ms (%d ticks)", largestGap, ticks);
    // 500 ms tolerates a busy machine, yet lies well below the second that blocking for a single
    // request interval would take.
    QVERIFY2(largestGap < 500, qPrintable(QString::number(largestGap)));
}

void TestLanNeighbourResolver::cancelDuringWait_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::newRow("packet socket") << ArpMechanism::PacketSocket;
    QTest::newRow("kernel") << ArpMechanism::Kernel;
}

// The kernel's own requests for the ghost are the kernel's business once
// asked for; only the packet socket's are this program's to stop.
void TestLanNeighbourResolver::cancelDuringWait() {
    requireRoot();
    QFETCH(ArpMechanism, mechanism);
    TestLan::HostProcess capture("target", QStringLiteral("python3"),
                                 {TestLan::script("arp_capture.py")});
    QVERIFY(capture.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    LinuxNeighbourResolver resolver(mechanism);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    resolver.resolve(Ghost);
    // Two requests out, the third due in a second.
    QVERIFY(QTest::qWaitFor([&] { return capture.lines(requestLine(Ghost)).size() >= 2; },
                            AnswerLimitMs));
    // Requests leave at about 0, 1 and 2 s, and the answer would come at about 3 s. Cancelled just
    // after the second request, the resolution is watched for 2500 ms more, to about 3.5 s, which
    // covers both.
    resolver.cancel();
    // Past the time of the third request and of the answer.
    QTest::qWait(2500);
    // Holds for both mechanisms: a cancelled resolution gives no answer, not even NoAnswer.
    QCOMPARE(spy.count(), 0);
    if (mechanism != ArpMechanism::PacketSocket)
        return;
    // A request for another host marks the end of what came before it.
    resolver.resolve(Other);
    // The same resolver is used again, so this also checks that cancel() leaves it ready for a new
    // resolution.
    QCOMPARE(describe(answerOf(spy)), QStringLiteral("Found ") +
                                          QString::fromLatin1(TestLan::OtherMacOctets.toHex()) +
                                          QStringLiteral(" 0"));
    QVERIFY(QTest::qWaitFor([&] { return !capture.lines(requestLine(Other)).isEmpty(); }, 5000));
    // Still the two requests seen before cancel(); a third sent at its due time would make this
    // three.
    QCOMPARE(capture.lines(requestLine(Ghost)).size(), 2);
}

void TestLanNeighbourResolver::cachedEntry() {
    requireRoot();
    LinuxNeighbourResolver resolver(ArpMechanism::Kernel);
    // The table has just been flushed. A missing entry reads as NoAnswer with error 0, not as a
    // failure.
    QCOMPARE(describe(resolver.cachedEntry(Target)), QStringLiteral("NoAnswer  0"));
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    // The kernel's resolutions leave their entries behind: complete, and failed.
    for (const Ipv4Address address : {Target, Ghost}) {
        // Waiting for the answer lets the kernel settle the entry and keeps the next resolve()
        // from ending this one. It also empties the spy, on which the count at the end relies.
        resolver.resolve(address);
        answerOf(spy);
    }
    QCOMPARE(describe(resolver.cachedEntry(Target)),
             QStringLiteral("Found ") + QString::fromLatin1(TestLan::TargetMacOctets.toHex()) +
                 QStringLiteral(" 0"));
    // The ghost has a failed entry and the other host, never asked for, has none; the caller sees
    // no difference.
    QCOMPARE(describe(resolver.cachedEntry(Ghost)), QStringLiteral("NoAnswer  0"));
    QCOMPARE(describe(resolver.cachedEntry(Other)), QStringLiteral("NoAnswer  0"));
    QCOMPARE(spy.count(), 0); // reading the table answers nothing
}

void TestLanNeighbourResolver::cachedEntryRules_data() {
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");
    const QString ghostMAC = QStringLiteral("Found 001a2b3c4d5e 0");
    const QString none = QStringLiteral("NoAnswer  0");
    // Builds the arguments of "ip neigh replace" as one line, later split at the spaces. Address,
    // "dev" and device must stay the first three words, because the cleanup deletes by those. A
    // null mac leaves out lladdr, for states that have no link address. The default address has to
    // be the ghost's, since that is what the test looks up.
    auto entry = [](const char* state, const char* device = "eth0",
                    const char* mac = "00:1a:2b:3c:4d:5e", const char* address = "198.18.0.99") {
        QString line =
            QStringLiteral("%1 dev %2 nud %3")
                .arg(QLatin1String(address), QLatin1String(device), QLatin1String(state));
        if (mac != nullptr)
            line += QStringLiteral(" lladdr ") + QLatin1String(mac);
        return line;
    };
    QTest::newRow("permanent") << QStringList{entry("permanent")} << ghostMAC;
    QTest::newRow("reachable") << QStringList{entry("reachable")} << ghostMAC;
    QTest::newRow("stale") << QStringList{entry("stale")} << ghostMAC;
    QTest::newRow("no ARP") << QStringList{entry("noarp")} << ghostMAC;
    QTest::newRow("incomplete") << QStringList{entry("incomplete", "eth0", nullptr)} << none;
    QTest::newRow("failed") << QStringList{entry("failed", "eth0", nullptr)} << none;
    QTest::newRow("no state") << QStringList{entry("none", "eth0", nullptr)} << none;
    // An unusable entry must not end the search: the lookup goes on to an entry for the same
    // address on another interface.
    QTest::newRow("failed here, permanent on another link")
        << QStringList{entry("failed", "eth0", nullptr),
                       entry("permanent", "lrx0", "02:00:5e:00:00:aa")}
        << QStringLiteral("Found 02005e0000aa 0");
    // Which of two usable entries comes first is the kernel's order.
    QTest::newRow("two usable entries: the first")
        << QStringList{entry("stale"), entry("permanent", "lrx0", "02:00:5e:00:00:aa")}
        << QStringLiteral("first");
    // The entry is usable but belongs to another address, so it must not be taken for the ghost's.
    QTest::newRow("only another address")
        << QStringList{entry("permanent", "eth0", "02:00:5e:00:00:03", "198.18.0.3")} << none;
    QTest::newRow("empty table") << QStringList{} << none;
    // An Ethernet link keeps as many octets as its addresses have.
    QTest::newRow("longer address given")
        << QStringList{entry("permanent", "eth0", "00:1a:2b:3c:4d:5e:6f:70")} << ghostMAC;
}

// Entries put in the kernel's table by hand, for the ghost, whom nothing
// answers, so that no resolution changes them while they are read; a second
// link (a veth pair of the client's own) holds a second entry for the address.
void TestLanNeighbourResolver::linkBroadcast_data() {
    QTest::addColumn<QString>("extraAddress"); // "ADDRESS/PREFIX [label NAME]" on eth0
    QTest::addColumn<Ipv4Address>("address");
    QTest::addColumn<QString>("broadcast");
    QTest::newRow("target") << "" << Target << "198.18.0.255";
    QTest::newRow("nobody there") << "" << Ghost << "198.18.0.255";
    QTest::newRow("behind the router") << "" << Offlink << "0.0.0.0";
    QTest::newRow("own address") << "" << Client << "0.0.0.0";
    QTest::newRow("loopback") << "" << ipFromText("127.0.0.1") << "0.0.0.0";
    QTest::newRow("the broadcast itself")
        << "" << ipFromText(TestLan::SubnetBroadcast) << "0.0.0.0";
    QTest::newRow("labelled second network")
        << "198.51.100.1/28 label eth0:9" << ipFromText("198.51.100.7") << "198.51.100.15";
    QTest::newRow("/31 network") << "203.0.113.0/31" << ipFromText("203.0.113.1") << "0.0.0.0";
}

void TestLanNeighbourResolver::linkBroadcast() {
    QFETCH(QString, extraAddress);
    QFETCH(Ipv4Address, address);
    QFETCH(QString, broadcast);
    const QStringList added = extraAddress.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (!added.isEmpty())
        requireRoot();
    const QStringList on{QStringLiteral("dev"), QStringLiteral("eth0")};
    // Set up before the address is added, because a failing QCOMPARE returns from the function at
    // once and the address would otherwise stay for later rows.
    const auto remove = qScopeGuard([&] {
        if (!added.isEmpty())
            QProcess::execute(
                QStringLiteral("ip"),
                QStringList{QStringLiteral("addr"), QStringLiteral("del"), added.first()} + on);
    });
    if (!added.isEmpty())
        QCOMPARE(QProcess::execute(
                     QStringLiteral("ip"),
                     QStringList{QStringLiteral("addr"), QStringLiteral("add"), added.first()} +
                         on + added.mid(1)),
                 0);
    LinuxNeighbourResolver resolver;
    QCOMPARE(ipToText(resolver.linkBroadcast(address)), broadcast);
}

void TestLanNeighbourResolver::cachedEntryRules() {
    requireRoot();
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);
    // Every row gets the veth pair, even if its entries are all on eth0, so the cleanup is the
    // same for all rows.
    const QStringList link{QStringLiteral("link"), QStringLiteral("add"),  QStringLiteral("lrx0"),
                           QStringLiteral("up"),   QStringLiteral("type"), QStringLiteral("veth"),
                           QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("lrx1")};
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), link), 0);
    // Permanent entries outlive a flush: each goes by hand, with the link.
    const auto removeAll = qScopeGuard([&entries] {
        for (const QString& added : entries)
            QProcess::execute(QStringLiteral("ip"),
                              QStringList{QStringLiteral("neigh"), QStringLiteral("del")} +
                                  added.split(QLatin1Char(' ')).mid(0, 3));
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("lrx0")});
    });
    for (const QString& added : entries)
        QCOMPARE(QProcess::execute(QStringLiteral("ip"),
                                   QStringList{QStringLiteral("neigh"), QStringLiteral("replace")} +
                                       added.split(QLatin1Char(' '))),
                 0);
    if (expected == QLatin1String("first")) {
        // The order of two usable entries is not known beforehand, so the expected text is worked
        // out from the raw table: the first entry for the ghost whose state holds an address. It
        // has to be read after both entries are in place.
        std::vector<NeighbourEntry> table;
        QCOMPARE(readNeighbourTable(table), 0);
        const std::array<std::uint8_t, 4> ghost{198, 18, 0, 99};
        const auto first =
            std::find_if(table.begin(), table.end(), [&](const NeighbourEntry& each) {
                return each.address == ghost && neighbourHoldsAddress(each.state);
            });
        // Checked before the iterator is dereferenced: with no usable entry, find_if() returns
        // end().
        QVERIFY(first != table.end());
        expected = QStringLiteral("Found ") + QString::fromLatin1(linkAddressOf(*first).toHex()) +
                   QStringLiteral(" 0");
        qInfo("the kernel's first entry: %s", qPrintable(expected));
    }
    LinuxNeighbourResolver resolver;
    QCOMPARE(describe(resolver.cachedEntry(Ghost)), expected);
}

// A dump of many datagrams: the kernel makes each part while the one before
// is read, so reading without waiting still gets every entry. The entries
// sit on a veth link of the client's own and send nothing; they stay below
// the table's default hard limit (1024).
void TestLanNeighbourResolver::largeTableReadWhole() {
    requireRoot();
    constexpr int Count = 1000;
    const QStringList link{QStringLiteral("link"), QStringLiteral("add"),  QStringLiteral("lrx0"),
                           QStringLiteral("up"),   QStringLiteral("type"), QStringLiteral("veth"),
                           QStringLiteral("peer"), QStringLiteral("name"), QStringLiteral("lrx1")};
    QCOMPARE(QProcess::execute(QStringLiteral("ip"), link), 0);
    // The link takes its entries with it, permanent ones too.
    const auto removeLink = qScopeGuard([] {
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("link"), QStringLiteral("del"), QStringLiteral("lrx0")});
    });
    QByteArray batch;
    for (int i = 0; i < Count; ++i)
        batch += QStringLiteral("neigh replace 198.19.%1.%2 dev lrx0 lladdr 02:00:5e:00:%3:%4 "
                                "nud permanent\n")
                     .arg(i / 250)
                     .arg(i % 250 + 1)
                     .arg(i / 256, 2, 16, QLatin1Char('0'))
                     .arg(i % 256, 2, 16, QLatin1Char('0'))
                     .toLatin1();
    QProcess ip;
    // A single ip process reads all thousand commands from its standard input, which spares
    // starting a process for each.
    ip.start(QStringLiteral("ip"), {QStringLiteral("-batch"), QStringLiteral("-")});
    ip.write(batch);
    // Ends ip's input. Without it ip would go on waiting for commands, and waitForFinished() would
    // run into its limit.
    ip.closeWriteChannel();
    QVERIFY(ip.waitForFinished(AnswerLimitMs));
    QCOMPARE(ip.exitCode(), 0);

    std::vector<NeighbourEntry> table;
    QCOMPARE(readNeighbourTable(table), 0);
    std::vector<bool> seen(Count, false);
    for (const NeighbourEntry& entry : table) {
        // The table may also hold entries of the test LAN itself, in 198.18; these are passed
        // over.
        if (entry.address[0] != 198 || entry.address[1] != 19)
            continue;
        const int i = entry.address[2] * 250 + entry.address[3] - 1;
        // The range is tested first, so seen is not indexed out of bounds. An entry reported twice
        // fails here too.
        QVERIFY(i >= 0 && i < Count && !seen[std::size_t(i)]);
        // The MAC address must carry the same index as the IP address, so an entry put together
        // from parts of two others would be noticed.
        QCOMPARE(linkAddressOf(entry).toHex(),
                 QByteArray("02005e00") + QByteArray::number(i / 256, 16).rightJustified(2, '0') +
                     QByteArray::number(i % 256, 16).rightJustified(2, '0'));
        seen[std::size_t(i)] = true;
    }
    // Duplicates were refused above, so a count of 1000 means that every entry came exactly once.
    QCOMPARE(std::count(seen.begin(), seen.end(), true), Count);
}

void TestLanNeighbourResolver::unprivilegedKernelResolution() {
    requireRoot();
    // The child needs its own process because it runs as another user. Its output comes back as
    // lines, or nothing at all if the run did not succeed.
    const std::optional<QStringList> child = TestLan::runSelfAsNobody({QLatin1String(ChildOption)});
    QVERIFY(child);
    const QStringList& lines = *child;
    // Used just for the failure message, so that a missing line is shown together with everything
    // the child printed.
    const QString all = lines.join(u'|');
    const QString target = QString::fromLatin1(TestLan::TargetMacOctets.toHex());
    // Whole lines are compared, in any order. "PACKET refused" gives the others their meaning: the
    // target was found without a packet socket. UID 65534 is the user nobody.
    for (const QString& expected :
         {QStringLiteral("UID 65534"), QStringLiteral("PACKET refused"),
          QStringLiteral("TARGET Found ") + target + QStringLiteral(" 0"),
          QStringLiteral("GHOST NoAnswer  0"), QStringLiteral("OFFLINK NoAnswer  0"),
          QStringLiteral("CACHED Found ") + target + QStringLiteral(" 0")})
        QVERIFY2(lines.contains(expected), qPrintable(expected + QStringLiteral(" in ") + all));
}

int main(int argc, char** argv) {
    // Decided before QTest sees the arguments, as it would not know this option, and before the
    // application object is made, as runUnprivileged() creates its own and a process may have only
    // one.
    if (argc >= 2 && std::strcmp(argv[1], ChildOption) == 0)
        return runUnprivileged(argc, argv);
    QCoreApplication application(argc, argv);
    TestLanNeighbourResolver test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_NeighbourResolver.moc"
