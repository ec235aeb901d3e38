// Get MAC by ARP in the test LAN: the window's ARP step driven through every
// answer of the neighbour resolver (a fake where the kernel cannot be made to
// give the answer, with the real datagram socket, so the table step's
// datagram is watched on the target), then the system's own services against
// the real kernel, as root and as an unprivileged user, and Stop during the
// step.
#include "FakeServices.h"
#include "TestLan.h"
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"
#include "platform/LinuxDatagramSocket.h"
#include "platform/LinuxEchoPinger.h"
#include "platform/LinuxNameResolver.h"
#include "platform/LinuxNeighbourResolver.h"
#include "platform/LinuxUpProbe.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

// These tests run the window's Get MAC action with ARP on and NetBIOS off, and compare the status
// text, the MAC field, the calls made on the resolver and the datagrams that reach the target.
// Before each test a new window is built over a fake neighbour resolver and real services, and a
// listener is started on the target's port 9. A test triggers the action, hands in the fake's
// answer where one is needed, and waits until the action is over. Some tests swap in the system's
// services or use the kernel resolver directly. The same program also runs as an unprivileged
// child, whose printed lines the parent test checks.
Q_DECLARE_METATYPE(ArpMechanism)
Q_DECLARE_METATYPE(NeighbourAnswer::Outcome)

