// Get MAC by ARP in the test LAN: the window's method driven through every
// answer of the two services (fakes only where the kernel cannot be made to
// give the answer), then the real services against the real kernel, as root
// and as an unprivileged user, and Stop during the step.
#include "TestLan.h"
#include "app/LinuxMainWindow.h"
#include "platform/Definitions.h"
#include "platform/QvDefSystem.h"
#include "platform/SystemIpHelper.h"
#include "platform/TWSocket.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

// Triggers the window's Get MAC action and judges it by the status text, the MAC field and the
// datagrams that reach a listener on the target host. SendARP and GetIpNetTable are replaceable
// global functions: a test may put in fakes that count their calls, and init and cleanup bind the
// real ones again. A run spans several passes of the event loop, so the tests trigger it and then
// wait until Wake Up is enabled. The executable also serves as its own child process, started as
// an unprivileged user. The metatypes declared here let vectors of rows and mechanisms travel
// through QFETCH.
Q_DECLARE_METATYPE(std::vector<MIB_IPNETROW>)
Q_DECLARE_METATYPE(TArpMechanism)

namespace {

const QString TargetMAC = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString RouterMAC = QStringLiteral("02-00-5E-00-00-FE");
const QString NotAvailable = QStringLiteral("MAC Address not Available");
const QString WrongLength = QStringLiteral("Incorrect MAC Address Length");
// The octets C6 12 00 02 are 198, 18, 0 and 2. SwapIP brings the word into the order that the
// services and the table rows use.
const std::uint32_t TargetWord = SwapIP(0xC6120002u); // 198.18.0.2
const std::uint32_t OtherWord = SwapIP(0xC6120003u);  // 198.18.0.3
// The test passes this option to its own executable, and main looks for it before anything else.
const char* const ChildOption = "--unprivileged-get-mac";
const QByteArray Marker = "marker";

// Forgets every learnt neighbour of the client, so that each case starts cold.
void flushNeighbours() {
    // execute blocks until the command has ended, so the table is flushed before the caller goes
    // on.
    QProcess::execute(QStringLiteral("ip"),
                      {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("all")});
}

// The default octets are TargetMAC followed by two spare places. The length is set apart from
// them, so a row can claim eight octets or any other count.
MIB_IPNETROW row(std::uint32_t word, std::uint32_t type, std::uint32_t length,
                 std::array<std::uint8_t, 8> octets = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0}) {
    MIB_IPNETROW made;
    made.dwIndex = 2;
    made.dwAddr = word;
    made.dwType = type;
    made.dwPhysAddrLen = length;
    made.bPhysAddr = octets;
    return made;
}

// A table service holding these rows; a non-negative answer replaces the
// answer of the sizing call or of the second call.
TGetIpNetTable fakeTable(std::vector<MIB_IPNETROW> rows, int* calls, long long sizingAnswer = -1,
                         long long secondAnswer = -1, std::uint32_t sizingSize = 0) {
    // The rows are copied into the service, but the counter is reached through a pointer and must
    // live as long as the service can be called.
    return [rows, calls, sizingAnswer, secondAnswer,
            sizingSize](std::uint8_t* table, std::uint32_t& size, bool) -> std::uint32_t {
        ++*calls;
        const auto needed = static_cast<std::uint32_t>(IpNetTableSize(rows.size()));
        // A null table marks the sizing call. It normally reports the needed size together with
        // "buffer too small", which callers treat as the go-ahead for the second call.
        if (table == nullptr) {
            // A replaced sizing answer brings its own size, so a case can pair "too small" with
            // size 0.
            size = sizingAnswer >= 0 ? sizingSize : needed;
            return sizingAnswer >= 0 ? static_cast<std::uint32_t>(sizingAnswer)
                                     : ArpAnswerBufferTooSmall;
        }
        if (secondAnswer >= 0)
            return static_cast<std::uint32_t>(secondAnswer);
        if (size < needed) {
            size = needed;
            return ArpAnswerBufferTooSmall;
        }
        WriteIpNetTable(rows, table, size);
        return ArpAnswerOK;
    };
}

