// The command line without a network: its parser, and each command run on
// the engine (scan: the network scan) with fake services and a fake list of
// known computers.
#include "FakeScanServices.h"
#include "cli/CommandLine.h"
#include "cli/CommandRunner.h"
#include "core/ActionController.h"
#include "core/ForeignText.h"
#include "core/KnownComputers.h"
#include "core/NetworkScan.h"
#include "platform/OuiTable.h"
#include "platform/SshWakeRelay.h"
#include "platform/TableVendorLookup.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <memory>

namespace {

using Kind = CommandLine::Kind;
using CommandKind = CommandLine::Command;

const QString Mac = QStringLiteral("00:1a:2b:3c:4d:5e");
// The one line of a failed save, as FakeComputers fails.
// The scan's NetBIOS socket cannot be opened in these tests: each scan says so first.
const QString NoNetBiosLine =
    QStringLiteral("lanrouse: NetBIOS and multicast DNS names cannot be asked: no NetBIOS here");
const QString UnsavedLine =
    QStringLiteral("lanrouse: could not save /home/user/.config/computers.conf: Permission denied");
const QString WakeUpHex =
    QStringLiteral("ffffffffffff") + QStringLiteral("001a2b3c4d5e").repeated(32);

MacAddress macOf(const char* text) {
    MacAddress mac{};
    std::size_t cursor = 0;
    parseMacAddress(text, cursor, mac);
    return mac;
}

} // namespace

Q_DECLARE_METATYPE(CommandLine::Kind)
Q_DECLARE_METATYPE(CommandLine::Command)
Q_DECLARE_METATYPE(FakeComputers::Save)

namespace {

// The rows of a command that remembers: how its saves end, with --json or
// not, and the exit status that follows.
void addSaveRows() {
    QTest::addColumn<FakeComputers::Save>("save");
    QTest::addColumn<bool>("json");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("saved at once") << FakeComputers::Save::AtOnce << false << 0;
    // The command ends when the save has: nothing remembered is lost.
    QTest::newRow("saved later") << FakeComputers::Save::Later << false << 0;
    // What was learnt is printed still; the command failed to remember it,
    // which is said once.
    QTest::newRow("not saved") << FakeComputers::Save::Fails << false << 1;
    QTest::newRow("--json, saved later") << FakeComputers::Save::Later << true << 0;
    QTest::newRow("--json, not saved") << FakeComputers::Save::Fails << true << 1;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    void parses_data();
    void parses();
    void wakeOptions();
    void usageErrors_data();
    void usageErrors();

    void init();
    void cleanup();
    void wakeSendsOneDatagramByDefault();
    void wakeByNameUsesTheKnownComputer_data();
    void wakeByNameUsesTheKnownComputer();
    void wakeRefusals_data();
    void wakeRefusals();
    void wakeByAResolvedName_data();
    void wakeByAResolvedName();
    void wakeOfAnAddressMeansThatAddress_data();
    void wakeOfAnAddressMeansThatAddress();
    void wakeRepeats();
    void wakeWaitsForTheFirstReply();
    void interruptEndsTheWait();
    void statusOfTheRememberedComputers();
    void statusJsonAndUnknownNames();
    void statusOfAMacNotRememberedIsAUsageError();
    void statusResolvesEveryNameAtOnce();
    void interruptEndsTheStatusCheck_data();
    void interruptEndsTheStatusCheck();
    void getMacPrintsAndRemembers_data();
    void getMacPrintsAndRemembers();
    void getMacFailure();
    void pingJson();
    void vendor_data();
    void vendor();
    void outcomesForScripts_data();
    void outcomesForScripts();
    void list();
    void scanPrintsEachComputerWhenSettled();
    void scanJson();
    void scanOutcomes_data();
    void scanOutcomes();
    void scanRemembersTheAnsweringOnly_data();
    void scanRemembersTheAnsweringOnly();
    void scanMarksUnaskedReplies_data();
    void scanMarksUnaskedReplies();
    void interruptStopsTheScan();
    void remember_data();
    void remember();
    void rememberJson();
    void forget_data();
    void forget();
    void listShowsTheRelays();
    void wakeThroughTheRelay_data();
    void wakeThroughTheRelay();
    void wakeThroughTheRelayFails_data();
    void wakeThroughTheRelayFails();
    void wakeThroughTheRelayWaits();
    void relayThatNeverAnswers();
    void interruptEndsTheRelay();

private:
    CommandLine command(const QStringList& arguments) {
        return parseCommandLine(QStringList{QStringLiteral("lanrouse")} + arguments);
    }
    int runToEnd(const QStringList& arguments, int milliseconds = 5000);
    // The names looked up by the resolvers status made, and the one of name.
    QStringList namesLookedUp() const;
    FakeNames* lookupOf(const QString& name) const;

    std::unique_ptr<FakeNetworkServices> fakes;
    FakeVendors vendors;
    FakeComputers computers;
    QString vendorFailure;
    std::unique_ptr<ActionController> engine;
    std::unique_ptr<FakeScanServices> scanFakes;
    std::unique_ptr<NetworkScan> scan;
    std::unique_ptr<UpCheck> upCheck;
    std::unique_ptr<CommandRunner> runner;
    // The resolvers status made, one a name, in the order made.
    QList<QPointer<FakeNames>> madeNames;
    QStringList out, err;
    const CommandOutput output{[this](const QString& line) { out << line; },
                               [this](const QString& line) { err << line; }};
};

// --- The parser ------------------------------------------------------------

void TestCommandLine::parses_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<CommandKind>("command");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("json");
    QTest::newRow("nothing: the window")
        << QStringList{} << Kind::Window << CommandKind::None << "" << false;
    QTest::newRow("session restore: the window")
        << QStringList{"-session", "1234"} << Kind::Window << CommandKind::None << "" << false;
    QTest::newRow("-platform: the window") << QStringList{"-platform", "offscreen"} << Kind::Window
                                           << CommandKind::None << "" << false;
    QTest::newRow("-h") << QStringList{"-h"} << Kind::Help << CommandKind::None << "" << false;
    QTest::newRow("--help") << QStringList{"--help"} << Kind::Help << CommandKind::None << ""
                            << false;
    QTest::newRow("a command's help")
        << QStringList{"wake", "--help"} << Kind::Help << CommandKind::Wake << "" << false;
    QTest::newRow("-v") << QStringList{"-v"} << Kind::Version << CommandKind::None << "" << false;
    QTest::newRow("--version") << QStringList{"--version"} << Kind::Version << CommandKind::None
                               << "" << false;
    QTest::newRow("wake") << QStringList{"wake", Mac} << Kind::Command << CommandKind::Wake << Mac
                          << false;
    QTest::newRow("--json first") << QStringList{"--json", "ping", "host"} << Kind::Command
                                  << CommandKind::Ping << "host" << true;
    QTest::newRow("--json last") << QStringList{"getmac", "host", "--json"} << Kind::Command
                                 << CommandKind::GetMac << "host" << true;
    QTest::newRow("vendor") << QStringList{"vendor", Mac} << Kind::Command << CommandKind::Vendor
                            << Mac << false;
    QTest::newRow("list") << QStringList{"list"} << Kind::Command << CommandKind::List << ""
                          << false;
    QTest::newRow("scan") << QStringList{"scan"} << Kind::Command << CommandKind::Scan << ""
                          << false;
    QTest::newRow("scan a network")
        << QStringList{"scan", "198.18.0.0/24", "--json"} << Kind::Command << CommandKind::Scan
        << "198.18.0.0/24" << true;
    QTest::newRow("status of every remembered computer")
        << QStringList{"status"} << Kind::Command << CommandKind::Status << "" << false;
    QTest::newRow("scan's help") << QStringList{"scan", "--help"} << Kind::Help << CommandKind::Scan
                                 << "" << false;
    QTest::newRow("remember") << QStringList{"remember", "far-pc", Mac, "--via", "root@gw:2222"}
                              << Kind::Command << CommandKind::Remember << "far-pc" << false;
    QTest::newRow("forget") << QStringList{"forget", "far-pc", "--json"} << Kind::Command
                            << CommandKind::Forget << "far-pc" << true;
    QTest::newRow("wake through a relay") << QStringList{"wake", Mac, "--via", "gw"}
                                          << Kind::Command << CommandKind::Wake << Mac << false;
    QTest::newRow("a target after --") << QStringList{"ping", "--", "-odd"} << Kind::Command
                                       << CommandKind::Ping << "-odd" << false;
}

void TestCommandLine::parses() {
    QFETCH(QStringList, arguments);
    QFETCH(Kind, kind);
    QFETCH(CommandKind, command);
    QFETCH(QString, target);
    QFETCH(bool, json);
    const CommandLine parsed = this->command(arguments);
    QVERIFY2(parsed.kind == kind, qPrintable(parsed.error));
    QCOMPARE(parsed.command, command);
    QCOMPARE(parsed.target, target);
    QCOMPARE(parsed.json, json);
    if (kind == Kind::Help)
        QVERIFY(parsed.helpText.startsWith(QStringLiteral("Usage: lanrouse")));
}

void TestCommandLine::wakeOptions() {
    const CommandLine plain = command({QStringLiteral("wake"), Mac});
    QCOMPARE(plain.port, 9);
    QCOMPARE(plain.count, 1);
    QVERIFY(plain.ip.isEmpty());
    QVERIFY(!plain.waitSeconds);

    const CommandLine all =
        command({"wake", Mac, "--ip", "192.168.1.255", "--port", "7", "--count", "3", "--interval",
                 "200", "--wait", "10", "--interface", "wlan0"});
    QCOMPARE(all.kind, Kind::Command);
    QCOMPARE(all.ip, QStringLiteral("192.168.1.255"));
    QCOMPARE(all.interfaceName, QStringLiteral("wlan0"));
    QCOMPARE(all.port, 7);
    QCOMPARE(all.count, 3);
    QCOMPARE(all.intervalMs, 200);
    QCOMPARE(all.waitSeconds, std::optional<int>(10));

    QVERIFY(!command({"getmac", "host", "--no-arp"}).useArp);
    QVERIFY(!command({"getmac", "host", "--no-nbtstat"}).useNetBios);
    QVERIFY(command({"getmac", "host"}).useArp);

    const CommandLine everything = command({"scan"});
    QVERIFY(!everything.scanNetwork);
    QVERIFY(everything.interfaceName.isEmpty());
    QVERIFY(!everything.remember);
    // The host bits of the address are dropped, as ip(8) shows a route's.
    const CommandLine part =
        command({"scan", "198.18.0.77/25", "--interface", "eth1", "--remember"});
    QCOMPARE(part.kind, Kind::Command);
    QVERIFY(part.scanNetwork);
    QCOMPARE(part.scanNetwork->address, 0xC6120000u);
    QCOMPARE(part.scanNetwork->prefixLength, 25);
    QCOMPARE(part.interfaceName, QStringLiteral("eth1"));
    QVERIFY(part.remember);
}