namespace {

using Outcome = NeighbourAnswer::Outcome;

const QString NotAvailable = QStringLiteral("MAC Address not Available");
const QString WrongLength = QStringLiteral("Incorrect MAC Address Length");
const QString Canceled = QStringLiteral("Action Canceled");
const Ipv4Address Target = ipFromText(TestLan::TargetAddress);
// main() compares the first argument with this to start the child half; the host name to look up
// must follow it.
const char* const ChildOption = "--unprivileged-get-mac";

// Forgets every learnt neighbour of the client, so that each case starts cold.
void flushNeighbours() {
    // execute() returns only when the command has ended, so the flush is over before the test goes
    // on.
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
}

NeighbourAnswer found(const QByteArray& octets) {
    return neighbourFound(octets);
}

NeighbourAnswer outcome(Outcome kind, int error = 0) {
    return neighbourOutcome(kind, error);
}

// Taken from strerror at run time, so no system wording is spelt out in the expected values. A
// number without a name, such as 4095, still gives a text.
QString errnoText(int value) {
    return QString::fromLocal8Bit(std::strerror(value));
}

QString describe(const NeighbourAnswer& answer) {
    // Picked by the outcome's numeric value, so the order here must stay that of the enum.
    static const char* const names[] = {"Found", "NoAnswer", "Unsupported", "Failed"};
    return QString::fromLatin1(names[static_cast<int>(answer.outcome)]) + QLatin1Char(' ') +
           QString::fromLatin1(answer.linkAddress.toHex()) + QLatin1Char(' ') +
           QString::number(answer.error);
}

// The fake resolver, whose table may instead be the kernel's own: a read then
// first lets the kernel finish the resolution that the action's datagram
// started, as if the table were read once the resolution is over.
class LanNeighbours : public FakeNeighbours {
public:
    // While false, the canned answer in cached is given; a test sets it to true before it starts
    // the action.
    bool kernelTable = false;
    // What the kernel's table held for the address right after the datagram.
    NeighbourAnswer atOnce;
    NeighbourAnswer cachedEntry(std::uint32_t address) override {
        if (!kernelTable)
            return FakeNeighbours::cachedEntry(address);
        // The base class is not called on this path, so the call is recorded here. It counts once
        // however many reads follow, which the size checks on cachedAsked rely on.
        cachedAsked << address;
        LinuxNeighbourResolver kernel;
        atOnce = kernel.cachedEntry(address);
        NeighbourAnswer entry = atOnce;
        QElapsedTimer clock;
        clock.start();
        // Anything but Found is read again every 10 ms. After 5 seconds the last answer is
        // returned as it is, so a lasting failure still reaches the window.
        while (entry.outcome != Outcome::Found && clock.elapsed() < 5000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            entry = kernel.cachedEntry(address);
        }
        return entry;
    }
};

// The system's resolver, counting the resolutions asked of it.
class CountingNeighbours : public NeighbourResolver {
public:
    CountingNeighbours() {
        // The inner resolver's signal is passed on as this object's own, because the window is
        // given only this object and would otherwise get no answer.
        connect(&m_system, &NeighbourResolver::answered, this, &NeighbourResolver::answered);
    }
    int resolutions = 0;
    void resolve(std::uint32_t address) override {
        ++resolutions;
        m_system.resolve(address);
    }
    void cancel() override { m_system.cancel(); }
    NeighbourAnswer cachedEntry(std::uint32_t address) override {
        return m_system.cachedEntry(address);
    }
    std::uint32_t linkBroadcast(std::uint32_t address) override {
        return m_system.linkBroadcast(address);
    }

private:
    LinuxNeighbourResolver m_system;
};

// The ARP requests for address the capture has printed so far.
int requestsFor(TestLan::HostProcess& capture, const char* addressHex) {
    // Counts from the start of the capture, so a caller that wants only new requests must compare
    // two counts.
    int count = 0;
    for (const QString& line : capture.lines(QStringLiteral("ARP "))) {
        // The packet is the line's last field, in hex. Hardware type, protocol type and the two
        // lengths take 2 + 2 + 1 + 1 = 6 octets, so the operation starts at hex digit 12 and is 4
        // digits long.
        const QString packet = line.section(QLatin1Char(' '), -1);
        // Operation 1 (request), and the address asked for last.
        if (packet.mid(12, 4) == QLatin1String("0001") &&
            packet.endsWith(QLatin1String(addressHex)))
            ++count;
    }
    return count;
}

// The unprivileged half of unprivilegedGetMAC: runs as its own process.
int runUnprivilegedGetMAC(int argc, char** argv) {
    TestLan::requireInside();
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // The parent test looks for these printed lines as whole lines, so their wording must change
    // on both sides together.
    std::printf("UID %u\n", static_cast<unsigned>(::geteuid()));
    // 0x0806 is the EtherType of ARP. Only EPERM counts as refused; a failure for another reason
    // prints "allowed" and so fails the parent's check. This shows that the lookup below has to
    // work without a packet socket.
    const int packet = ::socket(AF_PACKET, SOCK_DGRAM, htons(0x0806));
    std::printf("PACKET %s\n", packet < 0 && errno == EPERM ? "refused" : "allowed");
    if (packet >= 0)
        ::close(packet);

    // The services are declared before the window, which is given references to them, so they are
    // destroyed after it.
    LinuxNameResolver names;
    CountingNeighbours neighbours;
    LinuxEchoPinger pinger;
    LinuxDatagramSocket udp;
    LinuxUpProbe upProbe;
    MainWindow form(NetworkServices{names, neighbours, pinger, udp, upProbe});
    const WindowParts ui(form);
    QCoreApplication::sendPostedEvents(&form); // the vendor table loads before the action
    ui.useArpAction->setChecked(true);
    ui.useNetBiosAction->setChecked(false);
    ui.nameEdit->setText(QString::fromLocal8Bit(argv[2]));
    ui.getMacAction->trigger();
    // The wake-up action is enabled again when the running action is over. A timeout is only
    // printed as "ENDED 0"; the parent decides what it means.
    const bool ended = QTest::qWaitFor([&ui] { return ui.wakeUpAction->isEnabled(); }, 15000);
    std::printf("ENDED %d\n", ended ? 1 : 0);
    std::printf("ARPCALLS %d\n", neighbours.resolutions);
    std::printf("MAC %s\n", qPrintable(ui.macEdit->text()));
    std::printf("STATUS %s\n", qPrintable(ui.statusLabel->text()));
    return 0;
}

} // namespace

