// Soak in a hostile test LAN: many Get MAC and Ping actions in a row through
// the real window, each answered in another bad way by a scripted peer on
// the target. Every action must end with the status of its case, the MAC
// field may only ever show what the target really sent, and the process
// must hold as many descriptors and about as much memory after the soak as
// after its first action.
//
// LANROUSE_SOAK_ACTIONS sets the number of Get MAC actions (default 300,
// 100 under AddressSanitizer); each kind of ping socket gets a third of it.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"
#include "core/ErrorText.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <functional>

#include <dirent.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LANROUSE_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANROUSE_ASAN 1
#endif
#endif
#ifdef LANROUSE_ASAN
// Bytes in live heap blocks, from the sanitizer's allocator (GCC ships no
// header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

#ifdef LANROUSE_ASAN
constexpr bool SanitizerBuild = true;
#else
constexpr bool SanitizerBuild = false;
#endif

// Every action ends within 4 s of its query; this only stops a hung test.
constexpr int ActionEndMs = 15000;
// A busy machine may take long to start the scripts' interpreter.
constexpr int PeerReadyMs = 30000;
constexpr int PeerLineMs = 10000;

// Growth of the resident set allowed over the soak. The heap is trimmed
// before each reading, but glibc keeps the top of fragmented arenas and Qt
// grows a few caches on first use of a text or a size (glyphs, the status
// label's layout); none of that grows with the number of actions.
constexpr long RSSToleranceKiB = 512;
// Growth of the bytes held in live heap blocks: the same caches, and the
// free lists that the allocator keeps for reuse.
constexpr long HeapToleranceBytes = 128 * 1024;

int soakActions() {
    bool ok = false;
    const int requested = qEnvironmentVariableIntValue("LANROUSE_SOAK_ACTIONS", &ok);
    if (ok && requested > 0)
        return requested;
    return SanitizerBuild ? 100 : 300;
}

// What the process holds at one moment.
struct UsageCase {
    QStringList Descriptors;
    long RSSKiB = 0;
    long HeapBytes = 0; // bytes in live heap blocks
    int Threads = 0;
};

// What each open descriptor refers to, but the listing's own.
QStringList openDescriptors() {
    QStringList targets;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return targets;
    const int own = ::dirfd(dir);
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.' || std::atoi(entry->d_name) == own)
            continue;
        char target[256] = {};
        const QByteArray path = QByteArray("/proc/self/fd/") + entry->d_name;
        const ssize_t length = ::readlink(path.constData(), target, sizeof target - 1);
        targets << QStringLiteral("%1 -> %2")
                       .arg(QLatin1String(entry->d_name),
                            QString::fromLocal8Bit(target, length > 0 ? length : 0));
    }
    ::closedir(dir);
    targets.sort();
    return targets;
}

UsageCase currentUsage() {
    ::malloc_trim(0);
    UsageCase usage;
    usage.Descriptors = openDescriptors();
    usage.Threads = int(QDir(QStringLiteral("/proc/self/task"))
                            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                            .size());
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (statm.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> fields = statm.readAll().split(' ');
        if (fields.size() > 1)
            usage.RSSKiB = fields.at(1).toLong() * (::sysconf(_SC_PAGESIZE) / 1024);
    }
#ifdef LANROUSE_ASAN
    usage.HeapBytes = static_cast<long>(__sanitizer_get_current_allocated_bytes());
#else
    usage.HeapBytes = static_cast<long>(::mallinfo2().uordblks);
#endif
    return usage;
}

// The kernel's table of one kind of IPv4 socket (/proc/net/raw,
// /proc/net/icmp): the inode of each socket in this network namespace.
QStringList socketInodes(const QString& table) {
    QStringList inodes;
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly))
        return inodes;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) { // line 0: the column heads
        const QList<QByteArray> fields = lines.at(i).simplified().split(' ');
        if (fields.size() > 9)
            inodes << QString::fromLatin1(fields.at(9));
    }
    return inodes;
}

// The kind of each ICMP socket this process holds: "raw", or "ping" for an
// ICMP datagram socket.
QStringList echoSocketKinds(const UsageCase& usage) {
    const QStringList raw = socketInodes(QStringLiteral("/proc/net/raw"));
    const QStringList ping = socketInodes(QStringLiteral("/proc/net/icmp"));
    const QRegularExpression socket(QStringLiteral(R"(-> socket:\[(\d+)\]$)"));
    QStringList kinds;
    for (const QString& each : usage.Descriptors) {
        const QString inode = socket.match(each).captured(1);
        if (inode.isEmpty())
            continue;
        if (raw.contains(inode))
            kinds << QStringLiteral("raw");
        if (ping.contains(inode))
            kinds << QStringLiteral("ping");
    }
    return kinds;
}