// Waits until the kernel's table holds a complete entry for the target.
bool waitForKernelEntry(std::uint32_t word, int milliseconds) {
    // qWaitFor runs the event loop between polls, so the window and its sockets keep working
    // during the wait.
    return QTest::qWaitFor(
        [word] {
            std::uint32_t size = 0;
            if (SystemGetIpNetTable(nullptr, size, false) != ArpAnswerBufferTooSmall)
                return false;
            std::vector<std::uint8_t> block(size);
            // The kernel's table may grow between the two calls. The second call then fails and
            // the next poll starts again with a fresh size.
            if (SystemGetIpNetTable(block.data(), size, false) != ArpAnswerOK)
                return false;
            std::uint32_t count = 0;
            ReadIpNetTableCount(block.data(), block.size(), count);
            MIB_IPNETROW found;
            // A row of type 2 is invalid and does not count, even if its address matches.
            for (std::uint32_t index = 0; index < count; ++index)
                if (ReadIpNetRow(block.data(), block.size(), index, found) &&
                    found.dwAddr == word && found.dwType != 2)
                    return true;
            return false;
        },
        milliseconds);
}

// The unprivileged half of unprivilegedGetMAC: runs as its own process.
int runUnprivilegedGetMAC(int argc, char** argv) {
    // The results go to standard output as one line each, and the parent process compares those
    // lines. The return value is 0 even if the run did not end; the ENDED line tells that.
    TestLan::RequireInside();
    QApplication application(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    std::printf("UID %u\n", static_cast<unsigned>(::geteuid()));
    // 0x0806 is the Ethernet type of ARP. Opening a packet socket takes a privilege this user
    // should lack, and EPERM is the proof that it does.
    const int packet = ::socket(AF_PACKET, SOCK_DGRAM, htons(0x0806));
    std::printf("PACKET %s\n", packet < 0 && errno == EPERM ? "refused" : "allowed");
    if (packet >= 0)
        ::close(packet);

    int arpCalls = 0;
    // The real service is copied first, because the counting wrapper takes its place and would
    // otherwise call itself.
    const TSendARP system = SendARP;
    SendARP = [&](std::uint32_t destination, std::uint32_t source, std::uint8_t* address,
                  std::uint32_t& length) {
        ++arpCalls;
        return system(destination, source, address, length);
    };
    LinuxMainWindow form;
    QCoreApplication::sendPostedEvents(&form); // the vendor table loads before the action
    form.actWuUseARP->setChecked(true);
    form.actWuUseNBTStat->setChecked(false);
    form.txtWuRemoteName->setText(QString::fromLocal8Bit(argv[2]));
    form.actWuGetMAC->trigger();
    // Wake Up being enabled again marks the end of the run. The 15 seconds stay below the parent's
    // limit of 30, so a stuck run can still report itself.
    const bool ended = QTest::qWaitFor([&form] { return form.actWuWakeUp->isEnabled(); }, 15000);
    std::printf("ENDED %d\n", ended ? 1 : 0);
    std::printf("ARPCALLS %d\n", arpCalls);
    std::printf("MAC %s\n", qPrintable(form.txtWuRemoteMAC->text()));
    std::printf("STATUS %s\n", qPrintable(form.stbStatusPanel->text()));
    return 0;
}

} // namespace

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
    QString status() const { return form->stbStatusPanel->text(); }
    // Wake Up is disabled while a run is under way, so its return is taken as the end. False means
    // that the time ran out.
    bool waitIdle(int milliseconds = 15000) {
        return QTest::qWaitFor([this] { return form->actWuWakeUp->isEnabled(); }, milliseconds);
    }
    void getMAC(const QString& name);
    // Payloads (hex) that reached the listener before a marker sent now.
    QStringList datagramsBeforeMarker(TestLan::HostProcess& listener, quint16 port);

    // Owned by the test object: init creates it and cleanup deletes it, so no window state passes
    // from one test to the next.
    MainWindow* form = nullptr;
    std::unique_ptr<TestLan::HostProcess> discard;
};