// Slots ending in _data supply the rows for the slot of the same name, and init() and cleanup()
// run around each row, so no row sees the resolver calls or learnt ARP state of another.
class TestLanARP : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void sendARPAnswer_data();
    void sendARPAnswer();
    void notSupportedFallsBackToTheKernelTable();
    void notSupportedWithoutTableDisablesARP();
    void bothUnboundOnlyShowProgress();
    void tableSearch_data();
    void tableSearch();

    void realServices_data();
    void realServices();
    void mechanisms_data();
    void mechanisms();
    void unprivilegedGetMAC();

    void stopDuringARPStep_data();
    void stopDuringARPStep();

private:
    QString status() const { return ui.statusLabel->text(); }
    // Runs the event loop until the wake-up action is enabled, which marks the end of an action;
    // returns false if that takes longer than the limit.
    bool waitIdle(int milliseconds = 15000) {
        return QTest::qWaitFor([this] { return ui.wakeUpAction->isEnabled(); }, milliseconds);
    }
    // The window with the system's own services instead of the fake resolver.
    void useSystemServices();
    void prepareWindow();
    void startGetMAC(const QString& name);
    void getMAC(const QString& name);
    // Both services answer that they cannot work: nothing of ARP is left.
    void learnThatARPIsMissing();
    // payloads (hex) that reached the listener since the last look, up to a
    // marker sent now; seen counts the lines already looked at.
    QStringList newDatagrams(TestLan::HostProcess& listener, quint16 port, int& seen);
    // Keeps its place in discardSeen, so each call returns only what came since the previous one,
    // and a test that runs the action twice can check each run by itself.
    QStringList newOnDiscard() { return newDatagrams(*discard, 9, discardSeen); }

    std::unique_ptr<LinuxNameResolver> names;
    std::unique_ptr<LanNeighbours> neighbours;
    std::unique_ptr<LinuxEchoPinger> pinger;
    std::unique_ptr<LinuxDatagramSocket> udp;
    std::unique_ptr<LinuxUpProbe> upProbe;
    std::unique_ptr<MainWindow> form;
    WindowParts ui;
    std::unique_ptr<TestLan::HostProcess> discard;
    // Index of the first listener line not yet looked at; it goes back to 0 with each new
    // listener.
    int discardSeen = 0;
    // Not reset between tests, so each marker text is used once in a run of the program.
    int markers = 0;
};

void TestLanARP::initTestCase() {
    TestLan::requireInside();
    QStandardPaths::setTestModeEnabled(true);
    // Lets the answer travel in a QVariant, as in the test rows and in the signal spy's records.
    qRegisterMetaType<NeighbourAnswer>();
}

// The services must exist before the window that refers to them. The listener is waited for until
// it reports READY, since a datagram sent before its socket is bound would be lost.
void TestLanARP::init() {
    flushNeighbours();
    names = std::make_unique<LinuxNameResolver>();
    neighbours = std::make_unique<LanNeighbours>();
    pinger = std::make_unique<LinuxEchoPinger>();
    udp = std::make_unique<LinuxDatagramSocket>();
    upProbe = std::make_unique<LinuxUpProbe>();
    form =
        std::make_unique<MainWindow>(NetworkServices{*names, *neighbours, *pinger, *udp, *upProbe});
    prepareWindow();
    discard = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::script("udp_listen.py"), QStringLiteral("9")});
    discardSeen = 0;
    QVERIFY(discard->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
}

void TestLanARP::cleanup() {
    // The window goes before the services it refers to, and ui is cleared because its pointers
    // lead into the window just destroyed.
    discard.reset();
    form.reset();
    ui = WindowParts();
    udp.reset();
    pinger.reset();
    neighbours.reset();
    names.reset();
}

void TestLanARP::useSystemServices() {
    // The window over the fake is destroyed by this assignment, which leaves ui pointing at dead
    // widgets until prepareWindow() fills it again.
    form = std::make_unique<LinuxMainWindow>();
    prepareWindow();
}

void TestLanARP::prepareWindow() {
    ui = WindowParts(*form);
    QCoreApplication::sendPostedEvents(form.get()); // the vendor table loads before the action
    ui.useArpAction->setChecked(true);
    // With NetBIOS off, ARP is the step that decides the result; stopDuringARPStep turns it on
    // again for its own purpose.
    ui.useNetBiosAction->setChecked(false);
    form->updateActions();
}

