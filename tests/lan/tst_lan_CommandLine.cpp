// The lanrouse command line in the test LAN: what its commands put on the
// wire, print and exit with, run as a user runs them, with no display.
#include "TestLan.h"
#include "core/ActionController.h"
#include "core/ComputerListFile.h"
#include "core/ForeignText.h"
#include "core/VendorLookup.h"
#include "platform/FileDescriptor.h"
#include "platform/LinuxNetworkServices.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

using TestLan::describe;
using TestLan::finish;
using TestLan::Run;

const QString TargetMAC = QStringLiteral("00:1a:2b:3c:4d:5e");
// The nftables table of tests/lan/sleeper.py.
const QString SleeperTable = QStringLiteral("lanrouse_sleeper");

QString program() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse");
}

// As from cron or ssh: no display of any kind.
QProcessEnvironment noDisplay() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

// Starts the program; the test's own event loop goes on meanwhile.
std::unique_ptr<QProcess> start(const QStringList& arguments,
                                const QProcessEnvironment& environment = noDisplay()) {
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment);
    process->start(program(), arguments);
    process->waitForStarted();
    return process;
}

Run lanrouse(const QStringList& arguments, const QProcessEnvironment& environment = noDisplay()) {
    auto process = start(arguments, environment);
    return finish(*process);
}

// The environment of a user whose configuration folder is folder.
QProcessEnvironment withConfig(const QString& folder) {
    QProcessEnvironment environment = noDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder);
    return environment;
}

// computers.conf under the configuration folder folder.
QString computersFile(const QString& folder) {
    return folder + QStringLiteral("/Tarnwick/Lanrouse/computers.conf");
}

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly) &&
           file.write(content) == content.size();
}

// The program with its configuration folder read-only: a bind mount of the
// folder onto itself, made read-only in a mount namespace of its own
// (unshare), which root cannot write either, as it could a folder without
// write permission; the folder is unchanged for everyone else.
Run lanrouseWithReadOnlyConfig(const QString& folder, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(withConfig(folder));
    process.start(QStringLiteral("unshare"),
                  QStringList{QStringLiteral("--mount"), QStringLiteral("--propagation"),
                              QStringLiteral("private"), QStringLiteral("sh"), QStringLiteral("-c"),
                              QStringLiteral("mount --bind \"$0\" \"$0\" && "
                                             "mount -o remount,ro,bind \"$0\" \"$0\" && "
                                             "exec \"$@\""),
                              folder, program()} +
                      arguments);
    process.waitForStarted();
    return finish(process, 60000);
}

// An environment for the user nobody: its own configuration folder (none,
// as nobody has no home), not root's, whose files it would not use; a
// folder a test made for the run is kept.
QProcessEnvironment ofNobody(QProcessEnvironment environment) {
    const QString folder = environment.value(QStringLiteral("XDG_CONFIG_HOME"));
    if (folder == QProcessEnvironment::systemEnvironment().value(QStringLiteral("XDG_CONFIG_HOME")))
        environment.remove(QStringLiteral("XDG_CONFIG_HOME"));
    environment.insert(QStringLiteral("HOME"), QStringLiteral("/nonexistent"));
    return environment;
}

// The program as root, or as the user nobody (no CAP_NET_RAW: the kernel
// resolves the addresses).
Run lanrouseAs(bool asNobody, const QStringList& arguments,
               const QProcessEnvironment& environment = noDisplay()) {
    if (!asNobody)
        return lanrouse(arguments, environment);
    QProcess process;
    process.setProcessEnvironment(ofNobody(environment));
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                              QStringLiteral("--clear-groups"), program()} +
                      arguments);
    process.waitForStarted();
    return finish(process);
}

// The computers of a scan's JSON output (its last line ends the command).
QList<QJsonObject> scannedComputers(const Run& run) {
    QList<QJsonObject> computers;
    for (const QString& line : run.out) {
        const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
        if (object.contains(QStringLiteral("mac")))
            computers << object;
    }
    return computers;
}

// A host of the scan LAN that is unplugged until a test plugs it in
// (LANROUSE_SCAN_PEERS, tests/lan/testlan).
struct ScanPeer {
    QString address;
    QString mac; // as the program prints it, AA-BB-...
    QString netns;
};

QList<ScanPeer> scanPeers(const QString& role) {
    QFile file(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_PEERS")));
    QList<ScanPeer> peers;
    if (!file.open(QIODevice::ReadOnly))
        return peers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (fields.size() >= 4 && fields.at(0) == role)
            peers.append({fields.at(1),
                          fields.at(2).toUpper().replace(QLatin1Char(':'), QLatin1Char('-')),
                          fields.at(3)});
    }
    return peers;
}

bool setLinkUp(const QString& netns, bool up) {
    return QProcess::execute(QStringLiteral("ip"),
                             {QStringLiteral("-n"), netns, QStringLiteral("link"),
                              QStringLiteral("set"), QStringLiteral("eth0"),
                              up ? QStringLiteral("up") : QStringLiteral("down")}) == 0;
}

// The client's neighbour entry for address, as `ip neigh` shows it.
QString neighbourEntry(const QString& address) {
    QProcess process;
    process.start(QStringLiteral("ip"), {QStringLiteral("neigh"), QStringLiteral("show"), address,
                                         QStringLiteral("dev"), QStringLiteral("eth0")});
    process.waitForFinished(5000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class NoVendors : public VendorLookup {
public:
    std::optional<Vendor> find(const MacAddress&) const override { return std::nullopt; }
};

} // namespace

class TestLanCommandLine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void wakeSendsWhatWakeUpSends();
    void wakeToTheSubnetBroadcast();
    void wakeRepeatsOnAnotherPort();
    void badInputSendsNothing_data();
    void badInputSendsNothing();
    void wakeWaitsUntilTheComputerAnswers();
    void wakeWaitsForAWindowsDesktop();
    void statusEndsInTimeWhateverDnsDoes();
    void anotherDeviceAtTheAddressIsNotUp();
    void waitPingsTheComputerNotTheBroadcast();
    void waitGivesUp();
    void waitWithoutPingPermission();
    void ctrlCEndsTheWaitAtOnce();
    void getMacPrintsTheAddressAndVendor();
    void getMacOfNobodyFailsWithTheWindowsText();
    void pingPrintsTheReplyLine();
    void wakeByANameTheSystemResolves();
    void rememberedNetBiosNameWorksEverywhere();
    void jsonResults();
    void scanFindsTheLan_data();
    void scanFindsTheLan();
    void scanRemembers();
    void scanNamesByMulticastDns_data();
    void scanNamesByMulticastDns();
    void scanReadsNetBiosNames_data();
    void scanReadsNetBiosNames();
    void scanDropsNamesThatCouldHideWhatTheySay_data();
    void scanDropsNamesThatCouldHideWhatTheySay();
    void scanListsBothMacsOfAConflict_data();
    void scanListsBothMacsOfAConflict();
    void scanRememberSkipsAConflict();
    void scanRememberKeepsTheUsersComputers_data();
    void scanRememberKeepsTheUsersComputers();
    void scanRemembersTwoHostsOfOneName_data();
    void scanRemembersTwoHostsOfOneName();
    void scanMarksUnaskedReplies_data();
    void scanMarksUnaskedReplies();
    void scanWithoutPrivilegeOmitsAHostThatLeft();
    void unsavedComputersFailTheCommand_data();
    void unsavedComputersFailTheCommand();
    void badLineIsNamedAndKept();
    void helpAndVersionWithoutDisplay();
    void commandsLoadNoGuiLibrary();

private:
    void listen(std::uint16_t port, const QStringList& options = {});
    // The target sleeps (tests/lan/sleeper.py) until it is woken, then
    // wakes as wakesAs says.
    void sleep(const char* wakesAs);
    int echoRequestsDropped();
    // Plugs the peers in, to be unplugged again at the end of the test.
    void plug(const QList<ScanPeer>& peers);
    std::unique_ptr<TestLan::HostProcess> listener;
    std::unique_ptr<TestLan::HostProcess> sleeper;
    QList<ScanPeer> pluggedPeers;
};

void TestLanCommandLine::initTestCase() {
    TestLan::requireInside();
    QVERIFY2(QFile::exists(program()), qPrintable(program()));
}

void TestLanCommandLine::cleanup() {
    listener.reset();
    // Its firewall outlives it.
    if (sleeper) {
        sleeper.reset();
        TestLan::runIn("target", QStringLiteral("nft"),
                       {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"),
                        SleeperTable});
    }
    TestLan::setTargetIgnoresEcho(false);
    // Gone again, and forgotten by the client, for the scans that follow.
    for (const ScanPeer& peer : std::as_const(pluggedPeers)) {
        setLinkUp(peer.netns, false);
        QProcess::execute(QStringLiteral("ip"),
                          {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("to"),
                           peer.address, QStringLiteral("dev"), QStringLiteral("eth0")});
    }
    pluggedPeers.clear();
}

void TestLanCommandLine::plug(const QList<ScanPeer>& peers) {
    QVERIFY2(!peers.isEmpty(), "needs the scan peers: testlan --hosts N");
    for (const ScanPeer& peer : peers) {
        pluggedPeers.append(peer);
        QVERIFY2(setLinkUp(peer.netns, true), qPrintable(peer.netns));
    }
}

void TestLanCommandLine::listen(std::uint16_t port, const QStringList& options) {
    listener = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::script("udp_listen.py"), QString::number(port)} + options);
    QVERIFY(listener->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
}

