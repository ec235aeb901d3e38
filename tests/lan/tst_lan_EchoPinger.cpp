// The event-loop pinger in the test LAN, from a ping socket and from a raw
// socket (ping sockets forbidden, but root may open a raw one): the outcome
// of each kind of answer, the wait that leaves the event loop free, cancel,
// the destinations no request goes to, junk and another program's replies
// that must not end the wait, and a user who may not ping.
#include "TestLan.h"
#include "core/Addresses.h"
#include "platform/LinuxEchoPinger.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const char* const ChildOption = "--echo-as-child";
const QString AllGroups = QStringLiteral("0 2147483647");
const QString NoGroup = QStringLiteral("1 0");
const char* const Target = "198.18.0.2";
constexpr int Timeout = 4000;
// Far more than any outcome takes; only turns a hang into a failure.
constexpr int Hang = 15000;

std::uint32_t address(const char* text) {
    return ipFromText(text);
}

QString addressText(std::uint32_t hostOrder) {
    return ipToText(hostOrder);
}

EchoOutcome outcomeOf(const QSignalSpy& finished) {
    return finished.at(0).at(0).value<EchoOutcome>();
}

std::int64_t cpuNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The longest gap between the ticks of a 10 ms timer while it runs.
class LoopWatch {
public:
    LoopWatch() {
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout,
                         [this] { m_longest = qMax(m_longest, m_since.restart()); });
        m_since.start();
        m_tick.start();
    }
    qint64 longestGap() const { return m_longest; }

private:
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs as another user: one ping, then the outcome's text.
int pingAsChild(const char* destination) {
    TestLan::requireInside();
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    pinger.ping(address(destination), 64, 64, Timeout);
    if (!finished.wait(Hang))
        return 1;
    const EchoOutcome outcome = outcomeOf(finished);
    std::printf("%s\n", outcome.replied ? "REPLY"
                                        : qPrintable(QStringLiteral("FAILURE ") + outcome.failure));
    return 0;
}

} // namespace

class TestLanEchoPinger : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void answers_data();
    void answers();
    void silentHostTimesOut_data();
    void silentHostTimesOut();
    void cancel_data();
    void cancel();
    void noDestination_data();
    void noDestination();
    void junkDoesNotEndTheWait_data();
    void junkDoesNotEndTheWait();
    void otherProgramsRepliesDoNotEndTheWait();
    void unprivilegedUserIsToldWhy();
    void noDescriptorLeft_data();
    void noDescriptorLeft();
};

void TestLanEchoPinger::initTestCase() {
    TestLan::requireInside();
}

void TestLanEchoPinger::cleanupTestCase() {
    TestLan::setPingGroupRange(AllGroups);
    TestLan::setTargetIgnoresEcho(false);
}

void TestLanEchoPinger::cleanup() {
    QVERIFY(TestLan::setPingGroupRange(AllGroups));
    QVERIFY(TestLan::setTargetIgnoresEcho(false));
}

void TestLanEchoPinger::answers_data() {
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("destination");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<QString>("failure"); // empty for a reply
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("replyTTL");

    const QString target = QString::fromLatin1(Target);
    const QString offlink = TestLan::OfflinkAddress;
    const QString router = TestLan::RouterAddress;
    for (const bool raw : {false, true}) {
        const char* kind = raw ? "raw" : "ping";
        QTest::addRow("%s: target answers", kind)
            << raw << target << 64 << 64 << QString() << target << 64;
        QTest::addRow("%s: no data", kind) << raw << target << 0 << 64 << QString() << target << 64;
        QTest::addRow("%s: 1400 octets", kind)
            << raw << target << 1400 << 64 << QString() << target << 64;
        QTest::addRow("%s: through the router", kind)
            << raw << offlink << 64 << 64 << QString() << offlink << 63;
        QTest::addRow("%s: TTL expires at the router", kind)
            << raw << offlink << 64 << 1 << QStringLiteral("TTL expired in transit") << router << 0;
        QTest::addRow("%s: router has no route", kind)
            << raw << QStringLiteral("198.19.5.5") << 64 << 64
            << QStringLiteral("Destination network unreachable") << router << 0;
        QTest::addRow("%s: no host at the address", kind)
            << raw << TestLan::GhostAddress << 64 << 64
            << QStringLiteral("Destination host unreachable") << TestLan::ClientAddress << 0;
    }
}