void TestCommandLine::usageErrors_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    QTest::newRow("unknown command") << QStringList{"frobnicate"} << "Unknown command";
    QTest::newRow("no command") << QStringList{"--json"} << "No command";
    QTest::newRow("no target") << QStringList{"wake"} << "wake needs TARGET";
    QTest::newRow("two hosts") << QStringList{"ping", "a", "b"} << "Unexpected argument 'b'";
    QTest::newRow("list takes none") << QStringList{"list", "x"} << "Unexpected argument";
    QTest::newRow("another command's option") << QStringList{"ping", "h", "--port", "7"} << "port";
    QTest::newRow("unknown option")
        << QStringList{"wake", Mac, "--frob"} << "Unknown option '--frob'.";
    QTest::newRow("unknown option with a value")
        << QStringList{"wake", Mac, "--frob=2"} << "Unknown option '--frob'.";
    QTest::newRow("unknown short option")
        << QStringList{"ping", "h", "-x"} << "Unknown option '-x'.";
    QTest::newRow("unknown options")
        << QStringList{"ping", "h", "--frob", "-x"} << "Unknown options: --frob, -x.";
    QTest::newRow("option without value") << QStringList{"wake", Mac, "--port"} << "port";
    QTest::newRow("port 0") << QStringList{"wake", Mac, "--port", "0"} << "--port";
    QTest::newRow("port 65536") << QStringList{"wake", Mac, "--port", "65536"} << "--port";
    QTest::newRow("port not a number") << QStringList{"wake", Mac, "--port", "9x"} << "--port";
    QTest::newRow("count 0") << QStringList{"wake", Mac, "--count", "0"} << "--count";
    QTest::newRow("count too many") << QStringList{"wake", Mac, "--count", "101"} << "--count";
    QTest::newRow("negative interval")
        << QStringList{"wake", Mac, "--interval", "-1"} << "--interval";
    QTest::newRow("wait 0") << QStringList{"wake", Mac, "--wait", "0"} << "--wait";
    QTest::newRow("getmac with no method")
        << QStringList{"getmac", "host", "--no-arp", "--no-nbtstat"} << "no way";
    QTest::newRow("interface without a name")
        << QStringList{"wake", Mac, "--interface="} << "--interface";
    QTest::newRow("scan: an address alone")
        << QStringList{"scan", "198.18.0.0"} << "'198.18.0.0' is no network";
    QTest::newRow("scan: three octets") << QStringList{"scan", "198.18.0/24"} << "is no network";
    QTest::newRow("scan: prefix 33") << QStringList{"scan", "198.18.0.0/33"} << "is no network";
    QTest::newRow("scan: a signed prefix")
        << QStringList{"scan", "198.18.0.0/+24"} << "is no network";
    QTest::newRow("scan: an empty network") << QStringList{"scan", ""} << "is no network";
    QTest::newRow("scan: two networks")
        << QStringList{"scan", "198.18.0.0/24", "198.18.1.0/24"} << "Unexpected argument";
    QTest::newRow("scan: wake's option") << QStringList{"scan", "--port", "7"} << "port";
    QTest::newRow("scan: unknown option") << QStringList{"scan", "--frob"} << "'--frob'";
    QTest::newRow("scan: too large")
        << QStringList{"scan", "10.0.0.0/8"}
        << "10.0.0.0/8 is too large to scan: a network of /16 or smaller can be scanned";
    QTest::newRow("scan: --remember elsewhere")
        << QStringList{"getmac", "host", "--remember"} << "remember";
    QTest::newRow("status: --timeout 0") << QStringList{"status", "--timeout", "0"} << "--timeout";
    QTest::newRow("status: wake's option") << QStringList{"status", "--wait", "2"} << "wait";
    QTest::newRow("remember: no MAC")
        << QStringList{"remember", "pc"} << "remember needs NAME MAC.";
    QTest::newRow("remember: three") << QStringList{"remember", "pc", Mac, "x"} << "Unexpected";
    QTest::newRow("remember: wake's option")
        << QStringList{"remember", "pc", Mac, "--port", "7"} << "port";
    QTest::newRow("forget: no name") << QStringList{"forget"} << "forget needs NAME.";
    QTest::newRow("a relay that is an option")
        << QStringList{"wake", Mac, "--via", "-oProxyCommand=sh"}
        << "'-oProxyCommand=sh' is no relay: give an ssh destination, for example user@host or "
           "host:port.";
    QTest::newRow("a relay with a shell character")
        << QStringList{"remember", "pc", Mac, "--via", "gw;reboot"} << "is no relay";
    QTest::newRow("an empty relay") << QStringList{"wake", Mac, "--via="} << "is no relay";
    // Quoted escaped: what was typed may be a terminal's control.
    QTest::newRow("a relay with a line separator")
        << QStringList{"remember", "pc", Mac, "--via", QStringLiteral("gw\u2028x")}
        << "'gw\\u2028x' is no relay";
    QTest::newRow("--via with --local")
        << QStringList{"wake", Mac, "--via", "gw", "--local"} << "--via and --local";
    QTest::newRow("--via with --interface")
        << QStringList{"wake", Mac, "--via", "gw", "--interface", "eth0"}
        << "--via and --interface";
    QTest::newRow("--local elsewhere") << QStringList{"getmac", "h", "--local"} << "local";
    QTest::newRow("scan: interface without a name")
        << QStringList{"scan", "--interface="} << "--interface";
}

void TestCommandLine::usageErrors() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const CommandLine parsed = command(arguments);
    QCOMPARE(parsed.kind, Kind::UsageError);
    QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    // For scripts: the exit status printed is the one the program ends with.
    QStringList withJson = arguments;
    // Before any option that takes a value, which would take it as its own.
    if (!withJson.contains(QStringLiteral("--json")))
        withJson.insert(std::min<qsizetype>(1, withJson.size()), QStringLiteral("--json"));
    const CommandLine wrong = command(withJson);
    QCOMPARE(wrong.kind, Kind::UsageError);
    const int exitStatus = reportUsageError(wrong, output);
    QCOMPARE(exitStatus, 2);
    QCOMPARE(out.size(), 1);
    const QJsonObject printed = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(printed.value(QStringLiteral("exitStatus")).toInt(-1), exitStatus);
    QCOMPARE(printed.value(QStringLiteral("ok")).toBool(true), false);
    QCOMPARE(printed.value(QStringLiteral("status")).toString(), wrong.error);
}

// --- The commands on fake services ---------------------------------------

void TestCommandLine::init() {
    fakes = std::make_unique<FakeNetworkServices>();
    computers.clear();
    vendorFailure.clear();
    out.clear();
    err.clear();
    engine = std::make_unique<ActionController>(ActionController::Services{
        fakes->services(), vendors, [] { return std::uint16_t(7); }, nullptr, &fakes->relay});
    upCheck = std::make_unique<UpCheck>(fakes->upProbe, fakes->neighbours);
    // The scan on the same vendors and computers as the runner; the client
    // is 198.18.0.1/24 on eth0. No NetBIOS: the names come from the system.
    scanFakes = std::make_unique<FakeScanServices>();
    scanFakes->interfaces = {{2, QStringLiteral("eth0"), {{0xC6120001, 24}}}};
    scanFakes->nameQueries.openFailure = QStringLiteral("no NetBIOS here");
    FakeScanServices& scanServices = *scanFakes;
    scan = std::make_unique<NetworkScan>(NetworkScan::Services{
        scanServices.sweep, scanServices.nameQueries, scanServices.hostNames, vendors, &computers,
        [&scanServices] { return scanServices.interfaces; }, [] { return std::uint16_t(9); }});
    runner = std::make_unique<CommandRunner>(
        Command::Services{*engine, computers, vendors, [this] { return vendorFailure; }, scan.get(),
                          upCheck.get(),
                          [this] {
                              // Each answers as the engine's fake would.
                              auto names = std::make_unique<FakeNames>();
                              names->hosts = fakes->names.hosts;
                              madeNames << names.get();
                              return names;
                          }},
        output);
    madeNames.clear();
}

QStringList TestCommandLine::namesLookedUp() const {
    QStringList looked;
    for (const QPointer<FakeNames>& names : madeNames)
        if (names)
            looked << names->lookups;
    return looked;
}

FakeNames* TestCommandLine::lookupOf(const QString& name) const {
    for (const QPointer<FakeNames>& names : madeNames)
        if (names && names->lookups.contains(name))
            return names;
    return nullptr;
}

void TestCommandLine::cleanup() {
    runner.reset();
    upCheck.reset();
    scan.reset();
    scanFakes.reset();
    engine.reset();
    fakes.reset();
}

int TestCommandLine::runToEnd(const QStringList& arguments, int milliseconds) {
    const CommandLine parsed = command(arguments);
    if (parsed.kind != Kind::Command)
        return -1;
    runner->run(parsed);
    (void)QTest::qWaitFor([this] { return runner->isDone(); }, milliseconds);
    return runner->isDone() ? runner->exitCode() : -1;
}

void TestCommandLine::wakeSendsOneDatagramByDefault() {
    QCOMPARE(runToEnd({"wake", " 00-1A-2B-3C-4D-5E "}), 0);
    QCOMPARE(fakes->udp.sent, QStringList{QStringLiteral("255.255.255.255:9 ") + WakeUpHex});
    QCOMPARE(out, QStringList{QStringLiteral("OK: sent to 255.255.255.255:9 on eth0")});
    QVERIFY(err.isEmpty());
    QVERIFY(computers.remembered.isEmpty()); // no name to remember it by
}

void TestCommandLine::wakeByNameUsesTheKnownComputer_data() {
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QString>("remembered");
    QTest::addColumn<FakeComputers::Save>("save");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("ethers"); // the name is an /etc/ethers entry's
    // The broadcast address reached it, but is not its own: the list keeps
    // the address it had.
    QTest::newRow("broadcast") << "192.168.1.255"
                               << "Study-PC 00-1A-2B-3C-4D-5E " << FakeComputers::Save::AtOnce << 0
                               << false;
    QTest::newRow("its own address")
        << "192.168.1.30"
        << "Study-PC 00-1A-2B-3C-4D-5E 192.168.1.30" << FakeComputers::Save::AtOnce << 0 << false;
    // Remembered too, with the address it was reached at, which the file
    // cannot hold.
    QTest::newRow("named in /etc/ethers")
        << "192.168.1.30"
        << "Study-PC 00-1A-2B-3C-4D-5E 192.168.1.30" << FakeComputers::Save::AtOnce << 0 << true;
    // Woken, but not remembered as used now.
    QTest::newRow("not saved") << "192.168.1.30"
                               << "Study-PC 00-1A-2B-3C-4D-5E 192.168.1.30"
                               << FakeComputers::Save::Fails << 1 << false;
}