void TestLanCommandLine::wakeSendsWhatWakeUpSends() {
    listen(9);
    // The window's Wake Up, through the same engine and services.
    LinuxNetworkServices system;
    NoVendors vendors;
    ActionController engine({system.services(), vendors, [] { return std::uint16_t(1); }});
    engine.wakeUp(TestLan::TargetMac, QString());
    QCOMPARE(engine.status(), QStringLiteral("OK"));
    QString windowLine;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &windowLine));

    const Run run = lanrouse({QStringLiteral("wake"), TargetMAC});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out, QStringList{QStringLiteral("OK: sent to 255.255.255.255:9 on eth0")});
    QTest::qWait(300);
    const QStringList lines = listener->lines(QStringLiteral("FROM"));
    QCOMPARE(lines.size(), 2);
    const QStringList window = windowLine.split(QLatin1Char(' '));
    const QStringList command = lines.last().split(QLatin1Char(' '));
    QCOMPARE(command.at(3), QStringLiteral("255.255.255.255"));
    QCOMPARE(command.at(4), QStringLiteral("198"));
    QCOMPARE(command.at(5), window.at(5));
    QCOMPARE(command.at(5),
             QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32));
}

void TestLanCommandLine::wakeToTheSubnetBroadcast() {
    // The window is refused this address; the command asks for broadcast
    // permission because it is the broadcast address of the client's network.
    listen(9);
    const Run run = lanrouse(
        {QStringLiteral("wake"), TargetMAC, QStringLiteral("--ip"), TestLan::SubnetBroadcast});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line));
    QCOMPARE(line.split(QLatin1Char(' ')).at(3), TestLan::SubnetBroadcast);
}

void TestLanCommandLine::wakeRepeatsOnAnotherPort() {
    listen(7, {QStringLiteral("--times")});
    const Run run = lanrouse({QStringLiteral("wake"), TargetMAC, QStringLiteral("--port"),
                              QStringLiteral("7"), QStringLiteral("--count"), QStringLiteral("3"),
                              QStringLiteral("--interval"), QStringLiteral("200")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QTest::qWait(400);
    const QStringList lines = listener->lines(QStringLiteral("FROM"));
    QCOMPARE(lines.size(), 3);
    QList<double> arrivals;
    for (const QString& line : lines) {
        const QStringList fields = line.split(QLatin1Char(' '));
        QCOMPARE(fields.at(5),
                 QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32));
        arrivals << fields.last().toDouble();
    }
    // As the target received them; loosely, for a busy machine.
    for (int i = 1; i < 3; ++i) {
        const double gapMs = (arrivals.at(i) - arrivals.at(i - 1)) * 1000;
        QVERIFY2(gapMs >= 150 && gapMs <= 400, qPrintable(QStringLiteral("gap %1 ms").arg(gapMs)));
    }
}

void TestLanCommandLine::badInputSendsNothing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("short MAC") << QStringList{QStringLiteral("wake"),
                                              QStringLiteral("00:1a:2b:3c:4d")}
                               << QStringLiteral("Incorrect MAC Address");
    QTest::newRow("unknown name") << QStringList{QStringLiteral("wake"),
                                                 QStringLiteral("no-such-computer")}
                                  << QStringLiteral("no-such-computer");
    QTest::newRow("a letter for a digit")
        << QStringList{QStringLiteral("wake"), QStringLiteral("00:1a:2b:3c:4d:5g")}
        << QStringLiteral("Incorrect MAC Address");
    QTest::newRow("bad address") << QStringList{QStringLiteral("wake"), TargetMAC,
                                                QStringLiteral("--ip"), QStringLiteral("198.18.0")}
                                 << QStringLiteral("Incorrect IP Address");
    QTest::newRow("port out of range")
        << QStringList{QStringLiteral("wake"), TargetMAC, QStringLiteral("--port"),
                       QStringLiteral("65536")}
        << QStringLiteral("--port");
    QTest::newRow("wait without an address")
        << QStringList{QStringLiteral("wake"), TargetMAC, QStringLiteral("--wait"),
                       QStringLiteral("5")}
        << QStringLiteral("--ip");
}

void TestLanCommandLine::badInputSendsNothing() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    listen(9);
    const Run run = lanrouse(arguments);
    QVERIFY2(run.exitCode == 2, qPrintable(describe(run)));
    QVERIFY2(run.err.join(QLatin1Char('\n')).contains(message), qPrintable(describe(run)));
    QVERIFY(run.out.isEmpty());
    QTest::qWait(300);
    QVERIFY(listener->lines(QStringLiteral("FROM")).isEmpty());
}

void TestLanCommandLine::sleep(const char* wakesAs) {
    sleeper = std::make_unique<TestLan::HostProcess>("target", QStringLiteral("python3"),
                                                     QStringList{TestLan::script("sleeper.py"),
                                                                 TargetMAC, QStringLiteral("--as"),
                                                                 QString::fromLatin1(wakesAs)});
    QVERIFY(sleeper->waitForLine(QStringLiteral("ASLEEP"), TestLan::PeerLineMs));
}