// Returns while the action may still be running, so that a test can look at the progress text and
// then give the fake's answer. For an address in dotted form the tests count on the resolver
// having been asked by the time this returns.
void TestLanARP::startGetMAC(const QString& name) {
    ui.nameEdit->setText(name);
    ui.getMacAction->trigger();
}

// For runs that finish without the test giving an answer. A timeout marks the test as failed but
// leaves only this helper, so the caller's next lines still run.
void TestLanARP::getMAC(const QString& name) {
    startGetMAC(name);
    QVERIFY(waitIdle());
}

void TestLanARP::learnThatARPIsMissing() {
    // Set before the answer is given, because the Unsupported answer below makes the window read
    // the table. The check for exactly one request means this helper has to be the first run in a
    // test.
    neighbours->cached = outcome(Outcome::Unsupported);
    startGetMAC(TestLan::TargetAddress);
    QCOMPARE(neighbours->asked.size(), 1);
    neighbours->answer(outcome(Outcome::Unsupported));
    QVERIFY(waitIdle());
}

QStringList TestLanARP::newDatagrams(TestLan::HostProcess& listener, quint16 port, int& seen) {
    // The marker goes to the same port after anything the window has sent, so once it shows up,
    // earlier datagrams are taken to have arrived. This lets a test check that nothing was sent
    // without waiting a fixed time.
    const QByteArray marker = "marker" + QByteArray::number(++markers);
    QUdpSocket sender;
    sender.writeDatagram(marker, QHostAddress(TestLan::TargetAddress), port);
    const QString markerHex = QString::fromLatin1(marker.toHex());
    QStringList lines;
    const bool arrived = QTest::qWaitFor(
        [&] {
            lines = listener.lines(QStringLiteral("FROM"));
            // The search starts at the first unread line, and the payload is the line's last
            // field.
            for (qsizetype index = seen; index < lines.size(); ++index)
                if (lines[index].section(QLatin1Char(' '), -1) == markerHex)
                    return true;
            return false;
        },
        5000);
    // No hex payload looks like this, so a comparison with a list of payloads fails, an expected
    // empty list included. seen is left as it was.
    if (!arrived)
        return {QStringLiteral("no marker")};
    QStringList payloads;
    while (seen < lines.size()) {
        const QString hex = lines[seen++].section(QLatin1Char(' '), -1);
        if (hex == markerHex)
            break;
        payloads << hex;
    }
    return payloads;
}

void TestLanARP::sendARPAnswer_data() {
    QTest::addColumn<NeighbourAnswer>("answer");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::newRow("address") << found(TestLan::TargetMacOctets) << QStringLiteral("OK")
                             << TestLan::TargetMac;
    QTest::newRow("no answer") << outcome(Outcome::NoAnswer) << NotAvailable << QString();
    QTest::newRow("access denied")
        << outcome(Outcome::Failed, EACCES) << errnoText(EACCES) << QString();
    QTest::newRow("errno without a name")
        << outcome(Outcome::Failed, 4095) << errnoText(4095) << QString();
    // The answer is Found, but a MAC address has six octets, so the length is reported and the MAC
    // field stays empty.
    QTest::newRow("eight octets") << found(QByteArray::fromHex("0102030405060708")) << WrongLength
                                  << QString();
    // Found without octets counts as a wrong length too, not as a missing answer.
    QTest::newRow("no octets") << found(QByteArray()) << WrongLength << QString();
}