void TestCommandLine::wakeByNameUsesTheKnownComputer() {
    QFETCH(QString, ip);
    QFETCH(QString, remembered);
    QFETCH(FakeComputers::Save, save);
    QFETCH(int, exitCode);
    QFETCH(bool, ethers);
    computers.save = save;
    computers.computers << KnownComputer{QStringLiteral("Study-PC"),
                                         macOf("00-1A-2B-3C-4D-5E"),
                                         ethers ? QString() : QStringLiteral("192.168.1.20"),
                                         {},
                                         ethers ? KnownComputer::Source::Ethers
                                                : KnownComputer::Source::Remembered};
    fakes->udp.interfaces = {{3, QStringLiteral("eth1"), {{0xC0A8010A, 24}}}};
    QCOMPARE(runToEnd({"wake", "study-pc", "--ip", ip, "--port", "7"}), exitCode);
    QCOMPARE(fakes->udp.sent, QStringList{ip + QStringLiteral(":7 ") + WakeUpHex});
    QVERIFY(fakes->udp.broadcast == DatagramSocket::Broadcast::AlsoDirected);
    QCOMPARE(computers.remembered, QStringList{remembered});
    QCOMPARE(out.size(), 1);
    QCOMPARE(err, exitCode == 0 ? QStringList() : QStringList{UnsavedLine});
}

void TestCommandLine::wakeRefusals_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    QTest::newRow("short MAC") << QStringList{"wake", "00:1a:2b:3c:4d"} << "Incorrect MAC Address";
    QTest::newRow("unknown name") << QStringList{"wake", "nobody"} << "No computer is known";
    QTest::newRow("bad address") << QStringList{"wake", Mac, "--ip", "1.2.3"}
                                 << "Incorrect IP Address";
    QTest::newRow("wait with nobody to ping")
        << QStringList{"wake", Mac, "--wait", "5"} << "--wait needs the computer's own address";
    QTest::newRow("wait on a broadcast address")
        << QStringList{"wake", Mac, "--ip", "198.18.0.255", "--wait", "5"} << "--wait needs";
    QTest::newRow("a seventh octet")
        << QStringList{"wake", "00:1a:2b:3c:4d:5e:6f"} << "Incorrect MAC Address";
    QTest::newRow("a trailing separator")
        << QStringList{"wake", "00:1a:2b:3c:4d:5e:"} << "Incorrect MAC Address";
    QTest::newRow("a letter for a digit")
        << QStringList{"wake", "00:1a:2b:3c:4d:5g"} << "Incorrect MAC Address";
    QTest::newRow("a letter for a digit, hyphens")
        << QStringList{"wake", "00-1A-2B-3C-4D-5G"} << "Incorrect MAC Address";
    // A name is resolved only once the rest of the input is right.
    QTest::newRow("a name and a bad address")
        << QStringList{"wake", "desk", "--ip", "1.2.3"} << "Incorrect IP Address";
}

void TestCommandLine::wakeRefusals() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    fakes->names.hosts =
        QMap<QString, QString>{{QStringLiteral("desk"), QStringLiteral("10.0.0.5")}};
    QCOMPARE(runToEnd(arguments), 2);
    QVERIFY2(err.join(' ').contains(message), qPrintable(err.join(' ')));
    QVERIFY(fakes->udp.sent.isEmpty());
    QVERIFY(fakes->neighbours.asked.isEmpty());
    QVERIFY(out.isEmpty());
    // Only a name that is no MAC address is looked up.
    const QStringList looked = fakes->names.lookups;
    QCOMPARE(looked,
             arguments.at(1) == QLatin1String("nobody") ? QStringList{"nobody"} : QStringList{});
}

// A name the system resolves but nobody remembers: its MAC address is
// found as getmac finds it (and remembered), then it is woken.
void TestCommandLine::wakeByAResolvedName_data() {
    QTest::addColumn<bool>("arpAnswers");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("its MAC address found") << true << 0;
    QTest::newRow("no MAC address found") << false << 1;
}

void TestCommandLine::wakeByAResolvedName() {
    QFETCH(bool, arpAnswers);
    QFETCH(int, exitCode);
    fakes->names.hosts =
        QMap<QString, QString>{{QStringLiteral("desk"), QStringLiteral("10.0.0.5")}};
    runner->run(command({"wake", "desk", "--json"}));
    QCOMPARE(fakes->names.lookups, QStringList{"desk"});
    QCOMPARE(fakes->neighbours.asked, QList<std::uint32_t>{0x0A000005u});
    if (arpAnswers) {
        fakes->neighbours.answer(
            {NeighbourAnswer::Outcome::Found, QByteArray::fromHex("001a2b3c4d5e"), 0});
    } else {
        fakes->neighbours.answer({NeighbourAnswer::Outcome::NoAnswer, {}, 0});
        // The node-status query is answered by a datagram that is no reply.
        fakes->udp.answer(QByteArray(10, '\0'), 0x0A000005u, 137);
    }
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), exitCode);
    QCOMPARE(out.size(), 1);
    const QJsonObject result = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(result.value("command").toString(), QStringLiteral("wake"));
    QCOMPARE(result.value("exitStatus").toInt(), exitCode);
    const QStringList woken = fakes->udp.sent.filter(QStringLiteral("255.255.255.255:9 "));
    if (!arpAnswers) {
        QVERIFY(woken.isEmpty());
        QVERIFY2(result.value("status").toString().startsWith(
                     QStringLiteral("No MAC address found for 'desk' (10.0.0.5): ")),
                 qPrintable(result.value("status").toString()));
        QVERIFY(computers.remembered.isEmpty());
        return;
    }
    QCOMPARE(woken, QStringList{QStringLiteral("255.255.255.255:9 ") + WakeUpHex});
    QCOMPARE(result.value("name").toString(), QStringLiteral("desk"));
    QCOMPARE(result.value("mac").toString(), QStringLiteral("00-1A-2B-3C-4D-5E"));
    QCOMPARE(computers.remembered, (QStringList{QStringLiteral("desk 00-1A-2B-3C-4D-5E 10.0.0.5"),
                                                QStringLiteral("desk 00-1A-2B-3C-4D-5E ")}));
}

// A dotted quad is that address: a computer remembered under it (as Get
// MAC of an address remembers one) is woken only while the address is its
// own; else the address's MAC address is found, and the computer
// remembered under it stays as it was.
void TestCommandLine::wakeOfAnAddressMeansThatAddress_data() {
    QTest::addColumn<QString>("lastAddress"); // of the computer remembered as 198.18.0.11
    QTest::addColumn<bool>("itsComputer");
    QTest::newRow("its own address") << "198.18.0.11" << true;
    QTest::newRow("no address") << "" << true;
    QTest::newRow("another address") << "198.18.0.40" << false;
}

void TestCommandLine::wakeOfAnAddressMeansThatAddress() {
    QFETCH(QString, lastAddress);
    QFETCH(bool, itsComputer);
    computers.computers << KnownComputer{
        QStringLiteral("198.18.0.11"), macOf("00-1A-2B-3C-4D-60"), lastAddress, {}};
    runner->run(command({"wake", "198.18.0.11", "--json"}));
    if (!itsComputer) {
        QTRY_COMPARE(fakes->neighbours.asked, QList<std::uint32_t>{0xC612000Bu});
        fakes->neighbours.answer(
            {NeighbourAnswer::Outcome::Found, QByteArray::fromHex("001a2b3c4d5e"), 0});
    }
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    const QString woken =
        itsComputer ? QStringLiteral("001a2b3c4d60") : QStringLiteral("001a2b3c4d5e");
    QCOMPARE(fakes->udp.sent.filter(QStringLiteral("255.255.255.255:9 ")),
             QStringList{QStringLiteral("255.255.255.255:9 ffffffffffff") + woken.repeated(32)});
    const QJsonObject result = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(result.value("mac").toString(), itsComputer ? QStringLiteral("00-1A-2B-3C-4D-60")
                                                         : QStringLiteral("00-1A-2B-3C-4D-5E"));
    if (itsComputer) {
        QVERIFY(fakes->neighbours.asked.isEmpty());
        return;
    }
    // Neither the Get MAC nor the wake gave its entry to the other computer.
    QVERIFY2(computers.remembered.isEmpty(), qPrintable(computers.remembered.join(", ")));
}

void TestCommandLine::wakeRepeats() {
    QCOMPARE(runToEnd({"wake", Mac, "--count", "3", "--interval", "10"}), 0);
    QCOMPARE(fakes->udp.sent.size(), 3);
    QVERIFY(!fakes->udp.isOpen);
    QCOMPARE(out, QStringList{QStringLiteral("OK: sent to 255.255.255.255:9 on eth0")});
}

void TestCommandLine::wakeWaitsForTheFirstReply() {
    runner->run(command({"wake", Mac, "--ip", "10.0.0.5", "--wait", "10", "--json"}));
    QCOMPARE(out.size(), 1);
    QTRY_COMPARE(fakes->upProbe.probed, QList<std::uint32_t>{0x0A000005u});
    QVERIFY(!runner->isDone()); // a silent round waits for the next
    QTRY_COMPARE_WITH_TIMEOUT(fakes->upProbe.probed.size(), 2, 2000);
    fakes->upProbe.answer(0x0A000005u, UpAnswer::Kind::Tcp, 3389);
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    const QJsonObject wait = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(wait.value("command").toString(), QStringLiteral("wait"));
    QCOMPARE(wait.value("status").toString(), QStringLiteral("Up after 1 s (TCP 3389)"));
    QCOMPARE(wait.value("answeredBy").toString(), QStringLiteral("tcp/3389"));
    // Behind no router the fakes' table is not asked: nothing checked.
    QCOMPARE(wait.value("macChecked").toBool(), false);
}

void TestCommandLine::interruptEndsTheWait() {
    runner->run(command({"wake", Mac, "--ip", "10.0.0.5", "--wait", "10"}));
    QTRY_COMPARE(fakes->upProbe.probed.size(), 1);
    runner->interrupt();
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 130);
    QCOMPARE(err, QStringList{QStringLiteral("Action Canceled")});
    QVERIFY(fakes->upProbe.forgotten.contains(0x0A000005u));
    QTest::qWait(1200);
    QCOMPARE(fakes->upProbe.probed.size(), 1); // nothing more is sent
}