void TestLanEchoPinger::answers() {
    QFETCH(bool, raw);
    QFETCH(QString, destination);
    QFETCH(int, size);
    QFETCH(int, ttl);
    QFETCH(QString, failure);
    QFETCH(QString, from);
    QFETCH(int, replyTTL);

    QVERIFY(TestLan::setPingGroupRange(raw ? NoGroup : AllGroups));
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    QElapsedTimer clock;
    clock.start();
    pinger.ping(ipFromText(destination), std::uint16_t(size), std::uint8_t(ttl), Timeout);
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(Hang));
    // The answer ended the wait, not the time-out: an ICMP error on the
    // error queue makes the socket readable too.
    QVERIFY2(clock.elapsed() < Timeout, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(pinger.isRaw(), raw);
    const EchoOutcome outcome = outcomeOf(finished);
    QCOMPARE(outcome.failure, failure);
    QCOMPARE(outcome.replied, failure.isEmpty());
    QCOMPARE(addressText(outcome.from), from);
    if (outcome.replied) {
        QCOMPARE(int(outcome.dataSize), size);
        QCOMPARE(int(outcome.ttl), replyTTL);
        QVERIFY(outcome.roundTripMs < std::uint32_t(Timeout));
    }
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void TestLanEchoPinger::silentHostTimesOut_data() {
    QTest::addColumn<bool>("raw");
    QTest::newRow("ping socket") << false;
    QTest::newRow("raw socket") << true;
}

// The whole wait runs in the event loop: a 10 ms timer keeps ticking.
void TestLanEchoPinger::silentHostTimesOut() {
    QFETCH(bool, raw);
    QVERIFY(TestLan::setPingGroupRange(raw ? NoGroup : AllGroups));
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    QElapsedTimer clock;
    clock.start();
    const std::int64_t cpuBefore = cpuNanoseconds();
    const LoopWatch loop;
    pinger.ping(address(Target), 64, 64, Timeout);
    QVERIFY(finished.wait(Hang));
    const qint64 waited = clock.elapsed();
    const qint64 cpuMs = (cpuNanoseconds() - cpuBefore) / 1000000;
    qInfo("timed out after %lld ms; longest event loop gap %lld ms; %lld ms of CPU", waited,
          loop.longestGap(), cpuMs);
    QCOMPARE(pinger.isRaw(), raw);
    const EchoOutcome outcome = outcomeOf(finished);
    QVERIFY(!outcome.replied);
    QCOMPARE(outcome.failure, QStringLiteral("Request timed out"));
    QCOMPARE(outcome.from, 0u);
    QVERIFY2(waited >= Timeout, qPrintable(QString::number(waited)));
    QVERIFY2(loop.longestGap() < 500, qPrintable(QString::number(loop.longestGap())));
    // A socket that stayed readable would keep the loop spinning.
    QVERIFY2(cpuMs < Timeout / 2, qPrintable(QString::number(cpuMs)));
    QCOMPARE(TestLan::echoRequestsReceivedBy("target") - echoesBefore, 1);
}

void TestLanEchoPinger::cancel_data() {
    QTest::addColumn<QString>("destination");
    QTest::addColumn<bool>("targetIgnoresEcho");
    QTest::addColumn<int>("cancelAfter"); // ms in the event loop; -1: at once
    QTest::addColumn<int>("echoesAtTarget");
    QTest::newRow("at once, the reply comes later")
        << QString::fromLatin1(Target) << false << -1 << 1;
    QTest::newRow("during the wait") << QString::fromLatin1(Target) << true << 300 << 1;
    QTest::newRow("0.0.0.0 before its outcome") << QStringLiteral("0.0.0.0") << false << -1 << 0;
}

// No outcome follows a cancel, and no second request goes out; the pinger
// serves the next request.
void TestLanEchoPinger::cancel() {
    QFETCH(QString, destination);
    QFETCH(bool, targetIgnoresEcho);
    QFETCH(int, cancelAfter);
    QFETCH(int, echoesAtTarget);
    constexpr int Short = 1000;

    QVERIFY(TestLan::setTargetIgnoresEcho(targetIgnoresEcho));
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    pinger.ping(ipFromText(destination), 64, 64, Short);
    if (cancelAfter >= 0)
        QTest::qWait(cancelAfter);
    pinger.cancel();
    QTest::qWait(Short + 500);
    QCOMPARE(finished.size(), 0);
    QCOMPARE(TestLan::echoRequestsReceivedBy("target") - echoesBefore, echoesAtTarget);

    QVERIFY(TestLan::setTargetIgnoresEcho(false));
    pinger.ping(address(Target), 64, 64, Timeout);
    QVERIFY(finished.wait(Hang));
    QVERIFY2(outcomeOf(finished).replied, qPrintable(outcomeOf(finished).failure));
    QCOMPARE(addressText(outcomeOf(finished).from), QString::fromLatin1(Target));
}

void TestLanEchoPinger::noDestination_data() {
    QTest::addColumn<QString>("destination");
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0");
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255");
    QTest::newRow("subnet broadcast") << TestLan::SubnetBroadcast;
}

// Nothing is sent, and the outcome comes from the event loop, not from
// inside ping().
void TestLanEchoPinger::noDestination() {
    QFETCH(QString, destination);
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    pinger.ping(ipFromText(destination), 64, 64, Timeout);
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(1000));
    const EchoOutcome outcome = outcomeOf(finished);
    QVERIFY(!outcome.replied);
    QCOMPARE(outcome.failure, QStringLiteral("Bad Destination"));
    QCOMPARE(outcome.from, 0u);
    QTest::qWait(300);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(TestLan::echoRequestsReceivedBy("target"), echoesBefore);
}