void TestLanARP::sendARPAnswer() {
    QFETCH(NeighbourAnswer, answer);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    // A usable table entry is laid out as bait: if the window turned to the table after one of
    // these answers, it would show OK and cachedAsked would not be empty.
    neighbours->cached = found(TestLan::TargetMacOctets);
    startGetMAC(TestLan::TargetAddress);
    QCOMPARE(status(), QStringLiteral("Sending ARP Request..."));
    QCOMPARE(neighbours->asked, QList<std::uint32_t>{Target});
    neighbours->answer(answer);
    QVERIFY(waitIdle());
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(ui.macEdit->text(), mac);
    QVERIFY(neighbours->cachedAsked.isEmpty());
    QVERIFY(ui.useArpAction->isEnabled());
    // The datagram belongs to the table step, so a run settled by the request service sends none.
    QCOMPARE(newOnDiscard(), QStringList());

    // The request service stays in use.
    startGetMAC(TestLan::TargetAddress);
    // A second request shows that even a failed answer did not switch later runs to the table.
    QCOMPARE(neighbours->asked.size(), 2);
    neighbours->answer(outcome(Outcome::NoAnswer));
    QVERIFY(waitIdle());
    QCOMPARE(status(), NotAvailable);
}

void TestLanARP::notSupportedFallsBackToTheKernelTable() {
    neighbours->kernelTable = true;
    startGetMAC(TestLan::TargetAddress);
    neighbours->answer(outcome(Outcome::Unsupported));
    QVERIFY(waitIdle());
    // Only logged, because whether the kernel has finished resolving at this moment depends on
    // timing.
    qInfo("the kernel's table right after the datagram: %s",
          qPrintable(describe(neighbours->atOnce)));
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(ui.macEdit->text(), TestLan::TargetMac);
    QCOMPARE(neighbours->cachedAsked, QList<std::uint32_t>{Target});
    QVERIFY(ui.useArpAction->isEnabled());
    // The run that has just received Unsupported sends another payload than the runs after it, so
    // the payload tells which way the window took.
    QCOMPARE(newOnDiscard(), QStringList{QStringLiteral("32000000")});

    // Later runs go straight to the table, with a zero code in the datagram.
    getMAC(TestLan::TargetAddress);
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(ui.macEdit->text(), TestLan::TargetMac);
    // Still one request but two table reads: the window remembers that the request service is
    // missing and does not ask it again.
    QCOMPARE(neighbours->asked.size(), 1);
    QCOMPARE(neighbours->cachedAsked.size(), 2);
    QCOMPARE(newOnDiscard(), QStringList{QStringLiteral("00000000")});
}

void TestLanARP::notSupportedWithoutTableDisablesARP() {
    learnThatARPIsMissing();
    QCOMPARE(status(), errnoText(EOPNOTSUPP));
    QCOMPARE(neighbours->cachedAsked.size(), 1);
    QVERIFY(!ui.useArpAction->isEnabled());
    // The action is greyed out but keeps its check mark, and that mark keeps Get MAC enabled.
    QVERIFY(ui.useArpAction->isChecked());
    QVERIFY(ui.getMacAction->isEnabled()); // the check mark still counts
    // The datagram goes out even though the table then turns out to be unusable.
    QCOMPARE(newOnDiscard(), QStringList{QStringLiteral("32000000")});
}

void TestLanARP::bothUnboundOnlyShowProgress() {
    learnThatARPIsMissing();
    // Also reads away the datagram of the learning run, so that the last check of this test sees
    // only the second run.
    QCOMPARE(newOnDiscard().size(), 1);
    // Refreshing the actions must not bring ARP back once both services are known to be missing.
    form->updateActions();
    QVERIFY(!ui.useArpAction->isEnabled());
    getMAC(TestLan::TargetAddress);
    // The action ends without a result, so the progress text stays. The counts below are those of
    // the learning run: neither service was called again, and nothing was sent.
    QCOMPARE(status(), QStringLiteral("Sending ARP Request..."));
    QCOMPARE(ui.macEdit->text(), QString());
    QCOMPARE(neighbours->asked.size(), 1);
    QCOMPARE(neighbours->cachedAsked.size(), 1);
    QCOMPARE(newOnDiscard(), QStringList());
}