QString usageText(const UsageCase& usage) {
    return QStringLiteral("%1 descriptors, %4 threads, RSS %2 KiB, heap in use %3 bytes")
        .arg(usage.Descriptors.size())
        .arg(usage.RSSKiB)
        .arg(usage.HeapBytes)
        .arg(usage.Threads);
}

// A scripted peer on a host of the test LAN, told each case on its standard
// input. Its output is read here and not kept, so that reading it does not
// grow the memory that the soak watches.
class ScriptPeer {
public:
    ScriptPeer(const char* host, const char* script, const QStringList& arguments)
        : m_host(host, QStringLiteral("python3"),
                 QStringList{TestLan::script(script)} + arguments) {}

    bool ready() { return m_host.waitForLine(QStringLiteral("READY"), PeerReadyMs); }

    void tell(const QByteArray& line) {
        m_host.process().write(line + '\n');
        m_host.process().waitForBytesWritten(PeerLineMs);
    }

    // Waits for the next line that starts with prefix, skipping others.
    bool waitForLine(const QByteArray& prefix) {
        QDeadlineTimer deadline(PeerLineMs);
        QProcess& process = m_host.process();
        while (!deadline.hasExpired()) {
            while (process.canReadLine())
                if (process.readLine().startsWith(prefix))
                    return true;
            if (process.state() != QProcess::Running)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            process.waitForReadyRead(5);
        }
        return false;
    }

private:
    TestLan::HostProcess m_host;
};

// How an action of the Get MAC soak ends.
enum class SoakEnd { Answer, Stop, TimeOut };

struct TNBTCase {
    QByteArray Line; // told to the responder: case name and argument
    QString Expected;
    SoakEnd End = SoakEnd::Answer;
};

// The status for the right answer (NUM_NAMES 3, 157 octets) cut after
// length octets: the message of the field the cut falls in.
QString truncatedAnswerStatus(int length) {
    if (length == 0) // an empty datagram fails the receive with no error recorded
        return socketErrorText(0);
    if (length < 12)
        return QStringLiteral("Error Decoding NSP Header");
    if (length < 12 + 34)
        return QStringLiteral("Error Decoding RR_NAME");
    if (length < 48)
        return QStringLiteral("Error Decoding Question Type");
    if (length < 50)
        return QStringLiteral("Error Decoding Question Class");
    if (length < 54)
        return QStringLiteral("Error decoding $00000000");
    if (length < 56)
        return QStringLiteral("Error decoding RDLENGTH");
    if (length < 57)
        return QStringLiteral("Error decoding NUM_NAMES");
    if (length < 157)
        return QStringLiteral("Error decoding STATISTICS");
    return QStringLiteral("OK");
}

QList<TNBTCase> nodeStatusCycle() {
    const QString invalidHeader = QStringLiteral("Invalid NSP Header");
    const QString statistics = QStringLiteral("Error decoding STATISTICS");
    QList<TNBTCase> fixed = {
        {"names255_short", statistics},
        {"names255_full", QStringLiteral("OK")},
        {"names255_cut", statistics},
        {"wrong_id", invalidHeader},
        {"aa_clear", invalidHeader},
        {"ancount2", invalidHeader},
        {"query_reflected", invalidHeader},
        {"rr_name_scope", QStringLiteral("Incorrect RR_NAME")},
        {"rr_type_0020", QStringLiteral("Incorrect Question Type")},
        {"rr_class_0003", QStringLiteral("Incorrect Question Class")},
        {"zero_unit_id", QStringLiteral("MAC Address not Available")},
        {"lenient_ok", QStringLiteral("OK")},
        {"port138", QStringLiteral("Incorrect Replaying Port: 138")},
        {"port40137", QStringLiteral("Incorrect Replaying Port: 40137")},
        {"other_host", QStringLiteral("Incorrect Replaying Address: 198.18.0.3")},
        {"other_host_then_ok", QStringLiteral("Incorrect Replaying Address: 198.18.0.3")},
        {"forged_source", QStringLiteral("Incorrect Replaying Address: 198.18.0.99")},
        {"duplicated_ok", QStringLiteral("OK")},
        {"bad_then_ok", invalidHeader},
        {"flood", QStringLiteral("Error Decoding NSP Header")},
        {"flood_then_ok", QStringLiteral("Error Decoding NSP Header")},
        {"big_ok", QStringLiteral("OK")},
        {"big_junk", invalidHeader},
        {"held", QStringLiteral("Action Canceled"), SoakEnd::Stop},
    };
    // Cuts at every field boundary of the header, the name, the record's
    // fixed part, the three name entries and the STATISTICS block, and one
    // octet into some fields.
    const int cuts[] = {0,   1,   2,   4,   6,   8,   10,  11,  12,  13,  45,  46,  47,  48,  50,
                        52,  54,  56,  57,  75,  93,  111, 117, 118, 119, 121, 123, 125, 127, 129,
                        131, 135, 139, 141, 143, 145, 147, 149, 151, 153, 155, 156, 157};
    for (const int cut : cuts)
        fixed.append({"truncate " + QByteArray::number(cut), truncatedAnswerStatus(cut)});

    // The right answer every fifth action.
    QList<TNBTCase> cycle;
    for (qsizetype i = 0; i < fixed.size(); ++i) {
        if (i % 4 == 0)
            cycle.append({"ok", QStringLiteral("OK")});
        cycle.append(fixed.at(i));
    }
    return cycle;
}

} // namespace