void TestLanARP::initTestCase() {
    TestLan::RequireInside();
    QStandardPaths::setTestModeEnabled(true);
}

// The real services are bound and the neighbours flushed before the window exists, so it starts
// from a known state. StatusText is global and would otherwise still hold the text of the previous
// test.
void TestLanARP::init() {
    BindIPHelper();
    flushNeighbours();
    StatusText.clear();
    form = new LinuxMainWindow;
    QCoreApplication::sendPostedEvents(form); // the vendor table loads before the action
    form->actWuUseARP->setChecked(true);
    form->actWuUseNBTStat->setChecked(false);
    // Sets the enabled state of the actions again after the check marks were changed.
    form->WuTestActions();
    discard = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::Script("udp_listen.py"), QStringLiteral("9")});
    // READY means that the listener has its socket, so a datagram sent from now on is not lost for
    // want of a receiver.
    QVERIFY(discard->WaitForLine(QStringLiteral("READY"), 5000));
}

// Fakes hold references to locals of a test function that has already returned. Binding the real
// services again discards the fakes before a later call could reach them.
void TestLanARP::cleanup() {
    discard.reset();
    delete form;
    form = nullptr;
    BindIPHelper();
}

void TestLanARP::getMAC(const QString& name) {
    form->txtWuRemoteName->setText(name);
    form->actWuGetMAC->trigger();
    // A failed QVERIFY leaves just this helper. The test is marked as failed, but the caller still
    // runs on to its own checks.
    QVERIFY(waitIdle());
}

// The marker is sent last, so what the listener printed ahead of it is what the run had sent. This
// shows that nothing was sent without waiting for a fixed time.
QStringList TestLanARP::datagramsBeforeMarker(TestLan::HostProcess& listener, quint16 port) {
    QUdpSocket marker;
    marker.writeDatagram(Marker, QHostAddress(QStringLiteral("198.18.0.2")), port);
    const QString markerHex = QString::fromLatin1(Marker.toHex());
    const bool arrived = QTest::qWaitFor(
        [&] {
            // The payload in hex is the last field of a line, hence the comparison with a space
            // and the marker at the end of the line.
            for (const QString& line : listener.Lines(QStringLiteral("FROM")))
                if (line.endsWith(QLatin1Char(' ') + markerHex))
                    return true;
            return false;
        },
        5000);
    // The placeholder text makes a comparison with an empty list fail; an empty answer would pass
    // for "nothing was sent".
    if (!arrived)
        return {QStringLiteral("no marker")};
    QStringList payloads;
    // The search starts at the listener's first line and stops at the first marker. A second call
    // on the same listener would therefore return the earlier list again.
    for (const QString& line : listener.Lines(QStringLiteral("FROM"))) {
        const QString hex = line.section(QLatin1Char(' '), -1);
        if (hex == markerHex)
            return payloads;
        payloads << hex;
    }
    return payloads << QStringLiteral("no marker");
}

void TestLanARP::sendARPAnswer_data() {
    QTest::addColumn<quint32>("answer");
    QTest::addColumn<quint32>("length");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::newRow("address") << 0u << 6u << QStringLiteral("OK") << TargetMAC;
    // Code 31 is shown as the window's own text, while the other failure codes here appear with
    // their system text.
    QTest::newRow("no answer") << 31u << 6u << NotAvailable << QString();
    QTest::newRow("access denied") << 5u << 6u << WinErrorText(5) << QString();
    QTest::newRow("code without text")
        << 0xFFFFFFFFu << 6u << WinErrorText(0xFFFFFFFFu) << QString();
    // The answer is 0, so the reported length alone decides: anything but six octets is rejected,
    // and the MAC field stays empty.
    QTest::newRow("eight octets") << 0u << 8u << WrongLength << QString();
    QTest::newRow("no octets") << 0u << 0u << WrongLength << QString();
}