// Every remembered computer at once, printed in the order asked: one by
// its remembered address, one whose address the resolver finds, one the
// resolver does not know.
void TestCommandLine::statusOfTheRememberedComputers() {
    const auto remembered = [](const char* name, const char* mac, const char* address) {
        return KnownComputer{QString::fromLatin1(name), *macFromText(QString::fromLatin1(mac)),
                             QString::fromLatin1(address), QDateTime::currentDateTimeUtc(),
                             KnownComputer::Source::Remembered};
    };
    computers.computers = {remembered("desk", "00:1a:2b:3c:4d:5e", "10.0.0.5"),
                           remembered("laptop", "00:1a:2b:3c:4d:60", ""),
                           remembered("gone", "00:1a:2b:3c:4d:61", "")};
    runner->run(command({"status", "--timeout", "1"}));
    // Both names are looked up at once.
    QTRY_COMPARE(namesLookedUp(), (QStringList{QStringLiteral("laptop"), QStringLiteral("gone")}));
    lookupOf(QStringLiteral("laptop"))->answer(QStringLiteral("10.0.0.6"));
    lookupOf(QStringLiteral("gone"))->fail();
    QTRY_COMPARE(fakes->upProbe.probed.size(), 2);
    fakes->upProbe.answer(0x0A000006u, UpAnswer::Kind::Echo);
    QVERIFY(out.isEmpty()); // desk, asked first, is not settled yet
    QTRY_VERIFY_WITH_TIMEOUT(runner->isDone(), 3000);
    QCOMPARE(runner->exitCode(), 3);
    QCOMPARE(out, (QStringList{QStringLiteral("desk\t10.0.0.5\tno reply"),
                               QStringLiteral("laptop\t10.0.0.6\tup (echo)"),
                               QStringLiteral("gone\t-\tunknown address")}));
}

void TestCommandLine::statusJsonAndUnknownNames() {
    runner->run(command({"status", "10.0.0.5", "--json"}));
    QTRY_COMPARE(fakes->upProbe.probed.size(), 1);
    fakes->upProbe.answer(0x0A000005u, UpAnswer::Kind::Tcp, 445);
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(out.size(), 2);
    const QJsonObject row = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(row.value("state").toString(), QStringLiteral("up"));
    QCOMPARE(row.value("answeredBy").toString(), QStringLiteral("tcp/445"));
    const QJsonObject result = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(result.value("exitStatus").toInt(), 0);
    QCOMPARE(result.value("up").toInt(), 1);

    // A name neither remembered nor resolved is a usage error; nothing is checked.
    cleanup();
    init();
    runner->run(command({"status", "10.0.0.5", "nobody"}));
    QTRY_COMPARE(namesLookedUp(), QStringList{QStringLiteral("nobody")});
    lookupOf(QStringLiteral("nobody"))->fail();
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 2);
    QCOMPARE(err, QStringList{QStringLiteral("No computer is known as 'nobody'")});
    // The check of the address, begun meanwhile, has ended; nothing is printed.
    QCOMPARE(fakes->upProbe.forgotten, fakes->upProbe.probed);
    QTest::qWait(1200);
    QVERIFY(fakes->upProbe.probed.size() <= 1);
    QVERIFY(out.isEmpty());
}

// A MAC address is a remembered computer's or nobody's: nothing to check.
void TestCommandLine::statusOfAMacNotRememberedIsAUsageError() {
    QCOMPARE(runToEnd({"status", "00-11-22-33-44-55"}), 2);
    QCOMPARE(err, QStringList{QStringLiteral("No computer is known as '00-11-22-33-44-55'")});
    QVERIFY(out.isEmpty());
    QVERIFY(fakes->upProbe.probed.isEmpty());
    QVERIFY(namesLookedUp().isEmpty());
}

// Every name is looked up at once, and joins the check when it is found; a
// name not resolved when the check's time is up has an unknown address, and
// the command ends then whatever the resolver does.
void TestCommandLine::statusResolvesEveryNameAtOnce() {
    const auto remembered = [](const char* name, const char* mac) {
        return KnownComputer{QString::fromLatin1(name), *macFromText(QString::fromLatin1(mac)),
                             QString(), QDateTime::currentDateTimeUtc(),
                             KnownComputer::Source::Remembered};
    };
    computers.computers = {remembered("slow", "00:1a:2b:3c:4d:5e"),
                           remembered("quick", "00:1a:2b:3c:4d:60"),
                           remembered("lost", "00:1a:2b:3c:4d:61")};
    QElapsedTimer clock;
    clock.start();
    runner->run(command({"status", "--timeout", "1"}));
    QTRY_COMPARE(namesLookedUp(), (QStringList{QStringLiteral("slow"), QStringLiteral("quick"),
                                               QStringLiteral("lost")}));
    lookupOf(QStringLiteral("quick"))->answer(QStringLiteral("10.0.0.6"));
    QTRY_COMPARE(fakes->upProbe.probed, QList<Ipv4Address>{0x0A000006u});
    fakes->upProbe.answer(0x0A000006u, UpAnswer::Kind::Echo);
    QVERIFY(out.isEmpty()); // slow, first, is not known yet
    QTRY_VERIFY_WITH_TIMEOUT(runner->isDone(), 5000);
    qInfo("status ended after %lld ms", static_cast<long long>(clock.elapsed()));
    QVERIFY(clock.elapsed() >= 1000);
    QCOMPARE(runner->exitCode(), 3);
    QCOMPARE(out, (QStringList{QStringLiteral("slow\t-\tunknown address"),
                               QStringLiteral("quick\t10.0.0.6\tup (echo)"),
                               QStringLiteral("lost\t-\tunknown address")}));
    QCOMPARE(err, (QStringList{QStringLiteral("lanrouse: 'slow': name not resolved within 1 s"),
                               QStringLiteral("lanrouse: 'lost': name not resolved within 1 s")}));
    // A late answer changes nothing.
    if (FakeNames* slow = lookupOf(QStringLiteral("slow")))
        slow->answer(QStringLiteral("10.0.0.5"));
    QCOMPARE(fakes->upProbe.probed.size(), 1);
}

// Ctrl+C during status ends what is under way at once; nothing is printed
// after it, neither a row nor the error of a target not known.
void TestCommandLine::interruptEndsTheStatusCheck_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("probed");
    QTest::newRow("while checking") << QStringList{"status", "10.0.0.5"} << 1;
    QTest::newRow("before a target is found unknown, json")
        << QStringList{"status", "00:11:22:33:44:55", "--json"} << 0;
}

void TestCommandLine::interruptEndsTheStatusCheck() {
    QFETCH(QStringList, arguments);
    QFETCH(int, probed);
    runner->run(command(arguments));
    // The target not known is told from the event loop: not before this.
    if (probed > 0)
        QTRY_COMPARE(fakes->upProbe.probed.size(), probed);
    runner->interrupt();
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 130);
    QCOMPARE(err, QStringList{QStringLiteral("Action Canceled")});
    QTest::qWait(1200);
    QCOMPARE(err.size(), 1);
    QCOMPARE(fakes->upProbe.probed.size(), probed); // nothing more is sent
    if (!arguments.contains(QStringLiteral("--json"))) {
        QVERIFY(fakes->upProbe.forgotten.contains(0x0A000005u));
        QVERIFY(out.isEmpty());
        return;
    }
    QCOMPARE(out.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(out.first().toUtf8()).object(),
             QJsonDocument::fromJson(R"({"command":"status","ok":false,"exitStatus":130,
                 "status":"Action Canceled"})")
                 .object());
}

void TestCommandLine::getMacPrintsAndRemembers_data() {
    addSaveRows();
}

void TestCommandLine::getMacPrintsAndRemembers() {
    QFETCH(FakeComputers::Save, save);
    QFETCH(bool, json);
    QFETCH(int, exitCode);
    computers.save = save;
    runner->run(command(json ? QStringList{"getmac", "10.0.0.5", "--json"}
                             : QStringList{"getmac", "10.0.0.5"}));
    NeighbourAnswer found;
    found.outcome = NeighbourAnswer::Outcome::Found;
    found.linkAddress = QByteArray::fromHex("001a2b3c4d5e");
    fakes->neighbours.answer(found);
    QCOMPARE(computers.remembered,
             QStringList{QStringLiteral("10.0.0.5 00-1A-2B-3C-4D-5E 10.0.0.5")});
    if (save == FakeComputers::Save::Later) {
        QVERIFY(!runner->isDone());
        // The final object waits for the save: it tells how that ended.
        QCOMPARE(out.size(), json ? 0 : 1);
        QTRY_VERIFY(runner->isDone());
    }
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), exitCode);
    QCOMPARE(err, exitCode == 0 ? QStringList() : QStringList{UnsavedLine});
    QCOMPARE(out.size(), 1);
    if (!json) {
        QCOMPARE(out.first(), QStringLiteral("00-1A-2B-3C-4D-5E  Example Maker"));
        return;
    }
    const QJsonObject result = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(result.value("mac").toString(), QStringLiteral("00-1A-2B-3C-4D-5E"));
    QCOMPARE(result.value("organization").toString(), QStringLiteral("Example Maker"));
    QCOMPARE(result.value("ok").toBool(), exitCode == 0);
    QCOMPARE(result.value("exitStatus").toInt(), exitCode);
    QCOMPARE(result.value("status").toString(),
             exitCode == 0 ? QStringLiteral("OK") : UnsavedLine.mid(10));
}

void TestCommandLine::getMacFailure() {
    runner->run(command({"getmac", "10.0.0.99", "--no-nbtstat"}));
    NeighbourAnswer none;
    none.outcome = NeighbourAnswer::Outcome::NoAnswer;
    fakes->neighbours.answer(none);
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 1);
    QCOMPARE(err, QStringList{QStringLiteral("MAC Address not Available")});
    QVERIFY(out.isEmpty());
    QVERIFY(computers.remembered.isEmpty());
}

void TestCommandLine::pingJson() {
    runner->run(command({"ping", "10.0.0.5", "--json"}));
    EchoOutcome reply;
    reply.replied = true;
    reply.from = 0x0A000005u;
    reply.dataSize = 64;
    reply.ttl = 64;
    fakes->pinger.answer(reply);
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(out.size(), 1);
    const QJsonObject object = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(object.value("command").toString(), QStringLiteral("ping"));
    QCOMPARE(object.value("ok").toBool(), true);
    QCOMPARE(object.value("address").toString(), QStringLiteral("10.0.0.5"));
    QCOMPARE(object.value("status").toString(),
             QStringLiteral("Reply from 10.0.0.5: bytes=64 time=0ms TTL=64"));
}