// Echo requests the sleeping target's firewall has dropped.
int TestLanCommandLine::echoRequestsDropped() {
    const QString rules = TestLan::runIn(
        "target", QStringLiteral("nft"),
        {QStringLiteral("list"), QStringLiteral("table"), QStringLiteral("inet"), SleeperTable});
    const auto match = QRegularExpression(QStringLiteral("counter packets (\\d+)")).match(rules);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The host answers by echo once awake: the first answer ends the wait, and
// it is the remembered computer's own.
void TestLanCommandLine::wakeWaitsUntilTheComputerAnswers() {
    // target-pc is the target's name in the test LAN's hosts file; Get MAC
    // remembers it with its MAC and address (its adapter answers ARP asleep).
    const Run found = lanrouse({QStringLiteral("getmac"), QStringLiteral("target-pc")});
    QVERIFY2(found.exitCode == 0, qPrintable(describe(found)));
    sleep("echo");
    auto process = start({QStringLiteral("wake"), QStringLiteral("target-pc"),
                          QStringLiteral("--wait"), QStringLiteral("10")});
    const Run run = finish(*process);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out.size(), 2);
    QCOMPARE(run.out.first(), QStringLiteral("OK: sent to 255.255.255.255:9 on eth0"));
    const auto match =
        QRegularExpression(QStringLiteral("^Up after (\\d+) s \\(echo\\)$")).match(run.out.last());
    QVERIFY2(match.hasMatch(), qPrintable(describe(run)));
    const int seconds = match.captured(1).toInt();
    QVERIFY2(seconds >= 2 && seconds <= 5, qPrintable(describe(run)));
    // Woken by broadcast, from the client.
    QVERIFY(sleeper->waitForLine(QStringLiteral("WOKEN-BY"), TestLan::PeerLineMs));
    QCOMPARE(sleeper->lines(QStringLiteral("WOKEN-BY")).first(),
             QStringLiteral("WOKEN-BY 02005e000001 TO 255.255.255.255"));

    const Run list = lanrouse({QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0, qPrintable(describe(list)));
    QVERIFY2(list.out.filter(QRegularExpression(QStringLiteral(
                                 "^target-pc +00-1A-2B-3C-4D-5E +198\\.18\\.0\\.2 ")))
                     .size() == 1,
             qPrintable(describe(list)));
}

// A Windows desktop wakes with echo dropped and RDP open: it is up by TCP
// 3389, from its own MAC address, and status says so afterwards.
void TestLanCommandLine::wakeWaitsForAWindowsDesktop() {
    const Run found = lanrouse({QStringLiteral("getmac"), QStringLiteral("target-pc")});
    QVERIFY2(found.exitCode == 0, qPrintable(describe(found)));
    sleep("windows");
    const Run run =
        lanrouse({QStringLiteral("wake"), TargetMAC, QStringLiteral("--ip"), TestLan::TargetAddress,
                  QStringLiteral("--wait"), QStringLiteral("12"), QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0 && run.out.size() == 2, qPrintable(describe(run)));
    const QJsonObject wait = QJsonDocument::fromJson(run.out.last().toUtf8()).object();
    const QString status = wait.value(QStringLiteral("status")).toString();
    QVERIFY2(QRegularExpression(QStringLiteral("^Up after [2-5] s \\(TCP 3389\\)$"))
                 .match(status)
                 .hasMatch(),
             qPrintable(describe(run)));
    QCOMPARE(wait.value(QStringLiteral("answeredBy")).toString(), QStringLiteral("tcp/3389"));
    QCOMPARE(wait.value(QStringLiteral("mac")).toString(), TestLan::TargetMac);
    QCOMPARE(wait.value(QStringLiteral("macChecked")).toBool(), true);
    QVERIFY(sleeper->waitForLine(QStringLiteral("AWAKE"), TestLan::PeerLineMs));

    const Run up = lanrouse({QStringLiteral("status"), QStringLiteral("target-pc"),
                             QStringLiteral("ghost"), QStringLiteral("--json")});
    QVERIFY2(up.exitCode == 3 && up.out.size() == 3, qPrintable(describe(up)));
    const QJsonObject desktop = QJsonDocument::fromJson(up.out.at(0).toUtf8()).object();
    QCOMPARE(desktop.value(QStringLiteral("name")).toString(), QStringLiteral("target-pc"));
    QCOMPARE(desktop.value(QStringLiteral("state")).toString(), QStringLiteral("up"));
    QCOMPARE(desktop.value(QStringLiteral("answeredBy")).toString(), QStringLiteral("tcp/3389"));
    QCOMPARE(desktop.value(QStringLiteral("macChecked")).toBool(), true);
    const QJsonObject ghost = QJsonDocument::fromJson(up.out.at(1).toUtf8()).object();
    QCOMPARE(ghost.value(QStringLiteral("address")).toString(), TestLan::GhostAddress);
    QCOMPARE(ghost.value(QStringLiteral("state")).toString(), QStringLiteral("noReply"));
}

// Six remembered computers without an address, and a name server that
// never answers (a socket on the resolver's address that reads nothing):
// every name is looked up at once, and status ends when its time is up,
// each name unresolved. One lookup after another would take a minute.
void TestLanCommandLine::statusEndsInTimeWhateverDnsDoes() {
    FileDescriptor silent(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in resolver{};
    resolver.sin_family = AF_INET;
    resolver.sin_port = htons(53);
    resolver.sin_addr.s_addr = htonl(INADDR_LOOPBACK); // the client's resolv.conf names it
    QVERIFY(::bind(silent.get(), reinterpret_cast<const sockaddr*>(&resolver), sizeof resolver) ==
            0);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    QByteArray known;
    for (int number = 1; number <= 6; ++number)
        known += QStringLiteral("00-1A-2B-3C-4D-%1  -  2026-12-16T09:55:00Z  sleepy%2\n")
                     .arg(number + 0x60, 2, 16)
                     .arg(number)
                     .toLatin1();
    QVERIFY(writeFile(computersFile(config.path()), known));
    // The resolver's own defaults: five seconds a try, two tries a name.
    QProcessEnvironment environment = withConfig(config.path());
    environment.insert(QStringLiteral("RES_OPTIONS"), QStringLiteral("timeout:5 attempts:2"));
    QElapsedTimer clock;
    clock.start();
    const Run run = lanrouse(
        {QStringLiteral("status"), QStringLiteral("--timeout"), QStringLiteral("2")}, environment);
    const qint64 elapsed = clock.elapsed();
    qInfo("status of six names without a name server: %lld ms", static_cast<long long>(elapsed));
    QVERIFY2(run.exitCode == 3 && run.out.size() == 6, qPrintable(describe(run)));
    for (int number = 1; number <= 6; ++number) {
        QCOMPARE(run.out.at(number - 1),
                 QStringLiteral("sleepy%1\t-\tunknown address").arg(number));
        QVERIFY2(
            run.err.contains(
                QStringLiteral("lanrouse: 'sleepy%1': name not resolved within 2 s").arg(number)),
            qPrintable(describe(run)));
    }
    // The bound catches lookups one after another, and leaves a busy
    // machine its time.
    QVERIFY2(elapsed < 8000, qPrintable(QString::number(elapsed)));
}

// An address another device holds now (DHCP gave it away): its answers are
// not the woken computer's.
void TestLanCommandLine::anotherDeviceAtTheAddressIsNotUp() {
    const Run run = lanrouse({QStringLiteral("wake"), QStringLiteral("00:1a:2b:3c:4d:99"),
                              QStringLiteral("--ip"), TestLan::TargetAddress,
                              QStringLiteral("--wait"), QStringLiteral("3")});
    QVERIFY2(run.exitCode == 3 && run.err.size() == 1, qPrintable(describe(run)));
    QVERIFY2(QRegularExpression(QStringLiteral("^No Reply after 3 s: another device "
                                               "\\(00-1A-2B-3C-4D-5E(, [^)]+)?\\) answers at "
                                               "198\\.18\\.0\\.2$"))
                 .match(run.err.first())
                 .hasMatch(),
             qPrintable(describe(run)));
}

// The manual's example: the datagram goes to the broadcast address, and
// the wait asks the computer itself, by its remembered address.
void TestLanCommandLine::waitPingsTheComputerNotTheBroadcast() {
    const Run found = lanrouse({QStringLiteral("getmac"), QStringLiteral("target-pc")});
    QVERIFY2(found.exitCode == 0, qPrintable(describe(found)));
    sleep("echo");
    const Run run =
        lanrouse({QStringLiteral("wake"), QStringLiteral("target-pc"), QStringLiteral("--ip"),
                  TestLan::SubnetBroadcast, QStringLiteral("--wait"), QStringLiteral("10")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out.first(), QStringLiteral("OK: sent to 198.18.0.255:9 on eth0"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Up after [2-5] s \\(echo\\)$"))
                 .match(run.out.last())
                 .hasMatch(),
             qPrintable(describe(run)));
    QVERIFY(sleeper->waitForLine(QStringLiteral("WOKEN-BY"), TestLan::PeerLineMs));
    QVERIFY(sleeper->lines(QStringLiteral("WOKEN-BY")).first().endsWith(TestLan::SubnetBroadcast));

    // The broadcast address is not remembered as the computer's own.
    const Run list = lanrouse({QStringLiteral("list")});
    QVERIFY2(list.out.filter(QRegularExpression(QStringLiteral(
                                 "^target-pc +00-1A-2B-3C-4D-5E +198\\.18\\.0\\.2 ")))
                     .size() == 1,
             qPrintable(describe(list)));
    const Run again = lanrouse({QStringLiteral("wake"), QStringLiteral("target-pc"),
                                QStringLiteral("--wait"), QStringLiteral("5")});
    QVERIFY2(again.exitCode == 0, qPrintable(describe(again)));
    QCOMPARE(again.out.last(), QStringLiteral("Up after 0 s (echo)"));
}

void TestLanCommandLine::waitGivesUp() {
    sleep("never");
    const Run run =
        lanrouse({QStringLiteral("wake"), TargetMAC, QStringLiteral("--ip"), TestLan::TargetAddress,
                  QStringLiteral("--wait"), QStringLiteral("2")});
    QVERIFY2(run.exitCode == 3, qPrintable(describe(run)));
    QCOMPARE(run.err, QStringList{QStringLiteral("No Reply after 2 s")});
}

void TestLanCommandLine::waitWithoutPingPermission() {
    // No ping sockets for anyone, and no raw socket for nobody: the echo
    // request cannot go, which is said once; TCP still finds the target up
    // (its closed ports refuse).
    QVERIFY(TestLan::setPingGroupRange(QStringLiteral("1 0")));
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(ofNobody(noDisplay()));
    process->start(QStringLiteral("setpriv"),
                   {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                    QStringLiteral("--clear-groups"), program(), QStringLiteral("wake"), TargetMAC,
                    QStringLiteral("--ip"), TestLan::TargetAddress, QStringLiteral("--wait"),
                    QStringLiteral("10")});
    const Run run = finish(*process, 5000);
    QVERIFY(TestLan::setPingGroupRange(QStringLiteral("0 2147483647")));
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(QRegularExpression(QStringLiteral("^Up after 0 s \\(TCP \\d+\\)$"))
                 .match(run.out.last())
                 .hasMatch(),
             qPrintable(describe(run)));
    QVERIFY2(run.err.size() == 1 &&
                 run.err.first().startsWith(QStringLiteral("lanrouse: Ping not Permitted")),
             qPrintable(describe(run)));
}

void TestLanCommandLine::ctrlCEndsTheWaitAtOnce() {
    sleep("never");
    auto process = start({QStringLiteral("wake"), TargetMAC, QStringLiteral("--ip"),
                          TestLan::TargetAddress, QStringLiteral("--wait"), QStringLiteral("30")});
    QTest::qWait(1500);
    const int echoesBefore = echoRequestsDropped();
    QVERIFY(echoesBefore >= 1);
    QElapsedTimer clock;
    clock.start();
    ::kill(static_cast<pid_t>(process->processId()), SIGINT);
    const Run run = finish(*process, 5000);
    const qint64 ended = clock.elapsed();
    QVERIFY2(run.exitCode == 130, qPrintable(describe(run)));
    QCOMPARE(run.err, QStringList{QStringLiteral("Action Canceled")});
    // At once, not at the next round nor the end of the 30 s: a bound that
    // leaves a busy machine its time.
    QVERIFY2(ended < 5000, qPrintable(QStringLiteral("%1 ms").arg(ended)));
    QTest::qWait(1500);
    // At most the request that was on its way when the signal came.
    QVERIFY(echoRequestsDropped() <= echoesBefore + 1);
}

void TestLanCommandLine::getMacPrintsTheAddressAndVendor() {
    const Run run = lanrouse({QStringLiteral("getmac"), QStringLiteral("target-pc")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out.size(), 1);
    QVERIFY2(run.out.first().startsWith(QStringLiteral("00-1A-2B-3C-4D-5E  ")),
             qPrintable(describe(run)));
    // The vendor from the list beside the program (Debian's ieee-data).
    QVERIFY2(run.out.first().size() > 19, qPrintable(describe(run)));
}

void TestLanCommandLine::getMacOfNobodyFailsWithTheWindowsText() {
    // ARP goes unanswered, then the NetBIOS query: the window ends with "Time Out".
    const Run run = lanrouse({QStringLiteral("getmac"), QStringLiteral("ghost")});
    QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
    QCOMPARE(run.err, QStringList{QStringLiteral("Time Out")});
    QVERIFY(run.out.isEmpty());

    const Run arpOnly =
        lanrouse({QStringLiteral("getmac"), TestLan::GhostAddress, QStringLiteral("--no-nbtstat")});
    QVERIFY2(arpOnly.exitCode == 1, qPrintable(describe(arpOnly)));
    QCOMPARE(arpOnly.err, QStringList{QStringLiteral("MAC Address not Available")});

    // The client's network's broadcast address is no one computer's, as ping says.
    const Run broadcast = lanrouse({QStringLiteral("getmac"), TestLan::SubnetBroadcast});
    QVERIFY2(broadcast.exitCode == 1, qPrintable(describe(broadcast)));
    QCOMPARE(broadcast.err, QStringList{QStringLiteral("Bad Destination")});
}

void TestLanCommandLine::pingPrintsTheReplyLine() {
    const Run run = lanrouse({QStringLiteral("ping"), QStringLiteral("target")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out.size(), 1);
    QVERIFY2(QRegularExpression(
                 QStringLiteral("^Reply from 198\\.18\\.0\\.2: bytes=64 time=\\d+ms TTL=64$"))
                 .match(run.out.first())
                 .hasMatch(),
             qPrintable(describe(run)));

    const Run unknown = lanrouse({QStringLiteral("ping"), QStringLiteral("no-such-host.lan")});
    QVERIFY2(unknown.exitCode == 1, qPrintable(describe(unknown)));
    QCOMPARE(unknown.err, QStringList{QStringLiteral("DNS Lookup Failed")});
}

// Whether nmbd at address answers a node-status query within 60 s (it takes
// a moment to start); each query is given 3 s.
static bool nmbdAnswers(const QString& address) {
    QDeadlineTimer deadline(60000);
    do {
        if (TestLan::runIn(
                "client", QStringLiteral("timeout"),
                {QStringLiteral("3"), QStringLiteral("nmblookup"), QStringLiteral("-A"), address})
                .contains(QStringLiteral("<00>")))
            return true;
        QTest::qWait(200);
    } while (!deadline.hasExpired());
    return false;
}

// The name the multicast DNS responder at address gives for it, asked as a
// one-shot querier does (avahi-daemon probes its name for a moment first).
static QString multicastDnsName(const QString& address) {
    return TestLan::runIn("client", QStringLiteral("python3"),
                          {TestLan::script("mdns_reverse_query.py"), address,
                           QStringLiteral("--wait"), QStringLiteral("20")})
        .trimmed();
}

// A configuration folder of the test's own: nothing remembered before.
// The rows of a test run both as root (CAP_NET_RAW: the scan's own ARP
// requests) and as the user nobody (the kernel's resolution).
static void asRootAndAsNobody() {
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("root") << false;
    QTest::newRow("nobody") << true;
}

// A folder made for one run that the user nobody may write too, as its own.
static bool shareWithNobody(const QTemporaryDir& folder) {
    return QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther |
                                                    QFileDevice::ExeOther);
}

static QProcessEnvironment freshConfiguration(const QTemporaryDir& folder) {
    QProcessEnvironment environment = noDisplay();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), folder.path());
    return environment;
}

// "other" is in the client's hosts file and nobody remembers it: wake finds
// its MAC address as getmac does, wakes it and remembers it. A name whose
// computer does not answer is not woken.
void TestLanCommandLine::wakeByANameTheSystemResolves() {
    const QTemporaryDir config;
    const QProcessEnvironment environment = freshConfiguration(config);
    listen(9);
    const Run run = lanrouse({QStringLiteral("wake"), QStringLiteral("other")}, environment);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QCOMPARE(run.out, QStringList{QStringLiteral("OK: sent to 255.255.255.255:9 on eth0")});
    QString line;
    QVERIFY(listener->waitForLine(QStringLiteral("FROM"), TestLan::PeerLineMs, &line));
    QCOMPARE(line.split(QLatin1Char(' ')).at(5),
             QStringLiteral("ffffffffffff") + QStringLiteral("02005e000003").repeated(32));
    const Run list = lanrouse({QStringLiteral("list")}, environment);
    QVERIFY2(list.out.filter(QRegularExpression(
                                 QStringLiteral("^other +02-00-5E-00-00-03 +198\\.18\\.0\\.3 ")))
                     .size() == 1,
             qPrintable(describe(list)));

    const Run ghost = lanrouse({QStringLiteral("wake"), QStringLiteral("ghost")}, environment);
    QVERIFY2(ghost.exitCode == 1, qPrintable(describe(ghost)));
    QCOMPARE(ghost.err, QStringList{QStringLiteral("No MAC address found for 'ghost' "
                                                   "(198.18.0.99): Time Out")});
    QTest::qWait(300);
    QCOMPARE(listener->lines(QStringLiteral("FROM")).size(), 1);
}

// A NetBIOS name the scan found and remembered, which the system cannot
// resolve: getmac and ping reach the computer at its remembered address.
void TestLanCommandLine::rememberedNetBiosNameWorksEverywhere() {
    QFile manifest(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly), "needs the scan hosts: testlan --hosts N");
    QString address, mac, name;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (fields.size() >= 5 && fields.at(3) != QLatin1String("-")) {
            address = fields.at(0);
            mac = fields.at(1).toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
            name = fields.at(3);
            break;
        }
    }
    QVERIFY2(!name.isEmpty(), "no host with a NetBIOS name");
    int resolved = -1;
    TestLan::runIn("client", QStringLiteral("getent"), {QStringLiteral("hosts"), name}, &resolved);
    QVERIFY2(resolved != 0, qPrintable(name + QStringLiteral(" is resolved by the system")));
    QVERIFY2(nmbdAnswers(address), qPrintable(address));

    const QTemporaryDir config;
    const QProcessEnvironment environment = freshConfiguration(config);
    const Run scan = lanrouse(
        {QStringLiteral("scan"), address + QStringLiteral("/32"), QStringLiteral("--remember")},
        environment);
    QVERIFY2(scan.exitCode == 0 && scan.out.size() == 1 &&
                 scan.out.first().endsWith(QLatin1Char('\t') + name),
             qPrintable(describe(scan)));

    const Run getMac =
        lanrouse({QStringLiteral("getmac"), name, QStringLiteral("--json")}, environment);
    QVERIFY2(getMac.exitCode == 0 && getMac.out.size() == 1, qPrintable(describe(getMac)));
    const QJsonObject found = QJsonDocument::fromJson(getMac.out.first().toUtf8()).object();
    QCOMPARE(found.value(QStringLiteral("address")).toString(), address);
    QCOMPARE(found.value(QStringLiteral("mac")).toString(), mac);

    const Run ping = lanrouse({QStringLiteral("ping"), name.toLower()}, environment);
    QVERIFY2(ping.exitCode == 0, qPrintable(describe(ping)));
    QVERIFY2(ping.out.size() == 1 &&
                 ping.out.first().startsWith(QStringLiteral("Reply from %1: ").arg(address)),
             qPrintable(describe(ping)));

    // A name nobody knows is still "DNS Lookup Failed".
    const Run unknown =
        lanrouse({QStringLiteral("getmac"), QStringLiteral("LRHOST999")}, environment);
    QVERIFY2(unknown.exitCode == 1, qPrintable(describe(unknown)));
    QCOMPARE(unknown.err, QStringList{QStringLiteral("DNS Lookup Failed")});
}

void TestLanCommandLine::jsonResults() {
    const Run ping =
        lanrouse({QStringLiteral("--json"), QStringLiteral("ping"), QStringLiteral("target")});
    QVERIFY2(ping.exitCode == 0 && ping.out.size() == 1, qPrintable(describe(ping)));
    const QJsonObject reply = QJsonDocument::fromJson(ping.out.first().toUtf8()).object();
    QCOMPARE(reply.value(QStringLiteral("ok")).toBool(), true);
    QCOMPARE(reply.value(QStringLiteral("address")).toString(), TestLan::TargetAddress);
    QVERIFY(reply.value(QStringLiteral("status")).toString().startsWith(QStringLiteral("Reply")));

    const Run getMac =
        lanrouse({QStringLiteral("getmac"), QStringLiteral("target"), QStringLiteral("--json")});
    QVERIFY2(getMac.exitCode == 0 && getMac.out.size() == 1, qPrintable(describe(getMac)));
    const QJsonObject found = QJsonDocument::fromJson(getMac.out.first().toUtf8()).object();
    QCOMPARE(found.value(QStringLiteral("mac")).toString(), TestLan::TargetMac);
    QVERIFY(!found.value(QStringLiteral("organization")).toString().isEmpty());
}

void TestLanCommandLine::scanFindsTheLan_data() {
    QTest::addColumn<bool>("asNobody");
    // With CAP_NET_RAW its own ARP requests; without, the kernel's.
    QTest::newRow("root") << false;
    QTest::newRow("nobody") << true;
}

void TestLanCommandLine::scanFindsTheLan() {
    QFETCH(bool, asNobody);
    // The hosts the test LAN holds (tests/lan/testlan --hosts): address,
    // then "MAC name"; nmbd and avahi-daemon answer before the scan.
    QFile manifest(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly), "needs the scan hosts: testlan --hosts N");
    QMap<QString, QString> expected;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (fields.size() < 6)
            continue;
        const QString name = fields.at(3) != QLatin1String("-")   ? fields.at(3)
                             : fields.at(5) != QLatin1String("-") ? fields.at(5)
                             : fields.at(2) != QLatin1String("-") ? fields.at(2)
                                                                  : QString();
        expected.insert(fields.at(0),
                        fields.at(1).toUpper().replace(QLatin1Char(':'), QLatin1Char('-')) +
                            QLatin1Char(' ') + name);
        if (fields.at(3) != QLatin1String("-"))
            QVERIFY2(nmbdAnswers(fields.at(0)), qPrintable(fields.at(0)));
        if (fields.at(5) != QLatin1String("-"))
            QCOMPARE(multicastDnsName(fields.at(0)), fields.at(5) + QStringLiteral(".local"));
    }
    const QStringList arguments{QStringLiteral("scan"), QStringLiteral("--json")};
    std::unique_ptr<QProcess> process;
    if (asNobody) {
        process = std::make_unique<QProcess>();
        process->setProcessEnvironment(ofNobody(noDisplay()));
        process->start(QStringLiteral("setpriv"),
                       QStringList{QStringLiteral("--reuid=nobody"),
                                   QStringLiteral("--regid=nogroup"),
                                   QStringLiteral("--clear-groups"), program()} +
                           arguments);
    } else {
        process = start(arguments);
    }
    const Run run = finish(*process);
    QVERIFY2(run.exitCode == 0 && !run.out.isEmpty(), qPrintable(describe(run)));

    // Every host of 198.18.0.0/24 that is there, as the test LAN lists it,
    // this computer included, with the name it has: the NetBIOS name where
    // nmbd runs, else the multicast DNS name where avahi-daemon runs, else
    // the client's hosts file's. Not the ghost, nor the host behind the
    // router.
    QMap<QString, QString> found;
    for (const QString& line : run.out.mid(0, run.out.size() - 1)) {
        const QJsonObject computer = QJsonDocument::fromJson(line.toUtf8()).object();
        QVERIFY2(computer.contains(QStringLiteral("mac")), qPrintable(line));
        if (!computer.value(QStringLiteral("answering")).toBool())
            continue; // a computer an earlier test remembered
        const QString address = computer.value(QStringLiteral("address")).toString();
        found.insert(address, computer.value(QStringLiteral("mac")).toString() + QLatin1Char(' ') +
                                  computer.value(QStringLiteral("name")).toString());
        if (address == TestLan::TargetAddress) {
            QVERIFY(!computer.value(QStringLiteral("organization")).toString().isEmpty());
            QCOMPARE(computer.value(QStringLiteral("interface")).toString(),
                     QStringLiteral("eth0"));
        }
    }
    QCOMPARE(found, expected);

    const QJsonObject end = QJsonDocument::fromJson(run.out.last().toUtf8()).object();
    QCOMPARE(end.value(QStringLiteral("command")).toString(), QStringLiteral("scan"));
    QCOMPARE(end.value(QStringLiteral("exitStatus")).toInt(), 0);
    QCOMPARE(end.value(QStringLiteral("addresses")).toInt(), 254);
    QCOMPARE(end.value(QStringLiteral("found")).toInt(), expected.size());
}