void TestLanARP::sendARPAnswer() {
    QFETCH(quint32, answer);
    QFETCH(quint32, length);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    int arpCalls = 0;
    int tableCalls = 0;
    std::uint32_t asked = 0;
    std::uint32_t lengthIn = 0;
    SendARP = [&](std::uint32_t destination, std::uint32_t, std::uint8_t* address,
                  std::uint32_t& addressLength) {
        ++arpCalls;
        asked = destination;
        lengthIn = addressLength;
        const std::uint8_t octets[6] = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
        // The copy is limited by the length the caller passed in. The length reported back comes
        // from the test row and may be 8 although six octets were written.
        std::memcpy(address, octets, std::min<std::uint32_t>(addressLength, 6));
        addressLength = length;
        return answer;
    };
    // The table holds a valid row for the target, so a wrong fallback to it would turn a failure
    // into OK and raise tableCalls.
    GetIpNetTable = fakeTable({row(TargetWord, 3, 6)}, &tableCalls);

    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(form->txtWuRemoteMAC->text(), mac);
    QCOMPARE(arpCalls, 1);
    QCOMPARE(asked, TargetWord);
    QCOMPARE(lengthIn, 6u);
    QCOMPARE(tableCalls, 0);
    // The service stays bound after these answers; "not supported" is the one that withdraws it in
    // the tests below.
    QVERIFY(static_cast<bool>(SendARP));
    QVERIFY(form->actWuUseARP->isEnabled());
    // No datagram goes out when SendARP has given its answer, since priming belongs to the table
    // path.
    QCOMPARE(datagramsBeforeMarker(*discard, 9), QStringList());
}

void TestLanARP::notSupportedFallsBackToTheKernelTable() {
    int arpCalls = 0;
    bool waited = false;
    // The fake claims that the call is not supported, which sends the run to the real kernel
    // table. That table needs time to learn the target after the priming datagram.
    SendARP = [&](std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t&) -> std::uint32_t {
        ++arpCalls;
        // The priming datagram goes out before the next pass of the event
        // loop; let the kernel finish the resolution it starts.
        QMetaObject::invokeMethod(
            form, [&] { waited = waitForKernelEntry(TargetWord, 5000); }, Qt::QueuedConnection);
        return ArpAnswerNotSupported;
    };
    getMAC(QStringLiteral("198.18.0.2"));
    // Confirms that the queued wait really ran and found the entry, so the OK below rests on the
    // kernel's table.
    QVERIFY(waited);
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(form->txtWuRemoteMAC->text(), TargetMAC);
    // "Not supported" unbinds SendARP for good, yet the ARP option stays enabled because the table
    // service is still there.
    QVERIFY(!SendARP);
    QVERIFY(form->actWuUseARP->isEnabled());
    // The datagram carries the result code of SendARP as four octets, lowest first: 50 is 0x32 and
    // becomes 32000000.
    QCOMPARE(datagramsBeforeMarker(*discard, 9), QStringList{QStringLiteral("32000000")});

    // Later runs go straight to the table, with a zero result code.
    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), QStringLiteral("OK"));
    QCOMPARE(form->txtWuRemoteMAC->text(), TargetMAC);
    QCOMPARE(arpCalls, 1);
    // Three lines are due: the first priming datagram, the marker from the check above and the
    // priming datagram of the second run. The marker helper cannot be used again here, as it would
    // stop at the first marker.
    QVERIFY(QTest::qWaitFor([this] { return discard->Lines(QStringLiteral("FROM")).size() >= 3; },
                            5000));
    const QStringList payloads = discard->Lines(QStringLiteral("FROM"));
    QCOMPARE(payloads.size(), 3);
    QCOMPARE(payloads.last().section(QLatin1Char(' '), -1), QStringLiteral("00000000"));
    // The field before the payload is its length: the four octets of the code.
    QCOMPARE(payloads.last().section(QLatin1Char(' '), -2, -2), QStringLiteral("4"));
}