void TestCommandLine::vendor_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("failure");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QStringList>("printed");
    QTest::newRow("known") << QStringList{"vendor", Mac} << "" << 0
                           << QStringList{"Example Maker", "1 Main St"};
    QTest::newRow("unknown") << QStringList{"vendor", "02:00:00:00:00:01"} << "" << 0
                             << QStringList{"unknown"};
    QTest::newRow("json") << QStringList{"vendor", Mac, "--json"} << "" << 0
                          << QStringList{"{\"postalAddress\":\"1 Main St\",\"command\":\"vendor\","
                                         "\"known\":true,\"mac\":\"00-1A-2B-3C-4D-5E\","
                                         "\"organization\":\"Example Maker\","
                                         "\"vendorKind\":\"registered\",\"exitStatus\":0}"};
    QTest::newRow("bad MAC") << QStringList{"vendor", "00:1a"} << "" << 2 << QStringList{};
    QTest::newRow("no list") << QStringList{"vendor", Mac} << "Cannot open file" << 1
                             << QStringList{};
}

void TestCommandLine::vendor() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, failure);
    QFETCH(int, exitCode);
    QFETCH(QStringList, printed);
    vendorFailure = failure;
    QCOMPARE(runToEnd(arguments), exitCode);
    if (printed.size() == 1 && printed.first().startsWith('{'))
        QCOMPARE(QJsonDocument::fromJson(out.first().toUtf8()),
                 QJsonDocument::fromJson(printed.first().toUtf8()));
    else
        QCOMPARE(out, printed);
    QCOMPARE(err.isEmpty(), exitCode == 0);
}

// What a script reads of each outcome: the first line of standard output
// (text, or the JSON object compared key by key) and the exit status.
void TestCommandLine::outcomesForScripts_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    const QString forgotten = QStringLiteral("198.18.0.20");
    QTest::newRow("wake a forgotten computer: its network's broadcast")
        << QStringList{"wake", Mac, "--ip", forgotten} << 0 << "OK: sent to 198.18.0.255:9 on eth0";
    QTest::newRow("wake a forgotten computer, json")
        << QStringList{"wake", Mac, "--ip", forgotten, "--json"} << 0
        << R"({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5E","address":"198.18.0.255",
              "port":9,"count":1,"via":null,"ok":true,"status":"OK","exitStatus":0,
              "destinations":[{"address":"198.18.0.255","port":9,"interface":"eth0"}]})";
    QTest::newRow("wake on two networks")
        << QStringList{"wake", Mac} << 0 << "OK: sent to 255.255.255.255:9 on eth0, wlan0";
    QTest::newRow("wake on two networks, json")
        << QStringList{"wake", Mac, "--json"} << 0
        << R"({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5E",
              "address":"255.255.255.255","port":9,"count":1,"via":null,"ok":true,"status":"OK",
              "exitStatus":0,"destinations":[
                {"address":"255.255.255.255","port":9,"interface":"eth0"},
                {"address":"255.255.255.255","port":9,"interface":"wlan0"}]})";
    QTest::newRow("wake on one interface") << QStringList{"wake", Mac, "--interface", "wlan0"} << 0
                                           << "OK: sent to 255.255.255.255:9 on wlan0";
    QTest::newRow("an interface that cannot broadcast")
        << QStringList{"wake", Mac, "--interface", "tun0", "--json"} << 1
        << R"({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5E","address":null,
              "port":9,"count":1,"via":null,"ok":false,"exitStatus":1,"destinations":[],
              "status":"No Network Interface tun0 that can Broadcast"})";
    QTest::newRow("usage error, json") << QStringList{"wake", "nobody", "--json"} << 2
                                       << R"({"command":"wake","ok":false,"exitStatus":2,
              "status":"No computer is known as 'nobody': give its MAC address, or find it first with lanrouse getmac."})";
    QTest::newRow("rejected input, json")
        << QStringList{"wake", Mac, "--ip", "1.2.3", "--json"} << 2
        << R"({"command":"wake","ok":false,"exitStatus":2,"status":"Incorrect IP Address"})";
    QTest::newRow("vendor, locally administered")
        << QStringList{"vendor", "02:00:00:00:00:01", "--json"} << 0
        << R"({"command":"vendor","mac":"02-00-00-00-00-01","known":false,"exitStatus":0,
              "vendorKind":"locallyAdministered","organization":null,"postalAddress":null})";
    QTest::newRow("vendor, multicast")
        << QStringList{"vendor", "01:00:5e:00:00:fb", "--json"} << 0
        << R"({"command":"vendor","mac":"01-00-5E-00-00-FB","known":false,"exitStatus":0,
              "vendorKind":"multicast","organization":null,"postalAddress":null})";
    QTest::newRow("vendor, unknown")
        << QStringList{"vendor", "00:00:00:00:00:01", "--json"} << 0
        << R"({"command":"vendor","mac":"00-00-00-00-00-01","known":false,"exitStatus":0,
              "vendorKind":"unknown","organization":null,"postalAddress":null})";
}

void TestCommandLine::outcomesForScripts() {
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    // The system resolves no name.
    fakes->names.hosts.emplace();
    // The client's networks: 198.18.0.1/24 on eth0 and 198.18.2.1/24 on wlan0.
    fakes->udp.interfaces = {{2, QStringLiteral("eth0"), {{0xC6120001, 24}}},
                             {3, QStringLiteral("wlan0"), {{0xC6120201, 24}}}};
    if (arguments.contains(QStringLiteral("--ip"))) {
        // The system no longer knows the target's MAC address.
        fakes->neighbours.broadcast = 0xC61200FF;
        fakes->neighbours.cached.outcome = NeighbourAnswer::Outcome::NoAnswer;
    }
    // What the vendor lists would say of addresses that they do not hold.
    const OuiTable noLists;
    const TableVendorLookup bitsOnly(noLists);
    if (arguments.first() == QStringLiteral("vendor"))
        runner = std::make_unique<CommandRunner>(
            Command::Services{*engine, computers, bitsOnly, [] { return QString(); }}, output);
    QCOMPARE(runToEnd(arguments), exitCode);
    QVERIFY2(!out.isEmpty(), qPrintable(err.join(' ')));
    if (printed.startsWith('{'))
        QCOMPARE(QJsonDocument::fromJson(out.first().toUtf8()).object(),
                 QJsonDocument::fromJson(printed.toUtf8()).object());
    else
        QCOMPARE(out.first(), printed);
    QCOMPARE(out.size(), 1);
}

void TestCommandLine::list() {
    computers.computers << KnownComputer{QStringLiteral("study"), macOf("00-1A-2B-3C-4D-5E"),
                                         QStringLiteral("192.168.1.20"),
                                         QDateTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC),
                                         KnownComputer::Source::Remembered}
                        << KnownComputer{QStringLiteral("printer-room"),
                                         macOf("02-00-00-00-00-01"),
                                         {},
                                         {},
                                         KnownComputer::Source::Ethers};
    QCOMPARE(runToEnd({"list"}), 0);
    QCOMPARE(out.size(), 3);
    QVERIFY(out.at(0).startsWith(QStringLiteral("NAME          MAC")));
    QVERIFY(out.at(1).startsWith(QStringLiteral("study         00-1A-2B-3C-4D-5E  192.168.1.20")));
    QVERIFY(out.at(2).startsWith(QStringLiteral("printer-room  02-00-00-00-00-01  -")));
    QVERIFY(out.at(2).endsWith(QStringLiteral("(/etc/ethers)")));

    out.clear();
    runner = std::make_unique<CommandRunner>(
        Command::Services{*engine, computers, vendors, [] { return QString(); }}, output);
    QCOMPARE(runToEnd({"list", "--json"}), 0);
    QCOMPARE(out.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(first.value("name").toString(), QStringLiteral("study"));
    QCOMPARE(first.value("lastUsed").toString(), QStringLiteral("2026-12-01T08:30:00Z"));
    QCOMPARE(first.value("source").toString(), QStringLiteral("remembered"));
    const QJsonObject second = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QVERIFY(second.value("lastUsed").isNull());
    QCOMPARE(second.value("source").toString(), QStringLiteral("ethers"));
}

// --- scan ------------------------------------------------------------------

namespace {

constexpr std::uint32_t Target = 0xC6120002; // 198.18.0.2
constexpr std::uint32_t Other = 0xC6120003;  // 198.18.0.3
// Two computers answer for 198.18.0.7.
constexpr std::uint32_t Conflicted = 0xC6120007;

// Remembered, last seen at 198.18.0.50, and silent in the scans below.
KnownComputer silentStudy() {
    return {QStringLiteral("study"), macOf("02-00-5E-00-00-32"), QStringLiteral("198.18.0.50"),
            QDateTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC),
            KnownComputer::Source::Remembered};
}

} // namespace

void TestCommandLine::scanPrintsEachComputerWhenSettled() {
    computers.computers << silentStudy();
    runner->run(command({"scan"}));
    QCOMPARE(scanFakes->sweep.starts.size(), 1);
    QCOMPARE(scanFakes->sweep.starts.first().first().text(), QStringLiteral("198.18.0.0/24"));
    scanFakes->sweep.answer(Target, macOf("00-1A-2B-3C-4D-5E"));
    scanFakes->sweep.answer(Other, macOf("02-00-5E-00-00-03"));
    scanFakes->sweep.answer(Conflicted, macOf("02-00-5E-00-00-07"));
    scanFakes->sweep.answer(Conflicted, macOf("02-00-5E-00-00-08"));
    scanFakes->hostNames.answer(Other, QString());
    scanFakes->hostNames.answer(Conflicted, QString());
    // A name with a tab (a hosts file can hold anything) is no name: it would
    // shift the fields.
    scanFakes->hostNames.answer(Target, QStringLiteral("target.lan\tx"));
    // Named, but the sweep may still hear another answer for an address.
    QVERIFY(out.isEmpty());
    QVERIFY(!runner->isDone());
    scanFakes->sweep.end();
    QCOMPARE(out, (QStringList{"198.18.0.2\t00-1A-2B-3C-4D-5E\tExample Maker\t-",
                               "198.18.0.3\t02-00-5E-00-00-03\t-\t-",
                               "198.18.0.7\t02-00-5E-00-00-07\t-\t-\tconflict",
                               "198.18.0.7\t02-00-5E-00-00-08\t-\t-\tconflict",
                               "198.18.0.50\t02-00-5E-00-00-32\t-\tstudy\tnot answering"}));
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(err, (QStringList{NoNetBiosLine, QStringLiteral("lanrouse: Names that held characters "
                                                             "that could hide what they say, not "
                                                             "used: 1")}));
    QVERIFY(computers.remembered.isEmpty()); // not without --remember
}