void TestLanEchoPinger::junkDoesNotEndTheWait_data() {
    QTest::addColumn<bool>("raw");
    for (const bool raw : {false, true})
        QTest::newRow(raw ? "raw socket" : "ping socket") << raw;
}

// A peer on the target answers each request with a burst of junk first:
// replies with other numbers or data, errors about other echoes, other ICMP
// messages, some from another host (tests/lan/icmp_junk.py).
void TestLanEchoPinger::junkDoesNotEndTheWait() {
    QFETCH(bool, raw);
    constexpr int Short = 1000;
    QVERIFY(TestLan::setPingGroupRange(raw ? NoGroup : AllGroups));
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    TestLan::HostProcess peer("target", QStringLiteral("python3"),
                              {TestLan::script("icmp_junk.py"), TestLan::namespacePath("other")});
    QVERIFY(peer.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));

    const struct {
        const char* name;
        const char* failure; // nullptr: the right reply
    } cases[] = {
        {"junk_reply", nullptr},
        {"junk_error", "Destination host unreachable"},
        {"error_for_other_destination", nullptr},
        {"reply_twice", nullptr},
        {"junk_only", "Request timed out"},
    };
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    for (const auto& each : cases) {
        finished.clear();
        peer.process().write(QByteArray("CASE ") + each.name + '\n');
        QElapsedTimer clock;
        clock.start();
        pinger.ping(address(Target), 64, 64, Short);
        QVERIFY2(finished.wait(Hang), each.name);
        const bool timedOut = clock.elapsed() >= Short;
        QVERIFY2(peer.waitForLine(QStringLiteral("DONE ") + QLatin1String(each.name), Hang),
                 each.name);
        const EchoOutcome outcome = outcomeOf(finished);
        QCOMPARE(timedOut, outcome.failure == QLatin1String("Request timed out"));
        if (each.failure == nullptr) {
            QVERIFY2(outcome.replied,
                     qPrintable(QStringLiteral("%1: %2").arg(each.name, outcome.failure)));
            QCOMPARE(addressText(outcome.from), QString::fromLatin1(Target));
            QCOMPARE(int(outcome.dataSize), 64);
            QCOMPARE(int(outcome.ttl), 64);
        } else {
            QVERIFY2(!outcome.replied, each.name);
            QCOMPARE(outcome.failure, QLatin1String(each.failure));
        }
        QCOMPARE(finished.size(), 1);
    }
    QCOMPARE(pinger.isRaw(), raw);
}