class TestLanSoak : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void getMACSoak();
    void pingSoak_data();
    void pingSoak();

private:
    void newForm();
    bool waitIdle() {
        return QTest::qWaitFor([this] { return ui.wakeUpAction->isEnabled(); }, ActionEndMs);
    }
    QString status() const { return ui.statusLabel->text(); }
    void checkStable(const UsageCase& first, const UsageCase& last);

    QTemporaryDir home;
    MainWindow* form = nullptr;
    WindowParts ui;
};

void TestLanSoak::initTestCase() {
    TestLan::requireInside();
    QVERIFY(home.isValid());
    // The window saves its options on close: keep them out of the real home.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
}

void TestLanSoak::cleanupTestCase() {
    TestLan::setPingGroupRange(QStringLiteral("0 2147483647"));
    TestLan::setTargetIgnoresEcho(false);
}

void TestLanSoak::cleanup() {
    delete form;
    form = nullptr;
    ui = WindowParts();
    QVERIFY(TestLan::setPingGroupRange(QStringLiteral("0 2147483647")));
    QVERIFY(TestLan::setTargetIgnoresEcho(false));
}

void TestLanSoak::newForm() {
    form = new LinuxMainWindow;
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

void TestLanSoak::checkStable(const UsageCase& first, const UsageCase& last) {
    qInfo("after the first action: %s", qPrintable(usageText(first)));
    qInfo("after the last action:  %s", qPrintable(usageText(last)));
    // Nothing opened that stays open. One may have closed: a thread of the
    // resolver's pool ends after 30 s without work and closes its event
    // descriptor.
    QStringList opened;
    for (const QString& each : last.Descriptors)
        if (!first.Descriptors.contains(each))
            opened << each;
    QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("descriptors left open:\n  ") +
                                          opened.join(QStringLiteral("\n  "))));
    QVERIFY2(
        last.HeapBytes <= first.HeapBytes + HeapToleranceBytes,
        qPrintable(
            QStringLiteral("heap in use grew by %1 bytes").arg(last.HeapBytes - first.HeapBytes)));
    // Under AddressSanitizer freed blocks wait in its quarantine and its
    // shadow memory grows with them: the resident set says nothing there.
    if (!SanitizerBuild)
        QVERIFY2(
            last.RSSKiB <= first.RSSKiB + RSSToleranceKiB,
            qPrintable(
                QStringLiteral("resident set grew by %1 KiB").arg(last.RSSKiB - first.RSSKiB)));
}

// Get MAC by NetBIOS alone, the responder answering each query another way.
void TestLanSoak::getMACSoak() {
    newForm();
    ui.useArpAction->setChecked(false);
    ui.useNetBiosAction->setChecked(true);
    form->updateActions();
    QVERIFY(ui.getMacAction->isEnabled());

    ScriptPeer responder("target", "nbns_responder.py",
                         {QStringLiteral("soak"), TestLan::namespacePath("other")});
    QVERIFY(responder.ready());

    const QList<TNBTCase> cycle = nodeStatusCycle();
    // An answer after the time-out costs 4 s: one in a hundred actions.
    const TNBTCase lateAnswer{"held", QStringLiteral("Time Out"), SoakEnd::TimeOut};
    const int actions = soakActions();
    QMap<QString, int> statuses;
    UsageCase first;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < actions; ++i) {
        const TNBTCase& each = i % 100 == 50 ? lateAnswer : cycle.at(i % cycle.size());
        const QString label =
            QStringLiteral("action %1, case %2%3")
                .arg(i)
                .arg(QString::fromLatin1(each.Line))
                .arg(each.End == SoakEnd::TimeOut ? QStringLiteral(" (late)") : QString());
        responder.tell("CASE " + each.Line);
        // Now and then by name, which goes through the resolver.
        ui.nameEdit->setText(i % 25 == 0 ? QStringLiteral("target") : TestLan::TargetAddress);
        ui.getMacAction->trigger();
        if (each.End != SoakEnd::Answer) {
            QVERIFY2(responder.waitForLine("HELD"), qPrintable(label));
            if (each.End == SoakEnd::Stop) {
                QVERIFY2(ui.stopAction->isEnabled(), qPrintable(label));
                ui.stopAction->trigger();
            }
            QVERIFY2(waitIdle(), qPrintable(label));
            responder.tell("RELEASE");
        }
        QVERIFY2(waitIdle(), qPrintable(label));
        // Everything the case sends has gone out; what came after the end
        // met a closed port.
        QVERIFY2(responder.waitForLine("DONE"), qPrintable(label));

        QVERIFY2(status() == each.Expected,
                 qPrintable(label + QStringLiteral(": status \"%1\", expected \"%2\"")
                                        .arg(status(), each.Expected)));
        const QString mac = ui.macEdit->text();
        QVERIFY2(mac == (each.Expected == QLatin1String("OK") ? TestLan::TargetMac : QString()),
                 qPrintable(label + QStringLiteral(": MAC field \"%1\"").arg(mac)));
        QVERIFY2(ui.addressEdit->text() == TestLan::TargetAddress, qPrintable(label));
        QVERIFY2(!form->controller().busy(), qPrintable(label));
        ++statuses[QString::fromLatin1(each.Line.split(' ').first()) + QStringLiteral(" -> ") +
                   status()];
        if (i == 0)
            first = currentUsage();
    }
    const UsageCase last = currentUsage();
    qInfo("%d Get MAC actions in %lld ms", actions, static_cast<long long>(clock.elapsed()));
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        qInfo("  %4d x %s", it.value(), qPrintable(it.key()));
    checkStable(first, last);
}