void TestCommandLine::scanJson() {
    computers.computers << silentStudy()
                        << KnownComputer{QStringLiteral("target-pc"), macOf("00-1A-2B-3C-4D-5E"),
                                         QStringLiteral("198.18.0.2"),
                                         QDateTime(QDate(2026, 12, 2), QTime(9, 0), Qt::UTC),
                                         KnownComputer::Source::Remembered}
                        << KnownComputer{QStringLiteral("old-pc"), macOf("02-00-5E-00-00-04"),
                                         QStringLiteral("198.18.0.4"),
                                         QDateTime(QDate(2026, 12, 1), QTime(9, 0), Qt::UTC),
                                         KnownComputer::Source::Remembered};
    runner->run(command({"scan", "198.18.0.0/25", "--json"}));
    scanFakes->sweep.answer(Target, macOf("00-1A-2B-3C-4D-5E"));
    scanFakes->hostNames.answer(Target, QStringLiteral("target.lan"));
    scanFakes->sweep.answer(Other, macOf("02-00-5E-00-00-03"));
    scanFakes->hostNames.answer(Other, QString());
    // An entry the kernel held before the scan, whose check failed.
    constexpr std::uint32_t held = 0xC6120004; // 198.18.0.4
    scanFakes->sweep.answer(held, macOf("02-00-5E-00-00-04"), true);
    scanFakes->sweep.lose(held);
    scanFakes->sweep.end();
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(out.size(), 5);
    const auto object = [this](int line) {
        return QJsonDocument::fromJson(out.at(line).toUtf8()).object();
    };
    QCOMPARE(object(0), QJsonDocument::fromJson(R"({"address":"198.18.0.2",
        "mac":"00-1A-2B-3C-4D-5E","name":"target.lan","nameSource":"hostName",
        "interface":"eth0","remembered":true,"answering":true,"confirmed":true,
        "vendorKind":"registered",
        "organization":"Example Maker","postalAddress":"1 Main St","conflict":false,
        "otherMacs":[],"unasked":false,"unaskedReplies":0})")
                            .object());
    QCOMPARE(object(1), QJsonDocument::fromJson(R"({"address":"198.18.0.3",
        "mac":"02-00-5E-00-00-03","name":null,"nameSource":null,"interface":"eth0",
        "remembered":false,"answering":true,"confirmed":true,"vendorKind":"unknown",
        "organization":null,
        "postalAddress":null,"conflict":false,"otherMacs":[],"unasked":false,
        "unaskedReplies":0})")
                            .object());
    // Listed as remembered, and not confirmed: it may have left, or answer
    // nothing but ARP.
    QCOMPARE(object(2).value("name").toString(), QStringLiteral("old-pc"));
    QCOMPARE(object(2).value("answering"), QJsonValue(false));
    QCOMPARE(object(2).value("confirmed"), QJsonValue(false));
    QCOMPARE(object(3).value("name").toString(), QStringLiteral("study"));
    QCOMPARE(object(3).value("nameSource").toString(), QStringLiteral("remembered"));
    QCOMPARE(object(3).value("answering").toBool(), false);
    // Not found at all: nothing to confirm.
    QCOMPARE(object(3).value("confirmed"), QJsonValue(QJsonValue::Null));
    QCOMPARE(object(4), QJsonDocument::fromJson(R"({"command":"scan","network":"198.18.0.0/25",
        "interface":null,"addresses":126,"found":2,"ignored":0,"ok":true,"status":"OK",
        "exitStatus":0})")
                            .object());
}

void TestCommandLine::scanOutcomes_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("sweepFails");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("error");
    QTest::newRow("ran, found nobody") << QStringList{"scan"} << false << 0 << "";
    QTest::newRow("one interface")
        << QStringList{"scan", "--interface", "eth0"} << false << 0 << "";
    QTest::newRow("a part of the network")
        << QStringList{"scan", "198.18.0.128/26"} << false << 0 << "";
    QTest::newRow("a network behind a router")
        << QStringList{"scan", "10.1.0.0/24"} << false << 1 << "10.1.0.0/24 is not on a network";
    QTest::newRow("no such interface")
        << QStringList{"scan", "--interface", "wlan9"} << false << 1 << "No interface wlan9";
    QTest::newRow("the sweep fails") << QStringList{"scan"} << true << 1 << "";
    QTest::newRow("the sweep fails, json") << QStringList{"scan", "--json"} << true << 1 << "";
}

void TestCommandLine::scanOutcomes() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, sweepFails);
    QFETCH(int, exitCode);
    QFETCH(QString, error);
    runner->run(command(arguments));
    const bool started = !scanFakes->sweep.starts.isEmpty();
    QCOMPARE(started, error.isEmpty());
    if (started && sweepFails)
        scanFakes->sweep.fail(EPERM);
    else if (started)
        scanFakes->sweep.end();
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), exitCode);
    // A scan that starts says first that it cannot ask NetBIOS names.
    if (started)
        QCOMPARE(err.takeFirst(), NoNetBiosLine);
    QCOMPARE(err.isEmpty(), exitCode == 0);
    if (!error.isEmpty())
        QVERIFY2(err.first().startsWith(error), qPrintable(err.join(' ')));
    if (arguments.contains(QStringLiteral("--json"))) {
        const QJsonObject last = QJsonDocument::fromJson(out.last().toUtf8()).object();
        QCOMPARE(last.value("command").toString(), QStringLiteral("scan"));
        QCOMPARE(last.value("ok").toBool(), exitCode == 0);
        QCOMPARE(last.value("exitStatus").toInt(), exitCode);
        QCOMPARE(last.value("status").toString(), err.isEmpty() ? "OK" : err.first());
    } else {
        QVERIFY(out.isEmpty());
    }
}

void TestCommandLine::scanRemembersTheAnsweringOnly_data() {
    addSaveRows();
}

void TestCommandLine::scanRemembersTheAnsweringOnly() {
    QFETCH(FakeComputers::Save, save);
    QFETCH(bool, json);
    QFETCH(int, exitCode);
    computers.computers << silentStudy();
    computers.save = save;
    runner->run(command(json ? QStringList{"scan", "--remember", "--json"}
                             : QStringList{"scan", "--remember"}));
    const Ipv4Address own = 0xC6120001;
    scanFakes->sweep.answer(own, macOf("02-00-5E-00-00-01"));
    scanFakes->sweep.answer(Target, macOf("00-1A-2B-3C-4D-5E"));
    scanFakes->sweep.answer(Other, macOf("02-00-5E-00-00-03"));
    scanFakes->sweep.answer(Conflicted, macOf("02-00-5E-00-00-07"));
    scanFakes->sweep.answer(Conflicted, macOf("02-00-5E-00-00-08"));
    scanFakes->hostNames.answer(own, QStringLiteral("client.lan"));
    scanFakes->hostNames.answer(Target, QStringLiteral("target.lan"));
    scanFakes->hostNames.answer(Other, QString());
    scanFakes->hostNames.answer(Conflicted, QString());
    scanFakes->sweep.end();
    // The silent one is listed, but left as it was remembered; this
    // computer is listed, and not remembered; nor is either computer of an
    // address conflict, each said.
    const QStringList conflictLines{"lanrouse: 198.18.0.7 (02-00-5E-00-00-07) is not remembered: "
                                    "02-00-5E-00-00-08 answered for the same address",
                                    "lanrouse: 198.18.0.7 (02-00-5E-00-00-08) is not remembered: "
                                    "02-00-5E-00-00-07 answered for the same address"};
    QCOMPARE(computers.remembered,
             (QStringList{QStringLiteral("target.lan 00-1A-2B-3C-4D-5E 198.18.0.2"),
                          QStringLiteral("host-000003 02-00-5E-00-00-03 198.18.0.3")}));
    // The command ends when the saves have: nothing remembered is lost. Its
    // final object waits for them.
    QCOMPARE(runner->isDone(), save != FakeComputers::Save::Later);
    QCOMPARE(out.size(), runner->isDone() && json ? 7 : 6);
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(out.size(), json ? 7 : 6);
    QCOMPARE(computers.pendingSaves(), 0);
    QCOMPARE(runner->exitCode(), exitCode);
    QCOMPARE(err, QStringList{NoNetBiosLine} + conflictLines +
                      (exitCode == 0 ? QStringList{} : QStringList{UnsavedLine}));
    if (json) {
        const QJsonObject result = QJsonDocument::fromJson(out.last().toUtf8()).object();
        QCOMPARE(result.value("command").toString(), QStringLiteral("scan"));
        QCOMPARE(result.value("found").toInt(), 5);
        QCOMPARE(result.value("ok").toBool(), exitCode == 0);
        QCOMPARE(result.value("exitStatus").toInt(), exitCode);
    }
}

void TestCommandLine::scanMarksUnaskedReplies_data() {
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

// A computer that sent ARP replies nobody asked for is marked, and not
// remembered: it says why. The others are remembered as ever.
void TestCommandLine::scanMarksUnaskedReplies() {
    QFETCH(bool, json);
    runner->run(command(json ? QStringList{"scan", "--remember", "--json"}
                             : QStringList{"scan", "--remember"}));
    scanFakes->sweep.answer(Target, macOf("00-1A-2B-3C-4D-5E"));
    scanFakes->sweep.answer(Other, macOf("02-00-5E-00-00-03"));
    scanFakes->sweep.tellUnasked(Other, macOf("02-00-5E-00-00-03"), 42);
    scanFakes->hostNames.answer(Target, QStringLiteral("target.lan"));
    scanFakes->hostNames.answer(Other, QString());
    scanFakes->sweep.end();
    QTRY_VERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(computers.remembered,
             QStringList{QStringLiteral("target.lan 00-1A-2B-3C-4D-5E 198.18.0.2")});
    QCOMPARE(err, (QStringList{NoNetBiosLine,
                               "lanrouse: 198.18.0.3 (02-00-5E-00-00-03) is not remembered: it "
                               "sends ARP replies nobody asked for (42 in this scan)"}));
    if (!json) {
        QCOMPARE(out, (QStringList{"198.18.0.2\t00-1A-2B-3C-4D-5E\tExample Maker\ttarget.lan",
                                   "198.18.0.3\t02-00-5E-00-00-03\t-\t-\tunasked"}));
        return;
    }
    QCOMPARE(out.size(), 3);
    const QJsonObject target = QJsonDocument::fromJson(out.at(0).toUtf8()).object();
    const QJsonObject other = QJsonDocument::fromJson(out.at(1).toUtf8()).object();
    QCOMPARE(target.value("unasked"), QJsonValue(false));
    QCOMPARE(target.value("unaskedReplies"), QJsonValue(0));
    QCOMPARE(other.value("unasked"), QJsonValue(true));
    QCOMPARE(other.value("unaskedReplies"), QJsonValue(42));
    QCOMPARE(other.value("conflict"), QJsonValue(false));
}

void TestCommandLine::interruptStopsTheScan() {
    runner->run(command({"scan", "--remember", "--json"}));
    scanFakes->sweep.answer(Target, macOf("00-1A-2B-3C-4D-5E"));
    scanFakes->hostNames.answer(Target, QStringLiteral("target.lan"));
    scanFakes->sweep.answer(Other, macOf("02-00-5E-00-00-03"));
    scanFakes->sweep.end();
    QCOMPARE(scanFakes->sweep.stops, 0);
    runner->interrupt();
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 130);
    QVERIFY(scanFakes->sweep.stops > 0);
    QVERIFY(scanFakes->hostNames.cancels > 0);
    QCOMPARE(err, (QStringList{NoNetBiosLine, QStringLiteral("Action Canceled")}));
    // The one settled before was printed and remembered; the other never is.
    QCOMPARE(out.size(), 2);
    QCOMPARE(QJsonDocument::fromJson(out.last().toUtf8()).object().value("exitStatus").toInt(),
             130);
    scanFakes->hostNames.answer(Other, QString());
    scanFakes->sweep.answer(0xC6120004, macOf("02-00-5E-00-00-04"));
    QCOMPARE(out.size(), 2);
    QCOMPARE(computers.remembered,
             QStringList{QStringLiteral("target.lan 00-1A-2B-3C-4D-5E 198.18.0.2")});
}