void TestLanARP::notSupportedWithoutTableDisablesARP() {
    int arpCalls = 0;
    SendARP = [&](std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t&) -> std::uint32_t {
        ++arpCalls;
        return ArpAnswerNotSupported;
    };
    // With no table to fall back on, the withdrawn SendARP leaves nothing to ask. The progress
    // text stays as the last status and no datagram is sent.
    GetIpNetTable = nullptr;
    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), QStringLiteral("Sending ARP Request..."));
    QCOMPARE(arpCalls, 1);
    QVERIFY(!SendARP);
    QVERIFY(!form->actWuUseARP->isEnabled());
    // Disabling the option does not clear its check mark, and that mark is what keeps Get MAC
    // available.
    QVERIFY(form->actWuUseARP->isChecked());
    QVERIFY(form->actWuGetMAC->isEnabled()); // the check mark still counts
    QCOMPARE(datagramsBeforeMarker(*discard, 9), QStringList());
}

void TestLanARP::bothUnboundOnlyShowProgress() {
    SendARP = nullptr;
    GetIpNetTable = nullptr;
    // The services were removed behind the window's back, so the actions must be worked out again
    // by hand before their state is checked.
    form->WuTestActions();
    QVERIFY(!form->actWuUseARP->isEnabled());
    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), QStringLiteral("Sending ARP Request..."));
    QCOMPARE(form->txtWuRemoteMAC->text(), QString());
    QCOMPARE(datagramsBeforeMarker(*discard, 9), QStringList());
}

// In the answer columns -1 leaves the fake to its normal behaviour, and any other value replaces
// that answer. The last column is the number of table calls expected, 1 when the sizing call
// already ends the search.
void TestLanARP::tableSearch_data() {
    QTest::addColumn<std::vector<MIB_IPNETROW>>("rows");
    QTest::addColumn<qlonglong>("sizingAnswer");
    QTest::addColumn<quint32>("sizingSize");
    QTest::addColumn<qlonglong>("secondAnswer");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::addColumn<int>("calls");

    const std::array<std::uint8_t, 8> router{0x02, 0x00, 0x5E, 0x00, 0x00, 0xFE, 0, 0};
    const std::array<std::uint8_t, 8> eight{1, 2, 3, 4, 5, 6, 7, 8};
    using Rows = std::vector<MIB_IPNETROW>;
    // The invalid row comes first and carries the router's address, so taking it by mistake would
    // show in the MAC field.
    QTest::newRow("invalid then dynamic")
        << Rows{row(TargetWord, 2, 6, router), row(TargetWord, 3, 6)} << -1LL << 0u << -1LL
        << QStringLiteral("OK") << TargetMAC << 2;
    // Types 3 and 4 are both accepted, and the first match in table order wins; the later row has
    // a different MAC to tell them apart.
    QTest::newRow("two valid rows: the first")
        << Rows{row(OtherWord, 3, 6, router), row(TargetWord, 4, 6), row(TargetWord, 3, 6, router)}
        << -1LL << 0u << -1LL << QStringLiteral("OK") << TargetMAC << 2;
    // The search stops at the first valid row even if its length is wrong. The good row after it
    // is not tried.
    QTest::newRow("first valid row of eight octets")
        << Rows{row(TargetWord, 2, 6, router), row(TargetWord, 3, 8, eight), row(TargetWord, 3, 6)}
        << -1LL << 0u << -1LL << WrongLength << QString() << 2;
    QTest::newRow("only other addresses") << Rows{row(OtherWord, 3, 6), row(TargetWord, 2, 6)}
                                          << -1LL << 0u << -1LL << NotAvailable << QString() << 2;
    // An empty table still has a size to report, so the second call is made and simply finds no
    // row.
    QTest::newRow("empty table") << Rows{} << -1LL << 0u << -1LL << NotAvailable << QString() << 2;
    QTest::newRow("sizing answers no data")
        << Rows{} << 232LL << 0u << -1LL << WinErrorText(232) << QString() << 1;
    // "Too small" with size 0 gives nothing to allocate, so the code is shown as an error and no
    // second call follows.
    QTest::newRow("sizing answers 122 with no size") << Rows{row(TargetWord, 3, 6)} << 122LL << 0u
                                                     << -1LL << WinErrorText(122) << QString() << 1;
    // An answer of 0 to the sizing call is no error, but no rows were delivered either, so the
    // result is "not available" after a single call.
    QTest::newRow("sizing answers 0")
        << Rows{row(TargetWord, 3, 6)} << 0LL << 28u << -1LL << NotAvailable << QString() << 1;
    QTest::newRow("second call fails")
        << Rows{row(TargetWord, 3, 6)} << -1LL << 0u << 5LL << WinErrorText(5) << QString() << 2;
    QTest::newRow("table not supported")
        << Rows{row(TargetWord, 3, 6)} << 50LL << 0u << -1LL << WinErrorText(50) << QString() << 1;
}