// A raw socket sees every echo reply that reaches the computer: those to
// another program's requests, numbered like ours and as long, must not end
// the wait.
void TestLanEchoPinger::otherProgramsRepliesDoNotEndTheWait() {
    QVERIFY(TestLan::setPingGroupRange(NoGroup));
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    TestLan::HostProcess other(
        "client", QStringLiteral("ping"),
        {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("0.2"), TestLan::OtherAddress});
    QVERIFY(other.waitForLine(QStringLiteral("64 bytes from 198.18.0.3"), Hang));
    const qsizetype repliesBefore = other.lines(QStringLiteral("64 bytes from")).size();

    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);
    pinger.ping(address(Target), 56, 64, Timeout); // 56: the size the other program sends
    QVERIFY(finished.wait(Hang));
    QVERIFY(pinger.isRaw());
    const EchoOutcome outcome = outcomeOf(finished);
    QVERIFY(!outcome.replied);
    QCOMPARE(outcome.failure, QStringLiteral("Request timed out"));
    QTest::qWait(300); // let the other program's output arrive
    QVERIFY(other.lines(QStringLiteral("64 bytes from")).size() > repliesBefore + 3);
}

// A user who may open neither a ping socket nor a raw socket is told why and
// how to allow ping.
void TestLanEchoPinger::unprivilegedUserIsToldWhy() {
    QVERIFY(TestLan::setPingGroupRange(NoGroup));
    const std::optional<QStringList> child =
        TestLan::runSelfAsNobody({QLatin1String(ChildOption), QString::fromLatin1(Target)});
    QVERIFY(child);
    const QString output = child->join(u'\n').trimmed();
    qInfo("%s", qPrintable(output));
    QVERIFY2(output.startsWith(QStringLiteral("FAILURE Ping not Permitted: ")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("net.ipv4.ping_group_range")), qPrintable(output));
    // A capability on the program would be a privilege for anyone who can run it.
    QVERIFY2(!output.contains(QStringLiteral("setcap")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("CAP_NET_RAW")), qPrintable(output));
}

void TestLanEchoPinger::noDescriptorLeft_data() {
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("kind");
    QTest::newRow("ping socket") << false << QStringLiteral("datagram");
    QTest::newRow("raw socket") << true << QStringLiteral("raw");
}

// A socket that cannot be opened for want of a file descriptor: the outcome
// names the socket and the system's reason, and says that no request could
// go out; the next ping opens the socket again.
void TestLanEchoPinger::noDescriptorLeft() {
    QFETCH(bool, raw);
    QFETCH(QString, kind);
    QVERIFY(TestLan::setPingGroupRange(raw ? NoGroup : AllGroups));
    LinuxEchoPinger pinger;
    QSignalSpy finished(&pinger, &EchoPinger::finished);

    // The lowest free descriptor becomes the limit: the next one is refused.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &before), 0);
    rlimit lowered = before;
    lowered.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    pinger.ping(address(Target), 64, 64, Timeout);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &before), 0);

    QVERIFY(finished.wait(Hang));
    const EchoOutcome outcome = outcomeOf(finished);
    QVERIFY(!outcome.replied);
    QVERIFY(outcome.cannotPing);
    QCOMPARE(outcome.failure, QStringLiteral("Cannot open the ping socket (%1): %2 (#%3)")
                                  .arg(kind, QString::fromLocal8Bit(std::strerror(EMFILE)))
                                  .arg(EMFILE));

    finished.clear();
    pinger.ping(address(Target), 64, 64, Timeout);
    QVERIFY(finished.wait(Hang));
    QVERIFY2(outcomeOf(finished).replied, qPrintable(outcomeOf(finished).failure));
    QCOMPARE(pinger.isRaw(), raw);
}

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return pingAsChild(argv[2]);
    TestLanEchoPinger test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_EchoPinger.moc"