// --- Remembered computers and their relays --------------------------------

namespace {

const QString Relay = QStringLiteral("root@198.18.1.2");
// What the relay's lanrouse prints for a wake that left.
const QByteArray RelayWoken =
    R"j({"command":"wake","name":null,"mac":"00-1A-2B-3C-4D-5E","address":"198.18.1.255",)j"
    R"j("port":9,"destinations":[{"address":"198.18.1.255","port":9,"interface":"eth0"}],)j"
    R"j("count":1,"ok":true,"status":"OK","exitStatus":0})j"
    "\n";

KnownComputer farComputer(const QString& relay = Relay) {
    KnownComputer computer{
        QStringLiteral("far-pc"), macOf("00-1A-2B-3C-4D-5E"), QStringLiteral("198.18.1.3"),
        QDateTime(QDate(2026, 12, 1), QTime(8, 30), Qt::UTC), KnownComputer::Source::Remembered};
    computer.relay = relay;
    return computer;
}

} // namespace

void TestCommandLine::remember_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<FakeComputers::Save>("save");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed"); // the line on standard output, or standard error's
    QTest::addColumn<QString>("remembered");
    const auto ok = FakeComputers::Save::AtOnce;
    QTest::newRow("address and relay")
        << QStringList{"remember", "far-pc", "00:1a:2b:3c:4d:5e", "--ip", "198.18.1.3",
                       "--via",    Relay}
        << ok << 0 << "Remembered far-pc (00-1A-2B-3C-4D-5E) at 198.18.1.3 through " + Relay
        << "far-pc 00-1A-2B-3C-4D-5E 198.18.1.3 via=" + Relay;
    // Without --via the computer has no relay.
    QTest::newRow("the MAC address alone") << QStringList{"remember", " big box ", Mac} << ok << 0
                                           << "Remembered big box (00-1A-2B-3C-4D-5E)"
                                           << "big box 00-1A-2B-3C-4D-5E  via=";
    QTest::newRow("a relay with a port")
        << QStringList{"remember", "nas", Mac, "--via", "gw:2222"} << ok << 0
        << "Remembered nas (00-1A-2B-3C-4D-5E) through gw:2222"
        << "nas 00-1A-2B-3C-4D-5E  via=gw:2222";
    QTest::newRow("an address") << QStringList{"remember", "nas", Mac, "--ip", "10.0.0.5"} << ok
                                << 0 << "Remembered nas (00-1A-2B-3C-4D-5E) at 10.0.0.5"
                                << "nas 00-1A-2B-3C-4D-5E 10.0.0.5 via=";
    QTest::newRow("not saved") << QStringList{"remember", "nas", Mac} << FakeComputers::Save::Fails
                               << 1 << UnsavedLine << "nas 00-1A-2B-3C-4D-5E  via=";
    QTest::newRow("a bad MAC address")
        << QStringList{"remember", "nas", "00:1a:2b:3c:4d"} << ok << 2 << "Incorrect MAC Address"
        << "";
    QTest::newRow("a bad address")
        << QStringList{"remember", "nas", Mac, "--ip", "1.2.3"} << ok << 2 << "Incorrect IP Address"
        << "";
    QTest::newRow("a blank name") << QStringList{"remember", "  ", Mac} << ok << 2
                                  << "'  ' cannot be remembered"
                                  << "";
    // Wherever a target is read, an address is an address.
    QTest::newRow("a name that reads as an address")
        << QStringList{"remember", "198.18.0.11", Mac} << ok << 2
        << "'198.18.0.11' reads as an address, not a name: give the computer a name of its own."
        << "";
    QTest::newRow("a name that reads as a MAC address")
        << QStringList{"remember", "00-1A-2B-3C-4D-5E", Mac, "--ip", "198.18.0.2"} << ok << 2
        << "'00-1A-2B-3C-4D-5E' reads as an address, not a name"
        << "";
    QTest::newRow("a control character")
        << QStringList{"remember", "a\tb", Mac} << ok << 2 << "cannot be remembered"
        << "";
    // Quoted escaped: U+009B would start a terminal's control sequence.
    const QString hidesWhatItSays =
        QStringLiteral("' cannot be remembered: it holds characters that could hide what it says.");
    QTest::newRow("a C1 control") << QStringList{"remember", QStringLiteral("nas\u009B31m"), Mac}
                                  << ok << 2 << "'nas\\u009B31m" + hidesWhatItSays << "";
    QTest::newRow("a direction control")
        << QStringList{"remember", QStringLiteral("invoice\u202Eexe"), Mac} << ok << 2
        << "'invoice\\u202Eexe" + hidesWhatItSays << "";
    QTest::newRow("a zero-width space") << QStringList{"remember", QStringLiteral("nas\u200B"), Mac}
                                        << ok << 2 << "'nas\\u200B" + hidesWhatItSays << "";
}

void TestCommandLine::remember() {
    QFETCH(QStringList, arguments);
    QFETCH(FakeComputers::Save, save);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    QFETCH(QString, remembered);
    computers.save = save;
    QCOMPARE(runToEnd(arguments), exitCode);
    QCOMPARE(computers.remembered, remembered.isEmpty() ? QStringList() : QStringList{remembered});
    if (exitCode == 0) {
        QCOMPARE(out, QStringList{printed});
        QVERIFY(err.isEmpty());
    } else {
        QVERIFY2(err.join(' ').contains(printed), qPrintable(err.join(' ')));
        QVERIFY2(isShowableName(err.join(' ')), qPrintable(err.join(' ')));
    }
    QVERIFY(fakes->udp.sent.isEmpty());
    QVERIFY(fakes->relay.started.isEmpty());
}

void TestCommandLine::rememberJson() {
    QCOMPARE(runToEnd({"remember", "far-pc", Mac, "--via", Relay, "--json"}), 0);
    QCOMPARE(out.size(), 1);
    QCOMPARE(QJsonDocument::fromJson(out.first().toUtf8()).object(),
             QJsonDocument::fromJson(R"j({"command":"remember","name":"far-pc",
                 "mac":"00-1A-2B-3C-4D-5E","address":null,"via":"root@198.18.1.2","ok":true,
                 "status":"OK","exitStatus":0})j")
                 .object());
}

void TestCommandLine::forget_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("printed");
    QTest::newRow("remembered") << "FAR-PC" << 0 << "Forgot far-pc";
    QTest::newRow("an /etc/ethers entry")
        << "printer" << 1
        << "printer is an /etc/ethers entry: /etc/ethers entries cannot be forgotten";
    QTest::newRow("nobody") << "nobody" << 1 << "No remembered computer is named 'nobody'";
}

void TestCommandLine::forget() {
    QFETCH(QString, name);
    QFETCH(int, exitCode);
    QFETCH(QString, printed);
    computers.computers << farComputer()
                        << KnownComputer{QStringLiteral("printer"),
                                         macOf("02-00-00-00-00-01"),
                                         {},
                                         {},
                                         KnownComputer::Source::Ethers};
    QCOMPARE(runToEnd({"forget", name}), exitCode);
    QCOMPARE(exitCode == 0 ? out : err, QStringList{printed});
    QCOMPARE(computers.forgotten, exitCode == 0 ? QStringList{name} : QStringList());

    cleanup();
    init();
    computers.computers << farComputer()
                        << KnownComputer{QStringLiteral("printer"),
                                         macOf("02-00-00-00-00-01"),
                                         {},
                                         {},
                                         KnownComputer::Source::Ethers};
    QCOMPARE(runToEnd({"forget", name, "--json"}), exitCode);
    const QJsonObject result = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(result.value("command").toString(), QStringLiteral("forget"));
    QCOMPARE(result.value("ok").toBool(), exitCode == 0);
    QCOMPARE(result.value("status").toString(), exitCode == 0 ? QStringLiteral("OK") : printed);
    QCOMPARE(result.value("exitStatus").toInt(), exitCode);
}

void TestCommandLine::listShowsTheRelays() {
    computers.computers << farComputer()
                        << KnownComputer{QStringLiteral("printer"),
                                         macOf("02-00-00-00-00-01"),
                                         {},
                                         {},
                                         KnownComputer::Source::Ethers};
    QCOMPARE(runToEnd({"list"}), 0);
    QCOMPARE(out.size(), 3);
    QCOMPARE(out.at(0), QStringLiteral("NAME     MAC                LAST IP          LAST USED"
                                       "         VIA"));
    QVERIFY(out.at(1).endsWith(QStringLiteral("  ") + Relay));
    QCOMPARE(out.at(2), QStringLiteral("printer  02-00-00-00-00-01  -                (/etc/ethers)"
                                       "     -"));

    cleanup();
    init();
    computers.computers << farComputer() << farComputer(QString());
    computers.computers[1].name = QStringLiteral("near-pc");
    QCOMPARE(runToEnd({"list", "--json"}), 0);
    QCOMPARE(QJsonDocument::fromJson(out.at(0).toUtf8()).object().value("via").toString(), Relay);
    QVERIFY(QJsonDocument::fromJson(out.at(1).toUtf8()).object().value("via").isNull());
}