// Into a list of its own: the computers earlier tests remembered (target,
// by getmac) keep their names, as scanRememberKeepsTheUsersComputers shows.
void TestLanCommandLine::scanRemembers() {
    const QTemporaryDir config;
    const QProcessEnvironment environment = freshConfiguration(config);
    const Run run = lanrouse(
        {QStringLiteral("scan"), QStringLiteral("198.18.0.0/30"), QStringLiteral("--remember")},
        environment);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    // 198.18.0.1 and .2: address, MAC, vendor and name separated by tabs.
    QVERIFY2(run.out.filter(QRegularExpression(QStringLiteral(
                                "^198\\.18\\.0\\.2\t00-1A-2B-3C-4D-5E\t[^\t]+\ttarget\\.lan$")))
                     .size() == 1,
             qPrintable(describe(run)));
    // Saved before the program ended.
    const Run list = lanrouse({QStringLiteral("list")}, environment);
    QVERIFY2(list.out.filter(QRegularExpression(QStringLiteral(
                                 "^target\\.lan +00-1A-2B-3C-4D-5E +198\\.18\\.0\\.2 ")))
                     .size() == 1,
             qPrintable(describe(list)));

    // A network behind the router is refused, and so is one too large.
    const Run routed = lanrouse({QStringLiteral("scan"), QStringLiteral("198.18.1.0/24")});
    QVERIFY2(routed.exitCode == 1 && routed.out.isEmpty(), qPrintable(describe(routed)));
    // Too large is a usage error, told as every other one.
    const Run large = lanrouse({QStringLiteral("scan"), QStringLiteral("198.18.0.0/15")});
    QVERIFY2(large.exitCode == 2 && large.out.isEmpty() && large.err.size() == 2,
             qPrintable(describe(large)));
    QCOMPARE(large.err.first(), QStringLiteral("lanrouse: 198.18.0.0/15 is too large to scan: a "
                                               "network of /16 or smaller can be scanned"));
    QVERIFY(large.err.last().startsWith(QStringLiteral("Usage: lanrouse ")));
}