// The table's answer once the request service is known to be missing; which
// entry of the kernel's table makes the answer is LinuxNeighbourResolver's
// rule, tested against the kernel in tst_lan_NeighbourResolver.
void TestLanARP::tableSearch_data() {
    QTest::addColumn<NeighbourAnswer>("entry");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::newRow("usable entry") << found(TestLan::TargetMacOctets) << QStringLiteral("OK")
                                  << TestLan::TargetMac;
    QTest::newRow("entry of eight octets")
        << found(QByteArray::fromHex("0102030405060708")) << WrongLength << QString();
    QTest::newRow("entry of no octets") << found(QByteArray()) << WrongLength << QString();
    QTest::newRow("no usable entry") << outcome(Outcome::NoAnswer) << NotAvailable << QString();
    QTest::newRow("table read fails")
        << outcome(Outcome::Failed, ENOBUFS) << errnoText(ENOBUFS) << QString();
    QTest::newRow("table answer malformed")
        << outcome(Outcome::Failed, EBADMSG) << errnoText(EBADMSG) << QString();
    // The only row after which ARP is withdrawn; a table that fails with an error number stays in
    // use.
    QTest::newRow("table not supported")
        << outcome(Outcome::Unsupported) << errnoText(EOPNOTSUPP) << QString();
}

void TestLanARP::tableSearch() {
    QFETCH(NeighbourAnswer, entry);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    // The first run learns that the request service is missing.
    neighbours->cached = found(TestLan::TargetMacOctets);
    startGetMAC(TestLan::TargetAddress);
    neighbours->answer(outcome(Outcome::Unsupported));
    QVERIFY(waitIdle());
    // Checks the learning run and empties the listener's backlog, so the later check sees the
    // second run alone.
    QCOMPARE(newOnDiscard(), QStringList{QStringLiteral("32000000")});

    // Changed only now, so the first run found a usable entry and the row's entry meets a window
    // that already goes straight to the table.
    neighbours->cached = entry;
    getMAC(TestLan::TargetAddress);
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(ui.macEdit->text(), mac);
    QCOMPARE(neighbours->asked.size(), 1);
    QCOMPARE(neighbours->cachedAsked, (QList<std::uint32_t>{Target, Target}));
    QCOMPARE(newOnDiscard(), QStringList{QStringLiteral("00000000")});
    // Only a table that cannot work withdraws ARP.
    const bool kept = entry.outcome != Outcome::Unsupported;
    QCOMPARE(ui.useArpAction->isEnabled(), kept);
    QCOMPARE(form->controller().arpAvailable(), kept);
}

void TestLanARP::realServices_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::newRow("target by name") << "target"
                                    << "OK" << TestLan::TargetMac;
    QTest::newRow("no host at the address") << "198.18.0.99" << NotAvailable << QString();
    // The router must not stand in for a host beyond it: the expected result is no address, not
    // the router's.
    QTest::newRow("behind the router") << "offlink" << NotAvailable << QString();
    // An empty name stands for this computer.
    QTest::newRow("this computer") << ""
                                   << "OK" << TestLan::ClientMac;
    QTest::newRow("loopback") << "127.0.0.1" << NotAvailable << QString();
}

void TestLanARP::realServices() {
    QFETCH(QString, name);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    useSystemServices();
    QElapsedTimer clock;
    clock.start();
    getMAC(name);
    // The time is logged for information; the only limit on it is the one in waitIdle().
    qInfo("Get MAC of %s took %lld ms", qPrintable(name), clock.elapsed());
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(ui.macEdit->text(), mac);
    QVERIFY(ui.macEdit->text() != TestLan::RouterMac);
    // The system's resolver must not have reported itself as unsupported, even in the rows that
    // end without an address.
    QVERIFY(form->controller().arpAvailable());
    QVERIFY(ui.useArpAction->isEnabled());
}