void TestLanARP::tableSearch() {
    QFETCH(std::vector<MIB_IPNETROW>, rows);
    QFETCH(qlonglong, sizingAnswer);
    QFETCH(quint32, sizingSize);
    QFETCH(qlonglong, secondAnswer);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    QFETCH(int, calls);
    int tableCalls = 0;
    SendARP = nullptr;
    // The arguments are not in the order of the columns: the second answer comes before the sizing
    // size.
    GetIpNetTable = fakeTable(rows, &tableCalls, sizingAnswer, secondAnswer, sizingSize);
    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(form->txtWuRemoteMAC->text(), mac);
    QCOMPARE(tableCalls, calls);
    // The priming datagram leaves before the table is asked, so it arrives even in the cases where
    // the table then fails. SendARP was not called, so the code in it is 0.
    QCOMPARE(datagramsBeforeMarker(*discard, 9), QStringList{QStringLiteral("00000000")});
    // Only the sizing call's answer 50 withdraws the table service.
    QCOMPARE(static_cast<bool>(GetIpNetTable), sizingAnswer != 50);
    // The ARP option follows the services: with SendARP unbound, losing the table as well disables
    // it.
    QCOMPARE(form->actWuUseARP->isEnabled(), sizingAnswer != 50);
}

void TestLanARP::realServices_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<QString>("mac");
    QTest::newRow("target by name") << "target"
                                    << "OK" << TargetMAC;
    QTest::newRow("no host at the address") << "198.18.0.99" << NotAvailable << QString();
    // A host in another subnet is reached through the router, and the router's own MAC must not be
    // passed off as the host's.
    QTest::newRow("behind the router") << "offlink" << NotAvailable << QString();
    // An empty name stands for this computer.
    QTest::newRow("this computer") << ""
                                   << "OK" << QStringLiteral("02-00-5E-00-00-01");
    // The loopback interface has no link address to report.
    QTest::newRow("loopback") << "127.0.0.1" << NotAvailable << QString();
}

void TestLanARP::realServices() {
    QFETCH(QString, name);
    QFETCH(QString, expectedStatus);
    QFETCH(QString, mac);
    QElapsedTimer clock;
    clock.start();
    getMAC(name);
    // The time is logged for information and not checked, as waiting for a silent address depends
    // on the system.
    qInfo("Get MAC of %s took %lld ms", qPrintable(name), clock.elapsed());
    QCOMPARE(status(), expectedStatus);
    QCOMPARE(form->txtWuRemoteMAC->text(), mac);
    // Already implied by the comparison above; it spells out the particular mix-up that the
    // off-link case is there to catch.
    QVERIFY(form->txtWuRemoteMAC->text() != RouterMAC);
    // A bound SendARP shows that the real service never answered "not supported", so the result
    // did not come by way of the table fallback.
    QVERIFY(static_cast<bool>(SendARP));
}