void TestLanCommandLine::scanNamesByMulticastDns_data() {
    asRootAndAsNobody();
}

// The host whose only name is avahi-daemon's, asked by unicast to its UDP
// 5353: the name without ".local".
void TestLanCommandLine::scanNamesByMulticastDns() {
    QFETCH(bool, asNobody);
    QFile manifest(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly), "needs the scan hosts: testlan --hosts N");
    QString address, name;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (fields.size() >= 6 && fields.at(5) != QLatin1String("-")) {
            address = fields.at(0);
            name = fields.at(5);
            break;
        }
    }
    QVERIFY2(!name.isEmpty(), "no host with a multicast DNS name");
    QCOMPARE(multicastDnsName(address), name + QStringLiteral(".local"));

    const Run run = lanrouseAs(asNobody, {QStringLiteral("scan"), address + QStringLiteral("/32"),
                                          QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    const QList<QJsonObject> computers = scannedComputers(run);
    QVERIFY2(computers.size() == 1, qPrintable(describe(run)));
    QCOMPARE(computers.first().value(QStringLiteral("address")).toString(), address);
    QCOMPARE(computers.first().value(QStringLiteral("name")).toString(), name);
    QCOMPARE(computers.first().value(QStringLiteral("nameSource")).toString(),
             QStringLiteral("mdns"));

    const Run text =
        lanrouseAs(asNobody, {QStringLiteral("scan"), address + QStringLiteral("/32")});
    QVERIFY2(text.exitCode == 0 && text.out.size() == 1 &&
                 text.out.first().startsWith(address + QLatin1Char('\t')) &&
                 text.out.first().endsWith(QLatin1Char('\t') + name),
             qPrintable(describe(text)));
}

void TestLanCommandLine::scanReadsNetBiosNames_data() {
    QTest::addColumn<QString>("role"); // of tests/lan/testlan's peers
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asNobody");
    const QString muller = QStringLiteral("M\u00dcLLER");
    for (const bool asNobody : {false, true}) {
        const char* who = asNobody ? "nobody" : "root";
        QTest::addRow("UTF-8, %s", who) << QStringLiteral("netbios-utf8") << muller << asNobody;
        QTest::addRow("code page 850, %s", who)
            << QStringLiteral("netbios-cp850") << muller << asNobody;
        QTest::addRow("NUL-padded, %s", who)
            << QStringLiteral("netbios-nulpad") << QStringLiteral("NULPAD") << asNobody;
    }
}

// Node names as Windows and Samba hosts really send them, the name's
// octets in UTF-8 or the OEM code page, or padded with NULs.
void TestLanCommandLine::scanReadsNetBiosNames() {
    QFETCH(QString, role);
    QFETCH(QString, name);
    QFETCH(bool, asNobody);
    const QList<ScanPeer> peers = scanPeers(role);
    plug(peers);
    if (QTest::currentTestFailed())
        return;
    const ScanPeer& peer = peers.first();
    QVERIFY2(nmbdAnswers(peer.address), qPrintable(peer.address));

    const Run run =
        lanrouseAs(asNobody, {QStringLiteral("scan"), peer.address + QStringLiteral("/32"),
                              QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    const QList<QJsonObject> computers = scannedComputers(run);
    QVERIFY2(computers.size() == 1, qPrintable(describe(run)));
    QCOMPARE(computers.first().value(QStringLiteral("mac")).toString(), peer.mac);
    QCOMPARE(computers.first().value(QStringLiteral("name")).toString(), name);
    QCOMPARE(computers.first().value(QStringLiteral("nameSource")).toString(),
             QStringLiteral("netbios"));

    const Run text =
        lanrouseAs(asNobody, {QStringLiteral("scan"), peer.address + QStringLiteral("/32")});
    QVERIFY2(text.exitCode == 0 && text.out.size() == 1 &&
                 text.out.first().endsWith(QLatin1Char('\t') + name),
             qPrintable(describe(text)));
}

void TestLanCommandLine::scanDropsNamesThatCouldHideWhatTheySay_data() {
    QTest::addColumn<QByteArray>("name"); // the NetBIOS name's octets
    QTest::newRow("RLO") << QByteArray("PC\xe2\x80\xae"
                                       "EXE.PDF");
    QTest::newRow("line separator") << QByteArray("NAS\xe2\x80\xa8OK");
    QTest::newRow("zero-width space") << QByteArray("NAS\xe2\x80\x8b");
    QTest::newRow("leading byte-order mark") << QByteArray("\xef\xbb\xbfNAS");
    QTest::newRow("seven combining marks")
        << QByteArray("E\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81");
    QTest::newRow("C1 control") << QByteArray("PC\xc2\x9b"
                                              "31m");
}

// A host whose NetBIOS name could hide what it says is listed without it:
// nothing of it reaches standard output, the JSON included, and the scan
// says it dropped one name.
void TestLanCommandLine::scanDropsNamesThatCouldHideWhatTheySay() {
    QFETCH(QByteArray, name);
    const QList<ScanPeer> peers = scanPeers(QStringLiteral("any-name"));
    plug(peers);
    if (QTest::currentTestFailed())
        return;
    const ScanPeer& peer = peers.first();
    // From the client into the peer's own namespace.
    TestLan::HostProcess responder("client", QStringLiteral("ip"),
                                   {QStringLiteral("netns"), QStringLiteral("exec"), peer.netns,
                                    QStringLiteral("python3"), TestLan::script("nbns_responder.py"),
                                    QStringLiteral("name"), QString::fromLatin1(name.toHex())});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));

    const QString notice =
        QStringLiteral("lanrouse: Names that held characters that could hide what they say, not "
                       "used: 1");
    const QString range = peer.address + QStringLiteral("/32");
    const Run run = lanrouse({QStringLiteral("scan"), range, QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(!responder.lines(QStringLiteral("SENT")).isEmpty(), qPrintable(describe(run)));
    const QList<QJsonObject> computers = scannedComputers(run);
    QVERIFY2(computers.size() == 1, qPrintable(describe(run)));
    QCOMPARE(computers.first().value(QStringLiteral("mac")).toString(), peer.mac);
    QCOMPARE(computers.first().value(QStringLiteral("name")), QJsonValue());
    QVERIFY2(run.err.contains(notice), qPrintable(describe(run)));
    for (const QString& line : run.out + run.err)
        QVERIFY2(isShowableName(line), qPrintable(escapedText(line)));

    // ADDRESS, MAC, vendor, and "-": no name.
    const Run text = lanrouse({QStringLiteral("scan"), range});
    QVERIFY2(text.exitCode == 0 && text.out.size() == 1 &&
                 text.out.first().startsWith(peer.address + QLatin1Char('\t') + peer.mac) &&
                 text.out.first().endsWith(QStringLiteral("\t-")) &&
                 text.out.first().count(QLatin1Char('\t')) == 3,
             qPrintable(describe(text)));
    QVERIFY2(text.err.contains(notice), qPrintable(describe(text)));
    for (const QString& line : text.err)
        QVERIFY2(isShowableName(line), qPrintable(escapedText(line)));
}

void TestLanCommandLine::scanListsBothMacsOfAConflict_data() {
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("root") << false;
    // Without privilege the kernel resolves the address, and its neighbour
    // table holds one MAC address for it, the first answer's: the scan
    // cannot know of the other, and lists the address once, unmarked.
    QTest::newRow("nobody") << true;
}

// Two hosts answer for one address: both are listed, each marked, with the
// other's MAC address.
void TestLanCommandLine::scanListsBothMacsOfAConflict() {
    QFETCH(bool, asNobody);
    const QList<ScanPeer> peers = scanPeers(QStringLiteral("conflict"));
    QCOMPARE(peers.size(), 2);
    plug(peers);
    if (QTest::currentTestFailed())
        return;
    const QString address = peers.first().address;
    const QString range = address + QStringLiteral("/32");

    const Run run = lanrouseAs(asNobody, {QStringLiteral("scan"), range, QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    const QList<QJsonObject> computers = scannedComputers(run);
    if (asNobody) {
        QVERIFY2(computers.size() == 1, qPrintable(describe(run)));
        const QJsonObject& only = computers.first();
        QCOMPARE(only.value(QStringLiteral("address")).toString(), address);
        QVERIFY2(only.value(QStringLiteral("mac")).toString() == peers.at(0).mac ||
                     only.value(QStringLiteral("mac")).toString() == peers.at(1).mac,
                 qPrintable(describe(run)));
        QCOMPARE(only.value(QStringLiteral("conflict")), QJsonValue(false));
        QCOMPARE(only.value(QStringLiteral("otherMacs")), QJsonValue(QJsonArray()));
        return;
    }
    QVERIFY2(computers.size() == 2, qPrintable(describe(run)));
    QSet<QString> macs;
    for (const QJsonObject& computer : computers) {
        QCOMPARE(computer.value(QStringLiteral("address")).toString(), address);
        QCOMPARE(computer.value(QStringLiteral("conflict")), QJsonValue(true));
        const QString mac = computer.value(QStringLiteral("mac")).toString();
        const QString other = mac == peers.at(0).mac ? peers.at(1).mac : peers.at(0).mac;
        QCOMPARE(computer.value(QStringLiteral("otherMacs")), QJsonValue(QJsonArray{other}));
        macs.insert(mac);
    }
    QCOMPARE(macs, (QSet<QString>{peers.at(0).mac, peers.at(1).mac}));

    // ADDRESS, MAC, vendor, name ("-": none), then the mark.
    const Run text = lanrouseAs(asNobody, {QStringLiteral("scan"), range});
    QVERIFY2(text.exitCode == 0, qPrintable(describe(text)));
    QStringList marked;
    for (const ScanPeer& peer : peers)
        marked << text.out.filter(
            QRegularExpression(QStringLiteral("^%1\t%2\t[^\t]+\t-\tconflict$")
                                   .arg(QRegularExpression::escape(address), peer.mac)));
    QVERIFY2(marked.size() == 2 && text.out.size() == 2, qPrintable(describe(text)));
}

// Which of the two is the computer at the address cannot be known: neither
// is remembered, and the scan says so.
void TestLanCommandLine::scanRememberSkipsAConflict() {
    const QList<ScanPeer> peers = scanPeers(QStringLiteral("conflict"));
    QCOMPARE(peers.size(), 2);
    plug(peers);
    if (QTest::currentTestFailed())
        return;
    const QString address = peers.first().address;
    const QTemporaryDir config;
    const QProcessEnvironment environment = freshConfiguration(config);
    const Run run = lanrouse(
        {QStringLiteral("scan"), address + QStringLiteral("/32"), QStringLiteral("--remember")},
        environment);
    QVERIFY2(run.exitCode == 0 && run.out.size() == 2, qPrintable(describe(run)));
    QVERIFY2(!run.err.filter(address).isEmpty(), qPrintable(describe(run)));
    QVERIFY2(!contentOf(computersFile(config.path())).contains(address.toLatin1()),
             contentOf(computersFile(config.path())).constData());
    for (const ScanPeer& peer : peers)
        QVERIFY2(!contentOf(computersFile(config.path())).contains(peer.mac.toLatin1()),
                 qPrintable(peer.mac));
    const Run list = lanrouse({QStringLiteral("list")}, environment);
    QVERIFY2(list.out.filter(address).isEmpty(), qPrintable(describe(list)));
}

void TestLanCommandLine::scanRememberKeepsTheUsersComputers_data() {
    asRootAndAsNobody();
}

// What the network calls its hosts changes none of the user's computers:
// STUDIO, typed by hand with a relay, is another MAC address than the host
// whose multicast DNS name is studio; target, found by getmac, calls
// itself target.lan; 198.18.0.11, found by getmac of that address, is
// another host than the target, whose NetBIOS name is "198.18.0.11". Two
// scans over them leave one entry each, STUDIO's relay its own.
void TestLanCommandLine::scanRememberKeepsTheUsersComputers() {
    QFETCH(bool, asNobody);
    QFile manifest(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QVERIFY2(manifest.open(QIODevice::ReadOnly), "needs the scan hosts: testlan --hosts N");
    QString studio, studioMac, elevenMac;
    for (const QByteArray& line : manifest.readAll().split('\n')) {
        const QStringList fields = QString::fromLatin1(line).split(QLatin1Char('\t'));
        if (fields.size() < 6)
            continue;
        const QString mac = fields.at(1).toUpper().replace(QLatin1Char(':'), QLatin1Char('-'));
        if (fields.at(5) == QLatin1String("studio")) {
            studio = fields.at(0);
            studioMac = mac;
        } else if (fields.at(0) == QLatin1String("198.18.0.11")) {
            elevenMac = mac;
        }
    }
    QVERIFY2(!studio.isEmpty() && !elevenMac.isEmpty(), "needs studio and 198.18.0.11");
    QCOMPARE(multicastDnsName(studio), QStringLiteral("studio.local"));
    QTemporaryDir config;
    QVERIFY(shareWithNobody(config));
    const QProcessEnvironment environment = freshConfiguration(config);
    const auto run = [&](const QStringList& arguments) {
        return lanrouseAs(asNobody, arguments, environment);
    };
    for (const QStringList& arguments :
         {QStringList{"remember", "STUDIO", "02-00-5E-00-00-40", "--ip", "198.18.0.77", "--via",
                      "root@relay1"},
          QStringList{"getmac", "target"}, QStringList{"getmac", "198.18.0.11"}}) {
        const Run made = run(arguments);
        QVERIFY2(made.exitCode == 0, qPrintable(describe(made)));
    }
    TestLan::HostProcess responder(
        "target", QStringLiteral("python3"),
        {TestLan::script("nbns_responder.py"), QStringLiteral("address")});
    QVERIFY(responder.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));

    for (int round = 1; round <= 2; ++round) {
        const Run studioScan = run({"scan", studio + QStringLiteral("/32"), "--remember"});
        QVERIFY2(studioScan.exitCode == 0 && studioScan.out.size() == 1,
                 qPrintable(describe(studioScan)));
        QVERIFY2(studioScan.err.contains(
                     round == 1
                         ? QStringLiteral("lanrouse: %1 (%2) is remembered as studio-2: studio "
                                          "is another computer's name")
                               .arg(studio, studioMac)
                         : QStringLiteral("lanrouse: %1 (%2) is remembered as studio-2; its "
                                          "name on the network is studio")
                               .arg(studio, studioMac)),
                 qPrintable(describe(studioScan)));
        const Run targetScan = run({"scan", "198.18.0.2/32", "--remember"});
        QVERIFY2(targetScan.exitCode == 0 && targetScan.out.size() == 1 &&
                     targetScan.out.first().endsWith(QStringLiteral("\ttarget.lan")),
                 qPrintable(describe(targetScan)));
        QVERIFY2(targetScan.err.contains(QStringLiteral(
                     "lanrouse: 198.18.0.2 (00-1A-2B-3C-4D-5E) is remembered as target; its name "
                     "on the network is target.lan")),
                 qPrintable(describe(targetScan)));
    }
    QVERIFY2(!responder.lines(QStringLiteral("SENT")).isEmpty(), "the target was not asked");

    const Run list = run({"list", "--json"});
    QVERIFY2(list.exitCode == 0, qPrintable(describe(list)));
    QStringList remembered;
    for (const QString& line : list.out) {
        const QJsonObject computer = QJsonDocument::fromJson(line.toUtf8()).object();
        if (computer.value(QStringLiteral("source")).toString() != QLatin1String("remembered"))
            continue;
        remembered << QStringList{computer.value(QStringLiteral("name")).toString(),
                                  computer.value(QStringLiteral("mac")).toString(),
                                  computer.value(QStringLiteral("lastAddress")).toString(),
                                  computer.value(QStringLiteral("via")).toString()}
                          .join(QLatin1Char(' '));
    }
    remembered.sort();
    QStringList expected{QStringLiteral("STUDIO 02-00-5E-00-00-40 198.18.0.77 root@relay1"),
                         QStringLiteral("studio-2 %1 %2 ").arg(studioMac, studio),
                         QStringLiteral("target 00-1A-2B-3C-4D-5E 198.18.0.2 "),
                         QStringLiteral("198.18.0.11 %1 198.18.0.11 ").arg(elevenMac)};
    expected.sort();
    QCOMPARE(remembered, expected);

    // The address is the computer remembered under it.
    const Run wake = run({"wake", "198.18.0.11", "--json"});
    QVERIFY2(wake.exitCode == 0 && !wake.out.isEmpty(), qPrintable(describe(wake)));
    QCOMPARE(QJsonDocument::fromJson(wake.out.last().toUtf8())
                 .object()
                 .value(QStringLiteral("mac"))
                 .toString(),
             elevenMac);
}

void TestLanCommandLine::scanRemembersTwoHostsOfOneName_data() {
    asRootAndAsNobody();
}

// The target and the other host both call themselves RASPBERRYPI, as two
// boards with their factory name do: both are remembered, the second under
// a name of its own, and the notice says which.
void TestLanCommandLine::scanRemembersTwoHostsOfOneName() {
    QFETCH(bool, asNobody);
    const QString name = QStringLiteral("RASPBERRYPI");
    const QStringList responderArguments{TestLan::script("nbns_responder.py"),
                                         QStringLiteral("name"),
                                         QString::fromLatin1(name.toLatin1().toHex())};
    TestLan::HostProcess target("target", QStringLiteral("python3"), responderArguments);
    TestLan::HostProcess other("other", QStringLiteral("python3"), responderArguments);
    QVERIFY(target.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    QVERIFY(other.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    QTemporaryDir config;
    QVERIFY(shareWithNobody(config));
    const QProcessEnvironment environment = freshConfiguration(config);

    // 198.18.0.2 and .3, both hosts of a /31.
    const Run scan = lanrouseAs(asNobody, {"scan", "198.18.0.2/31", "--remember"}, environment);
    QVERIFY2(scan.exitCode == 0 && scan.out.size() == 2, qPrintable(describe(scan)));
    QVERIFY2(scan.err.filter(QStringLiteral("is remembered as RASPBERRYPI-2: RASPBERRYPI is "
                                            "another computer's name"))
                     .size() == 1,
             qPrintable(describe(scan)));
    const Run list = lanrouseAs(asNobody, {"list"}, environment);
    QStringList remembered;
    for (const QString& line : list.out) {
        if (line.startsWith(QLatin1String("RASPBERRYPI")))
            remembered << line.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) +
                              QLatin1Char(' ') +
                              line.section(QLatin1Char(' '), 1, 1, QString::SectionSkipEmpty);
    }
    remembered.sort();
    QCOMPARE(remembered.size(), 2);
    QCOMPARE(remembered.first().section(QLatin1Char(' '), 0, 0), name);
    QCOMPARE(remembered.last().section(QLatin1Char(' '), 0, 0), name + QStringLiteral("-2"));
    QStringList macs{remembered.first().section(QLatin1Char(' '), 1),
                     remembered.last().section(QLatin1Char(' '), 1)};
    macs.sort();
    QCOMPARE(macs, (QStringList{TestLan::TargetMac, QStringLiteral("02-00-5E-00-00-03")}));
}

void TestLanCommandLine::scanMarksUnaskedReplies_data() {
    QTest::addColumn<bool>("asNobody");
    QTest::newRow("root") << false;
    // Without privilege the kernel resolves the addresses and takes the
    // first reply that comes for an answer: nothing tells an unasked one.
    QTest::newRow("nobody") << true;
}

// The other host sends the client ARP replies for 198.18.0.76 every 20 ms,
// asked or not, and the same for 198.18.0.91 from the broadcast MAC
// address; nobody holds either address. The scan of the LAN never lists
// .91. With its own requests it marks .76 unasked, with the count, and
// does not remember it; no other computer is marked, though the kernel
// asks each host found for the name queries; and a scan of .76 alone marks
// it too.
void TestLanCommandLine::scanMarksUnaskedReplies() {
    QFETCH(bool, asNobody);
    const QString poisoned = QStringLiteral("198.18.0.76");
    const QString group = QStringLiteral("198.18.0.91");
    const QString otherMac = QStringLiteral("02-00-5E-00-00-03");
    const QByteArray manifest = contentOf(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    QVERIFY2(!manifest.isEmpty(), "needs the scan hosts: testlan --hosts N");
    for (const QString& address : {poisoned, group})
        QVERIFY2(!manifest.contains((address + QLatin1Char('\t')).toLatin1()), qPrintable(address));
    TestLan::HostProcess chatter("other", QStringLiteral("python3"),
                                 {TestLan::script("arp_unasked.py"), TestLan::ClientAddress,
                                  QStringLiteral("02:00:5e:00:00:01"), QStringLiteral("20"),
                                  poisoned, group + QStringLiteral("=ff:ff:ff:ff:ff:ff")});
    QVERIFY(chatter.waitForLine(QStringLiteral("READY"), 30000));
    // The kernel's entries of the two are gone for the scans that follow.
    const auto forget = qScopeGuard([&] {
        for (const QString& address : {poisoned, group})
            QProcess::execute(QStringLiteral("ip"),
                              {QStringLiteral("neigh"), QStringLiteral("flush"),
                               QStringLiteral("to"), address, QStringLiteral("dev"),
                               QStringLiteral("eth0")});
    });
    const QTemporaryDir config;
    QStringList arguments{QStringLiteral("scan"), QStringLiteral("--json")};
    if (!asNobody)
        arguments << QStringLiteral("--remember");
    const Run run =
        lanrouseAs(asNobody, arguments, asNobody ? noDisplay() : freshConfiguration(config));
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QStringList listed, marked;
    int count = 0;
    for (const QJsonObject& computer : scannedComputers(run)) {
        const QString host = computer.value(QStringLiteral("address")).toString() +
                             QLatin1Char(' ') + computer.value(QStringLiteral("mac")).toString();
        listed << host;
        QVERIFY2(computer.value(QStringLiteral("unasked")).isBool(), qPrintable(host));
        if (computer.value(QStringLiteral("unasked")).toBool()) {
            marked << host;
            count = computer.value(QStringLiteral("unaskedReplies")).toInt();
        } else {
            QCOMPARE(computer.value(QStringLiteral("unaskedReplies")), QJsonValue(0));
        }
    }
    QVERIFY2(listed.filter(group).isEmpty(), qPrintable(describe(run)));
    QVERIFY2(listed.contains(poisoned + QLatin1Char(' ') + otherMac), qPrintable(describe(run)));
    if (asNobody) {
        QCOMPARE(marked, QStringList());
        return;
    }
    QCOMPARE(marked, QStringList{poisoned + QLatin1Char(' ') + otherMac});
    QVERIFY2(count > 10, qPrintable(describe(run)));
    QVERIFY2(run.err.filter(QStringLiteral("lanrouse: %1 (%2) is not remembered: it sends ARP "
                                           "replies nobody asked for")
                                .arg(poisoned, otherMac))
                     .size() == 1,
             qPrintable(describe(run)));
    const QByteArray remembered = contentOf(computersFile(config.path()));
    QVERIFY2(remembered.contains("00-1A-2B-3C-4D-5E") && !remembered.contains(poisoned.toLatin1()),
             remembered.constData());

    // ADDRESS, MAC, vendor, name ("-": none), then the mark.
    const Run text = lanrouse({QStringLiteral("scan"), poisoned + QStringLiteral("/32")});
    QVERIFY2(text.exitCode == 0 && text.out.size() == 1 &&
                 text.out.first().startsWith(poisoned + QLatin1Char('\t') + otherMac) &&
                 text.out.first().endsWith(QStringLiteral("\tunasked")),
             qPrintable(describe(text)));
}

// The client's neighbour table still holds a host that has gone (its
// entry is a few seconds old) and one that stayed and answers echo: a scan
// without privilege, which reads the kernel's resolution, must not take
// the first entry for an answer, lists the second, and does not wait for
// the kernel's own check of the first (some seconds).
void TestLanCommandLine::scanWithoutPrivilegeOmitsAHostThatLeft() {
    const QList<ScanPeer> peers = scanPeers(QStringLiteral("leaving"));
    plug(peers);
    if (QTest::currentTestFailed())
        return;
    const ScanPeer& peer = peers.first();
    // A scan host that answers echo, other than this client.
    QString stayed;
    const QByteArray manifest = contentOf(QString::fromLocal8Bit(qgetenv("LANROUSE_SCAN_HOSTS")));
    for (const QByteArray& line : manifest.split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() >= 5 && fields.at(4) == "echo" &&
            fields.at(0) != TestLan::ClientAddress.toLatin1()) {
            stayed = QString::fromLatin1(fields.at(0));
            break;
        }
    }
    QVERIFY2(!stayed.isEmpty(), "needs the scan hosts: testlan --hosts N");
    for (const QString& address : {peer.address, stayed})
        QCOMPARE(QProcess::execute(QStringLiteral("ping"),
                                   {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                                    QStringLiteral("2"), address}),
                 0);
    QVERIFY2(neighbourEntry(peer.address).contains(peer.mac.toLower().replace(u'-', u':')),
             qPrintable(neighbourEntry(peer.address)));
    QVERIFY(setLinkUp(peer.netns, false));
    QTest::qWait(2000);
    const QString entry = neighbourEntry(peer.address);
    QVERIFY2(entry.contains(QStringLiteral("lladdr")), qPrintable(entry)); // still there
    QVERIFY2(neighbourEntry(stayed).contains(QStringLiteral("lladdr")),
             qPrintable(neighbourEntry(stayed)));

    QElapsedTimer clock;
    clock.start();
    const Run run = lanrouseAs(true, {QStringLiteral("scan"), QStringLiteral("--json")});
    const qint64 elapsed = clock.elapsed();
    qInfo("unprivileged scan of the /24 with a host that left: %lld ms",
          static_cast<long long>(elapsed));
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    bool targetFound = false;
    bool stayedFound = false;
    for (const QJsonObject& computer : scannedComputers(run)) {
        const QString address = computer.value(QStringLiteral("address")).toString();
        targetFound = targetFound || address == TestLan::TargetAddress;
        stayedFound = stayedFound ||
                      (address == stayed && computer.value(QStringLiteral("answering")).toBool() &&
                       computer.value(QStringLiteral("confirmed")).toBool());
        // Listed only if remembered, as a computer that did not answer.
        QVERIFY2(address != peer.address ||
                     !computer.value(QStringLiteral("answering")).toBool(true),
                 qPrintable(describe(run)));
    }
    QVERIFY2(targetFound, qPrintable(describe(run)));
    QVERIFY2(stayedFound, qPrintable(stayed + QLatin1Char('\n') + describe(run)));
    // The kernel's check of the entry takes 8 s and more (delay_first_probe_time
    // + ucast_solicit x retrans_time_ms); the scan asks its host itself.
    QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
}

void TestLanCommandLine::unsavedComputersFailTheCommand_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("learnt"); // a key of the final object that is still there
    QTest::newRow("scan --remember of 40 and more")
        << QStringList{QStringLiteral("scan"), QStringLiteral("--remember")}
        << QStringLiteral("found");
    QTest::newRow("getmac") << QStringList{QStringLiteral("getmac"), QStringLiteral("target-pc")}
                            << QStringLiteral("mac");
    // A wake by name remembers the computer as used now.
    QTest::newRow("wake by name") << QStringList{QStringLiteral("wake"),
                                                 QStringLiteral("target-pc")}
                                  << QStringLiteral("destinations");
}

// What could not be remembered is said once, with the file and why, and the
// command fails; what it learnt is printed still.
void TestLanCommandLine::unsavedComputersFailTheCommand() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, learnt);
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QByteArray known("00-1A-2B-3C-4D-5E  198.18.0.2  2026-12-16T09:55:00Z  target-pc\n");
    QVERIFY(writeFile(computersFile(config.path()), known));
    const Run run = lanrouseWithReadOnlyConfig(config.path(),
                                               arguments + QStringList{QStringLiteral("--json")});
    QVERIFY2(run.exitCode == 1, qPrintable(describe(run)));
    const QString line = QStringLiteral("lanrouse: could not save %1: Read-only file system")
                             .arg(computersFile(config.path()));
    QVERIFY2(run.err.filter(QStringLiteral("save")) == QStringList{line},
             qPrintable(describe(run)));
    QVERIFY2(!run.out.isEmpty(), qPrintable(describe(run)));
    const QJsonObject result = QJsonDocument::fromJson(run.out.last().toUtf8()).object();
    QCOMPARE(result.value(QStringLiteral("command")).toString(), arguments.first());
    QCOMPARE(result.value(QStringLiteral("ok")).toBool(true), false);
    QCOMPARE(result.value(QStringLiteral("exitStatus")).toInt(), 1);
    QCOMPARE(result.value(QStringLiteral("status")).toString(), line.mid(10));
    QVERIFY2(result.contains(learnt), qPrintable(run.out.last()));
    if (arguments.first() == QLatin1String("scan"))
        QVERIFY2(run.out.size() > 40, qPrintable(describe(run)));
    else
        QCOMPARE(result.value(QStringLiteral("mac")).toString(), TestLan::TargetMac);
    QCOMPARE(contentOf(computersFile(config.path())), known);
}

// A hand-edited computers.conf with a bad line among good ones: the others
// are listed, the bad one is named, and it stays in the file, as it was,
// when the list is saved.
void TestLanCommandLine::badLineIsNamedAndKept() {
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString file = computersFile(config.path());
    const QByteArray typo("00-1A-2B-3C-4D-ZZ  -  2026-12-16T09:55:00Z  typo");
    const QByteArray content = "# mine\n"
                               "02-00-5E-00-00-03  198.18.0.3  2026-12-16T09:55:00Z  other-pc\n" +
                               typo + "\n02-00-5E-00-00-04  -  2026-12-15T09:55:00Z  old box\n";
    QVERIFY(writeFile(file, content));
    const QString notice =
        QStringLiteral(
            "lanrouse: Could not read line 3 of %1 (bad MAC address); it is kept as it is")
            .arg(file);

    const Run list = lanrouse({QStringLiteral("list")}, withConfig(config.path()));
    QVERIFY2(list.exitCode == 0, qPrintable(describe(list)));
    QVERIFY2(list.out.size() == 3 && list.out.at(1).startsWith(QStringLiteral("other-pc ")) &&
                 list.out.at(2).startsWith(QStringLiteral("old box ")),
             qPrintable(describe(list)));
    QCOMPARE(list.err, QStringList{notice});
    QCOMPARE(contentOf(file), content);

    const Run found = lanrouse({QStringLiteral("getmac"), QStringLiteral("target-pc")},
                               withConfig(config.path()));
    QVERIFY2(found.exitCode == 0, qPrintable(describe(found)));
    QCOMPARE(found.err, QStringList{notice});
    const QByteArray saved = contentOf(file);
    QVERIFY2(saved.contains('\n' + typo + '\n'), saved.constData());
    const auto parsed = ComputerListFile::parse(saved);
    QCOMPARE(parsed.badLines, QList<QByteArray>{typo});
    QCOMPARE(parsed.computers.size(), 3);
    QCOMPARE(parsed.computers.first().name, QStringLiteral("target-pc"));
}

void TestLanCommandLine::helpAndVersionWithoutDisplay() {
    const Run version = lanrouse({QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringList{QStringLiteral("lanrouse 1.0.1")});
    const Run help = lanrouse({QStringLiteral("-h")});
    QCOMPARE(help.exitCode, 0);
    QVERIFY(help.out.first().startsWith(QStringLiteral("Usage: lanrouse")));
    const Run vendor = lanrouse({QStringLiteral("vendor"), TargetMAC});
    QVERIFY2(vendor.exitCode == 0 && !vendor.out.isEmpty(), qPrintable(describe(vendor)));
    const Run list = lanrouse({QStringLiteral("list")});
    QVERIFY2(list.exitCode == 0 && !list.out.isEmpty(), qPrintable(describe(list)));
}

void TestLanCommandLine::commandsLoadNoGuiLibrary() {
    // The dynamic loader names every library it opens, dlopen()ed ones included.
    QProcessEnvironment environment = noDisplay();
    environment.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("ping"), QStringLiteral("target")},
          QStringList{QStringLiteral("getmac"), QStringLiteral("target")},
          QStringList{QStringLiteral("wake"), TargetMAC}}) {
        const Run run = lanrouse(arguments, environment);
        QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
        const QString loaded = run.err.join(QLatin1Char('\n'));
        QVERIFY(loaded.contains(QStringLiteral("libQt6Core")));
        QVERIFY2(!loaded.contains(QStringLiteral("libQt6Gui")), qPrintable(arguments.join(' ')));
        QVERIFY2(!loaded.contains(QStringLiteral("libQt6Widgets")),
                 qPrintable(arguments.join(' ')));
    }
}

QTEST_GUILESS_MAIN(TestLanCommandLine)
#include "tst_lan_CommandLine.moc"