void TestLanARP::mechanisms_data() {
    QTest::addColumn<ArpMechanism>("mechanism");
    QTest::addColumn<QString>("address");
    QTest::addColumn<Outcome>("expected");
    QTest::addColumn<QByteArray>("link");
    // Both mechanisms get the same rows with the same expected answers, so a difference between
    // them shows up as a failure of the row named after one of them.
    for (const auto& [label, mechanism] : {std::pair{"packet socket", ArpMechanism::PacketSocket},
                                           std::pair{"kernel", ArpMechanism::Kernel}}) {
        QTest::addRow("%s: target", label)
            << mechanism << "198.18.0.2" << Outcome::Found << TestLan::TargetMacOctets;
        QTest::addRow("%s: other", label)
            << mechanism << "198.18.0.3" << Outcome::Found << TestLan::OtherMacOctets;
        QTest::addRow("%s: ghost", label)
            << mechanism << "198.18.0.99" << Outcome::NoAnswer << QByteArray();
        QTest::addRow("%s: off-link", label)
            << mechanism << "198.18.1.2" << Outcome::NoAnswer << QByteArray();
        // This address is the router's own but lies on its far side, so it counts as off-link and
        // gets no answer.
        QTest::addRow("%s: the router's other side", label)
            << mechanism << "198.18.1.254" << Outcome::NoAnswer << QByteArray();
        QTest::addRow("%s: subnet broadcast", label)
            << mechanism << "198.18.0.255" << Outcome::NoAnswer << QByteArray();
        // The computer's own address is answered with the client's MAC, while loopback below has
        // none to give.
        QTest::addRow("%s: own address", label)
            << mechanism << "198.18.0.1" << Outcome::Found << TestLan::ClientMacOctets;
        QTest::addRow("%s: loopback", label)
            << mechanism << "127.0.0.1" << Outcome::NoAnswer << QByteArray();
    }
}

void TestLanARP::mechanisms() {
    if (::geteuid() != 0)
        QSKIP("the packet socket needs root");
    QFETCH(ArpMechanism, mechanism);
    QFETCH(QString, address);
    QFETCH(Outcome, expected);
    QFETCH(QByteArray, link);
    LinuxNeighbourResolver resolver(mechanism);
    QSignalSpy spy(&resolver, &NeighbourResolver::answered);
    QElapsedTimer clock;
    clock.start();
    resolver.resolve(ipFromText(address.toStdString()));
    // wait() notices only a signal that arrives while it runs, so the resolver has to answer from
    // the event loop; an answer given inside resolve() would end in a timeout here.
    QVERIFY(spy.wait(10000));
    qInfo("resolution took %lld ms", clock.elapsed());
    // Compared as text, so a mismatch prints outcome, octets and error number together. The row's
    // octets are used only when Found is expected.
    QCOMPARE(describe(spy.at(0).at(0).value<NeighbourAnswer>()),
             describe(expected == Outcome::Found ? found(link) : outcome(expected)));
}

void TestLanARP::unprivilegedGetMAC() {
    if (::geteuid() != 0)
        QSKIP("dropping to an unprivileged user needs root");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // QTemporaryDir gives access to its owner alone, but the child runs as another user and needs
    // this directory as its home.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The inherited value would name a runtime directory belonging to the calling user, not to the
    // child's.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    // The arguments must match what main() and the child expect: the option first, then the name
    // to look up. The result is empty if the child could not be run, which the next check catches.
    const std::optional<QStringList> child = TestLan::runSelfAsNobody(
        {QLatin1String(ChildOption), QStringLiteral("target")}, environment);
    QVERIFY(child);
    const QStringList& lines = *child;
    QVERIFY2(lines.contains(QStringLiteral("UID 65534")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("PACKET refused")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("ENDED 1")), qPrintable(lines.join(u'|')));
    // One call shows that the address came by way of the resolver, asked a single time.
    QVERIFY2(lines.contains(QStringLiteral("ARPCALLS 1")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("MAC ") + TestLan::TargetMac),
             qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("STATUS OK")), qPrintable(lines.join(u'|')));
}

void TestLanARP::stopDuringARPStep_data() {
    QTest::addColumn<bool>("systemResolver");
    // Esc while the system's resolver waits for the ghost's reply.
    QTest::newRow("while the request waits") << true;
    // The request service's answer that would lead to the table comes after Esc.
    QTest::newRow("before the table is checked") << false;
}