void TestLanARP::mechanisms_data() {
    QTest::addColumn<TArpMechanism>("mechanism");
    QTest::addColumn<QString>("address");
    QTest::addColumn<quint32>("answer");
    QTest::addColumn<QByteArray>("link");
    const QByteArray target = QByteArray::fromHex("001a2b3c4d5e");
    // Both mechanisms get the same eight cases with the same answers, so either can stand in for
    // the other.
    for (const auto& [label, mechanism] : {std::pair{"packet socket", TArpMechanism::PacketSocket},
                                           std::pair{"kernel", TArpMechanism::Kernel}}) {
        QTest::addRow("%s: target", label) << mechanism << "198.18.0.2" << 0u << target;
        QTest::addRow("%s: other", label)
            << mechanism << "198.18.0.3" << 0u << QByteArray::fromHex("02005e000003");
        QTest::addRow("%s: ghost", label) << mechanism << "198.18.0.99" << 31u << QByteArray();
        QTest::addRow("%s: off-link", label) << mechanism << "198.18.1.2" << 31u << QByteArray();
        QTest::addRow("%s: the router's other side", label)
            << mechanism << "198.18.1.254" << 31u << QByteArray();
        QTest::addRow("%s: subnet broadcast", label)
            << mechanism << "198.18.0.255" << 31u << QByteArray();
        // The computer's own address has to be answered from its own interface, as no other host
        // would reply for it.
        QTest::addRow("%s: own address", label)
            << mechanism << "198.18.0.1" << 0u << QByteArray::fromHex("02005e000001");
        QTest::addRow("%s: loopback", label) << mechanism << "127.0.0.1" << 31u << QByteArray();
    }
}

void TestLanARP::mechanisms() {
    // The check covers the kernel rows as well, so without root the whole table is skipped.
    if (::geteuid() != 0)
        QSKIP("the packet socket needs root");
    QFETCH(TArpMechanism, mechanism);
    QFETCH(QString, address);
    QFETCH(quint32, answer);
    QFETCH(QByteArray, link);
    const QHostAddress parsed(address);
    const quint32 ip = parsed.toIPv4Address();
    const std::array<std::uint8_t, 4> octets{
        static_cast<std::uint8_t>(ip >> 24), static_cast<std::uint8_t>(ip >> 16),
        static_cast<std::uint8_t>(ip >> 8), static_cast<std::uint8_t>(ip)};
    std::vector<std::uint8_t> found;
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(ResolveLinkAddress(octets, found, mechanism), answer);
    qInfo("resolution took %lld ms", clock.elapsed());
    // For answer 31 the expected link is empty, so a failed resolution must leave no octets in the
    // vector.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(found.data()),
                        static_cast<qsizetype>(found.size())),
             link);
}