void TestLanSoak::pingSoak_data() {
    QTest::addColumn<bool>("raw");
    QTest::newRow("ping socket") << false;
    // Without permission for ping sockets root pings from a raw socket, which
    // sees every ICMP message that reaches the computer.
    QTest::newRow("raw socket") << true;
}

// Ping against a target whose kernel keeps quiet and whose script answers
// each request with junk first.
void TestLanSoak::pingSoak() {
    QFETCH(bool, raw);
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    if (raw)
        QVERIFY(TestLan::setPingGroupRange(QStringLiteral("1 0")));
    newForm();

    ScriptPeer junk("target", "icmp_junk.py", {TestLan::namespacePath("other")});
    QVERIFY(junk.ready());

    const QRegularExpression rightReply(
        QStringLiteral("^Reply from 198\\.18\\.0\\.2: bytes=64 time=\\d+ms TTL=64$"));
    struct PingCase {
        QByteArray Name;
        std::function<bool(const QString&)> Matches;
    };
    const auto isReply = [&rightReply](const QString& text) {
        return rightReply.match(text).hasMatch();
    };
    const QList<PingCase> cycle = {
        {"junk_reply", isReply},
        {"reply_twice", isReply},
        {"junk_error",
         [](const QString& text) { return text == QLatin1String("Destination host unreachable"); }},
        {"junk_reply", isReply},
        {"error_for_other_destination", isReply},
    };
    // Only junk: the request times out after 4 s. One in fifty pings.
    const PingCase junkOnly{"junk_only", [](const QString& text) {
                                return text == QLatin1String("Request timed out");
                            }};

    const int pings = qMax(1, soakActions() / 3);
    QMap<QString, int> statuses;
    UsageCase first;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < pings; ++i) {
        const PingCase& each = i % 50 == 25 ? junkOnly : cycle.at(i % cycle.size());
        const QString label =
            QStringLiteral("ping %1, case %2").arg(i).arg(QString::fromLatin1(each.Name));
        junk.tell("CASE " + each.Name);
        ui.nameEdit->setText(TestLan::TargetAddress);
        ui.pingAction->trigger();
        QVERIFY2(waitIdle(), qPrintable(label));
        QVERIFY2(junk.waitForLine("DONE"), qPrintable(label));
        QVERIFY2(each.Matches(status()),
                 qPrintable(label + QStringLiteral(": status \"%1\"").arg(status())));
        const QString kind = status().startsWith(QLatin1String("Reply from"))
                                 ? QStringLiteral("Reply from 198.18.0.2: bytes=64 TTL=64")
                                 : status();
        ++statuses[QString::fromLatin1(each.Name) + QStringLiteral(" -> ") + kind];
        if (i == 0) {
            first = currentUsage();
            // The window pings from one socket, of the kind the system allows.
            QCOMPARE(echoSocketKinds(first),
                     QStringList{raw ? QStringLiteral("raw") : QStringLiteral("ping")});
        }
    }
    const UsageCase last = currentUsage();
    QCOMPARE(echoSocketKinds(last), echoSocketKinds(first));
    qInfo("%d pings in %lld ms", pings, static_cast<long long>(clock.elapsed()));
    for (auto it = statuses.cbegin(); it != statuses.cend(); ++it)
        qInfo("  %4d x %s", it.value(), qPrintable(it.key()));
    checkStable(first, last);
}

QTEST_MAIN(TestLanSoak)
#include "tst_lan_Soak.moc"