void TestLanARP::stopDuringARPStep() {
    QFETCH(bool, systemResolver);
    if (systemResolver && ::geteuid() != 0)
        QSKIP("the packet socket and the capture need root");
    if (systemResolver)
        useSystemServices();
    // With NetBIOS turned on below, a run that carried on after Stop could send a query to port
    // 137; this listener would show it.
    TestLan::HostProcess nameService("target", QStringLiteral("python3"),
                                     {TestLan::script("udp_listen.py"), QStringLiteral("137")});
    QVERIFY(nameService.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    TestLan::HostProcess capture("target", QStringLiteral("python3"),
                                 {TestLan::script("arp_capture.py")});
    QVERIFY(capture.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    int nameServiceSeen = 0;
    ui.useNetBiosAction->setChecked(true);
    form->show();
    // The Esc key is sent as a real key press, so the window has to be shown and the name field
    // focused before the action starts.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    form->activateWindow();
    ui.nameEdit->setFocus();

    QElapsedTimer sinceTick;
    qint64 largestGap = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // restart() returns the time since the last tick and starts anew. If the window blocked the
    // event loop while waiting for ARP, ticks would be late and the largest gap would grow.
    connect(&ticker, &QTimer::timeout,
            [&] { largestGap = std::max(largestGap, sinceTick.restart()); });
    sinceTick.start();
    ticker.start();
    startGetMAC(systemResolver ? TestLan::GhostAddress : TestLan::TargetAddress);
    QVERIFY(ui.stopAction->isEnabled());
    // The ghost's address in hex as it ends an ARP request: c6 = 198, 12 = 18, 00 = 0, 63 = 99, so
    // 198.18.0.99.
    constexpr const char* Ghost = "c6120063";
    if (systemResolver) {
        // Two requests out, the third due in a second.
        QVERIFY(QTest::qWaitFor([&] { return requestsFor(capture, Ghost) >= 2; }, 5000));
        ticker.stop();
        // Counts the time since the last tick as well, which a stall still going on would
        // otherwise hide.
        largestGap = std::max(largestGap, sinceTick.elapsed());
        qInfo("largest gap between 10 ms ticks during the ghost wait: %lld ms", largestGap);
        // Requests are about a second apart, so a wait that blocked the event loop from one to the
        // next would exceed this limit.
        QVERIFY2(largestGap < 500, qPrintable(QString::number(largestGap)));
    } else {
        // The fake has been asked but not answered, so the ARP step is still open when Esc comes.
        QCOMPARE(neighbours->asked, QList<std::uint32_t>{Target});
    }

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(ui.nameEdit, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([this] { return status() == Canceled; }, 1000));
    qInfo("Esc to \"Action Canceled\": %lld ms", clock.elapsed());
    // Taken after the cancel has shown, so a request sent just before it is not counted against
    // Stop.
    const int requestsAtStop = requestsFor(capture, Ghost);
    if (systemResolver)
        QTest::qWait(2500); // past the third request and the resolution's end
    else
        neighbours->answer(outcome(Outcome::Unsupported));

    QCOMPARE(status(), Canceled);
    // The controller's own status is checked too, so a late answer can change neither it nor the
    // label.
    QCOMPARE(form->controller().status(), Canceled);
    QCOMPARE(ui.macEdit->text(), QString());
    QVERIFY(!ui.stopAction->isEnabled());
    QVERIFY(ui.wakeUpAction->isEnabled());
    QCOMPARE(requestsFor(capture, Ghost), requestsAtStop);
    if (!systemResolver) {
        // Stop cancelled the resolver once, and the late Unsupported answer was ignored: the table
        // was not read.
        QCOMPARE(neighbours->cancels, 1);
        QVERIFY(neighbours->cachedAsked.isEmpty());
    }
    // Neither the NetBIOS step nor the table step's datagram followed the cancelled ARP step.
    QCOMPARE(newDatagrams(nameService, 137, nameServiceSeen), QStringList());
    QCOMPARE(newOnDiscard(), QStringList());
}

int main(int argc, char** argv) {
    // Handled before anything of the test run is set up: the child creates its own QApplication,
    // of which a process can have only one, and the test framework does not know this option.
    if (argc >= 3 && std::strcmp(argv[1], ChildOption) == 0)
        return runUnprivilegedGetMAC(argc, argv);
    QApplication application(argc, argv);
    TestLanARP test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_ARP.moc"