void TestLanARP::unprivilegedGetMAC() {
    if (::geteuid() != 0)
        QSKIP("dropping to an unprivileged user needs root");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    // QTemporaryDir gives access to its owner alone. The child runs as another user and uses this
    // directory as its home, so others need full access too.
    QFile::setPermissions(home.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    // The inherited directory belongs to the calling user, and the child could not use it.
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    child.setProcessEnvironment(environment);
    // Error output goes straight to the test log and leaves standard output to the result lines
    // that are parsed below.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // setpriv drops the user, the group and the extra groups, then runs this same executable. The
    // "--" ends its own options, so ChildOption reaches main untouched.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), QLatin1String(ChildOption),
                 QStringLiteral("target")});
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // 65534 is the usual number of the user nobody. It shows that the privileges were really
    // dropped; without that the lines below would prove nothing.
    QVERIFY2(lines.contains(QStringLiteral("UID 65534")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("PACKET refused")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("ENDED 1")), qPrintable(lines.join(u'|')));
    // A single call of the real SendARP delivered the MAC although the packet socket was refused,
    // so the service has a way that needs no privilege.
    QVERIFY2(lines.contains(QStringLiteral("ARPCALLS 1")), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("MAC ") + TargetMAC), qPrintable(lines.join(u'|')));
    QVERIFY2(lines.contains(QStringLiteral("STATUS OK")), qPrintable(lines.join(u'|')));
}

void TestLanARP::stopDuringARPStep_data() {
    QTest::addColumn<bool>("secondPass");
    QTest::newRow("while sending the request") << false;
    QTest::newRow("while checking the table") << true;
}

void TestLanARP::stopDuringARPStep() {
    QFETCH(bool, secondPass);
    // With NBTStat switched on, a run that carried on after Stop would send a query to port 137,
    // and this listener would show it.
    TestLan::HostProcess nameService("target", QStringLiteral("python3"),
                                     {TestLan::Script("udp_listen.py"), QStringLiteral("137")});
    QVERIFY(nameService.WaitForLine(QStringLiteral("READY"), 5000));
    form->actWuUseNBTStat->setChecked(true);
    int arpCalls = 0;
    int tableCalls = 0;
    // Stop is queued and not called directly, so it arrives in a later pass of the event loop,
    // between two steps of the run as a user's click would.
    auto stop = [this] {
        QMetaObject::invokeMethod(
            form, [this] { form->actWuStop->trigger(); }, Qt::QueuedConnection);
    };
    // For the second case Stop is posted from inside the request. The answer "not supported" makes
    // the run prime the table, and Stop must arrive before the table is read.
    SendARP = [&](std::uint32_t, std::uint32_t, std::uint8_t*, std::uint32_t&) -> std::uint32_t {
        ++arpCalls;
        stop();
        return ArpAnswerNotSupported;
    };
    GetIpNetTable = fakeTable({row(TargetWord, 3, 6)}, &tableCalls);
    // Queued before the run starts, Stop is handled ahead of the first ARP step, so SendARP is
    // never called.
    if (!secondPass)
        stop();

    getMAC(QStringLiteral("198.18.0.2"));
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    // The global text and the label must agree, or a later refresh could bring back an old status.
    QCOMPARE(StatusText, QStringLiteral("Action Canceled"));
    QCOMPARE(form->txtWuRemoteMAC->text(), QString());
    QCOMPARE(arpCalls, secondPass ? 1 : 0);
    QCOMPARE(tableCalls, 0);
    QVERIFY(!form->actWuStop->isEnabled());
    // Besides the texts, a cancelled run has to release what it used: the timer is off and the UDP
    // socket closed.
    QVERIFY(!form->TimerActive(1));
    QVERIFY(!form->socWuUDP->IsOpen());
    QCOMPARE(datagramsBeforeMarker(nameService, 137), QStringList());
    // In the second case the priming datagram had already left before Stop was handled, so it
    // still arrives with code 50.
    QCOMPARE(datagramsBeforeMarker(*discard, 9),
             secondPass ? QStringList{QStringLiteral("32000000")} : QStringList());
}

int main(int argc, char** argv) {
    // This branch comes before the QApplication below because the child creates its own, and a
    // process may hold just one. The count check guarantees that argv[2], the host name, exists.
    if (argc >= 3 && std::strcmp(argv[1], ChildOption) == 0)
        return runUnprivilegedGetMAC(argc, argv);
    QApplication application(argc, argv);
    TestLanARP test;
    // Written out because the usual test macro supplies a whole main and leaves no room for the
    // child branch.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_ARP.moc"