void TestCommandLine::wakeThroughTheRelay_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("ssh"); // its arguments
    QTest::addColumn<QString>("printed");
    const QStringList options{"-o", "BatchMode=yes", "-o", "ConnectTimeout=10"};
    // The remembered address is the relay's --ip: there, its network's.
    QTest::newRow("a remembered relay")
        << QStringList{"wake", "far-pc"}
        << options +
               QStringList{"--",     Relay,          "'lanrouse'", "'wake'", "'00-1A-2B-3C-4D-5E'",
                           "'--ip'", "'198.18.1.3'", "'--json'"}
        << "OK: sent to 198.18.1.255:9 on eth0 through " + Relay;
    QTest::newRow("--via for a MAC address, with a port and options")
        << QStringList{"wake", "00:1a:2b:3c:4d:5e", "--via", "admin@gw:2222", "--port",
                       "7",    "--count",           "2",     "--interval",    "50",
                       "--ip", "198.18.1.255"}
        << options + QStringList{"-p",
                                 "2222",
                                 "--",
                                 "admin@gw",
                                 "'lanrouse'",
                                 "'wake'",
                                 "'00-1A-2B-3C-4D-5E'",
                                 "'--ip'",
                                 "'198.18.1.255'",
                                 "'--port'",
                                 "'7'",
                                 "'--count'",
                                 "'2'",
                                 "'--interval'",
                                 "'50'",
                                 "'--json'"}
        << "OK: sent to 198.18.1.255:9 on eth0 through admin@gw:2222";
    QTest::newRow("--via instead of the remembered relay")
        << QStringList{"wake", "far-pc", "--via", "other-gw"}
        << options +
               QStringList{"--",     "other-gw",     "'lanrouse'", "'wake'", "'00-1A-2B-3C-4D-5E'",
                           "'--ip'", "'198.18.1.3'", "'--json'"}
        << "OK: sent to 198.18.1.255:9 on eth0 through other-gw";
    QTest::newRow("--local") << QStringList{"wake", "far-pc", "--local"} << QStringList{}
                             << "OK: sent to 255.255.255.255:9 on eth0";
}

void TestCommandLine::wakeThroughTheRelay() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, ssh);
    QFETCH(QString, printed);
    computers.computers << farComputer();
    runner->run(command(arguments));
    if (ssh.isEmpty()) {
        // Sent from here; the relay is not asked.
        QVERIFY(runner->isDone());
        QVERIFY(fakes->relay.started.isEmpty());
        QCOMPARE(fakes->udp.sent.size(), 1);
    } else {
        QCOMPARE(fakes->relay.started.size(), 1);
        const QStringList asked = SshWakeRelay::sshArguments(fakes->relay.started.first());
        QCOMPARE(asked, ssh);
        // Never the computer's name: the relay is given what was checked here.
        QVERIFY(!asked.join(' ').contains(QStringLiteral("far-pc")));
        QVERIFY(fakes->udp.sent.isEmpty());
        QVERIFY(!runner->isDone());
        fakes->relay.end(0, RelayWoken);
    }
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 0);
    QCOMPARE(out, QStringList{printed});
    QVERIFY(err.isEmpty());
    // Remembered as used now, its relay kept (no relay given: a refresh);
    // a wake from here to the broadcast address keeps its address too.
    if (arguments.at(1) == QLatin1String("far-pc"))
        QCOMPARE(computers.remembered,
                 QStringList{ssh.isEmpty()
                                 ? QStringLiteral("far-pc 00-1A-2B-3C-4D-5E ")
                                 : QStringLiteral("far-pc 00-1A-2B-3C-4D-5E 198.18.1.3")});
}

void TestCommandLine::wakeThroughTheRelayFails_data() {
    QTest::addColumn<int>("sshExit");
    QTest::addColumn<QByteArray>("output");
    QTest::addColumn<QString>("lastError");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("status");
    QTest::newRow("ssh refused") << 255 << QByteArray() << "Permission denied (publickey)." << 1
                                 << "relay " + Relay + ": Permission denied (publickey).";
    QTest::newRow("no lanrouse there")
        << 127 << QByteArray() << "bash: line 1: lanrouse: command not found" << 1
        << "lanrouse is not installed on " + Relay;
    QTest::newRow("no answer") << 0 << QByteArray("motd\n") << "" << 1
                               << "relay " + Relay + ": no answer from lanrouse";
    QTest::newRow("the relay could not send")
        << 1
        << QByteArray(R"j({"command":"wake","ok":false,"status":"No Network Interface can )j"
                      R"j(Broadcast","destinations":[],"exitStatus":1})j")
        << "" << 1 << "No Network Interface can Broadcast";
    QTest::newRow("the relay refused the input")
        << 2 << QByteArray(R"j({"command":"wake","ok":false,"status":"x","exitStatus":2})j") << ""
        << 2 << "x";
    // What the relay says is checked: a success it did not end with, an
    // exit status of none of ours, a line of its own are failures (1).
    QTest::newRow("success claimed with exit 1")
        << 1 << RelayWoken << "" << 1
        << "relay " + Relay + ": its lanrouse said OK but ended with status 1";
    QTest::newRow("exit status 300")
        << 44 << QByteArray(R"j({"command":"wake","ok":false,"status":"x","exitStatus":300})j")
        << "" << 1
        << "relay " + Relay + ": its lanrouse gave exit status 300, which lanrouse never gives";
    QTest::newRow("a forged second line")
        << 0
        << QByteArray(R"j({"command":"wake","ok":true,"status":"OK\nUp after 0 s (echo)",)j"
                      R"j("destinations":[],"exitStatus":0})j")
        << "" << 1 << "relay " + Relay + ": its lanrouse's status is more than one line";
    QTest::newRow("terminal controls in the status")
        << 1
        << QByteArray(R"j({"command":"wake","ok":false,"status":"\u001b]0;owned\u0007down",)j"
                      R"j("exitStatus":1})j")
        << "" << 1 << escapedText(QStringLiteral("\x1b]0;owned\adown"));
    QTest::newRow("terminal controls in ssh's error line")
        << 255 << QByteArray() << "\x1b[2JConnection refused" << 1
        << "relay " + Relay + ": " + escapedText(QStringLiteral("\x1b[2JConnection refused"));
}

void TestCommandLine::wakeThroughTheRelayFails() {
    QFETCH(int, sshExit);
    QFETCH(QByteArray, output);
    QFETCH(QString, lastError);
    QFETCH(int, exitCode);
    QFETCH(QString, status);
    for (const bool json : {false, true}) {
        cleanup();
        init();
        computers.computers << farComputer();
        runner->run(command(json ? QStringList{"wake", "far-pc", "--json"}
                                 : QStringList{"wake", "far-pc"}));
        fakes->relay.end(sshExit, output, lastError);
        QVERIFY(runner->isDone());
        QCOMPARE(runner->exitCode(), exitCode);
        QCOMPARE(err, QStringList{status});
        QVERIFY(computers.remembered.isEmpty()); // nothing was sent
        if (!json) {
            QVERIFY(out.isEmpty());
            continue;
        }
        QCOMPARE(out.size(), 1);
        const QJsonObject result = QJsonDocument::fromJson(out.first().toUtf8()).object();
        QCOMPARE(result.value("command").toString(), QStringLiteral("wake"));
        QCOMPARE(result.value("ok").toBool(true), false);
        QCOMPARE(result.value("status").toString(), status);
        QCOMPARE(result.value("via").toString(), Relay);
        QCOMPARE(result.value("exitStatus").toInt(), exitCode);
    }
}

// The wait runs on the relay, beside the computer: nothing is probed here.
void TestCommandLine::wakeThroughTheRelayWaits() {
    computers.computers << farComputer();
    runner->run(command({"wake", "far-pc", "--wait", "30", "--json"}));
    QCOMPARE(fakes->relay.started.size(), 1);
    QCOMPARE(fakes->relay.started.first().waitSeconds, 30);
    fakes->relay.end(3, RelayWoken + R"j({"command":"wait","host":"198.18.1.3",)j"
                                     R"j("address":"198.18.1.3","ok":false,)j"
                                     R"j("status":"No Reply after 30 s","answeredBy":null,)j"
                                     R"j("mac":null,"macChecked":false,"exitStatus":3})j");
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 3);
    QVERIFY(fakes->upProbe.probed.isEmpty());
    QCOMPARE(out.size(), 2);
    const QJsonObject wake = QJsonDocument::fromJson(out.first().toUtf8()).object();
    QCOMPARE(wake.value("command").toString(), QStringLiteral("wake"));
    QCOMPARE(wake.value("via").toString(), Relay);
    QCOMPARE(wake.value("ok").toBool(), true);
    const QJsonObject wait = QJsonDocument::fromJson(out.last().toUtf8()).object();
    QCOMPARE(wait.value("command").toString(), QStringLiteral("wait"));
    QCOMPARE(wait.value("status").toString(), QStringLiteral("No Reply after 30 s"));
    QCOMPARE(wait.value("exitStatus").toInt(), 3);
    QCOMPARE(err, QStringList{QStringLiteral("No Reply after 30 s")});
    QCOMPARE(computers.remembered,
             QStringList{QStringLiteral("far-pc 00-1A-2B-3C-4D-5E 198.18.1.3")});

    // A wait needs the computer's address there; a name is not the relay's to resolve.
    cleanup();
    init();
    computers.computers << farComputer();
    computers.computers[0].lastAddress.clear();
    QCOMPARE(runToEnd({"wake", "far-pc", "--wait", "5"}), 2);
    QVERIFY(err.join(' ').contains(QStringLiteral("--wait needs")));
    QVERIFY(fakes->relay.started.isEmpty());
}

// A relay that has not answered within its limit is ended by the relay
// service; the wake fails with 1, and nothing is remembered.
void TestCommandLine::relayThatNeverAnswers() {
    computers.computers << farComputer();
    runner->run(command({"wake", "far-pc", "--wait", "5"}));
    QCOMPARE(fakes->relay.started.size(), 1);
    QCOMPARE(fakes->relay.started.first().waitSeconds, 5);
    fakes->relay.timeOut(30);
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 1);
    QCOMPARE(err, QStringList{"relay " + Relay + ": no answer within 30 s"});
    QVERIFY(out.isEmpty());
    QVERIFY(computers.remembered.isEmpty());
}

void TestCommandLine::interruptEndsTheRelay() {
    computers.computers << farComputer();
    runner->run(command({"wake", "far-pc", "--json"}));
    QVERIFY(fakes->relay.running);
    runner->interrupt();
    QVERIFY(runner->isDone());
    QCOMPARE(runner->exitCode(), 130);
    QCOMPARE(fakes->relay.stops, 1);
    QCOMPARE(err, QStringList{QStringLiteral("Action Canceled")});
    QCOMPARE(QJsonDocument::fromJson(out.last().toUtf8()).object().value("exitStatus").toInt(),
             130);

    // A name the relay cannot be told of, and a remembered relay with an
    // interface of this computer's: usage errors, nothing started.
    for (const QStringList& arguments : {QStringList{"wake", "desk", "--via", Relay},
                                         QStringList{"wake", "far-pc", "--interface", "eth0"}}) {
        cleanup();
        init();
        computers.computers << farComputer();
        fakes->names.hosts =
            QMap<QString, QString>{{QStringLiteral("desk"), QStringLiteral("10.0.0.5")}};
        QCOMPARE(runToEnd(arguments), 2);
        QVERIFY(fakes->relay.started.isEmpty());
        QVERIFY(fakes->udp.sent.isEmpty());
        QVERIFY(fakes->names.lookups.isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_CommandLine.moc"
