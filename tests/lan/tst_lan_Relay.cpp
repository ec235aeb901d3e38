// Waking a computer on another network through a relay: the lanrouse
// command line in the client namespace asks, by ssh, the relay of the test
// LAN (tests/lan/testlan --relay) to wake the far host on the relay's LAN,
// which no broadcast of the client reaches.
#include "TestLan.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

using TestLan::describe;
using TestLan::finish;
using TestLan::Run;

// The far host of the relay's LAN, and the relay's own MAC address there.
const QString FarMac = QStringLiteral("00:1a:2b:3c:4d:61");
const QString FarAddress = QStringLiteral("198.18.1.3");
const QString FarBroadcast = QStringLiteral("198.18.1.255");
const QString RelayAddress = QStringLiteral("198.18.1.2");
const QString RelayMacHex = QStringLiteral("02005e000102");
// The relay's ssh host alias where no lanrouse is on the PATH.
const QString RelayWithoutLanrouse = QStringLiteral("relay-without-lanrouse");
// The nftables table of tests/lan/sleeper.py.
const QString SleeperTable = QStringLiteral("lanrouse_sleeper");

QString relay() {
    return QString::fromLocal8Bit(qgetenv("LANROUSE_RELAY"));
}

QString program() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse");
}

// What the far LAN sees of a wake-up datagram for the far host, sent by
// the relay to its network's broadcast address (tests/lan/udp_frames.py):
// 198 octets of payload (six 0xff octets, then the MAC address 32 times),
// 240 with the Ethernet, IPv4 and UDP headers.
QString farFrameFrom(const QString& source) {
    return QStringLiteral("FRAME 240 FROM %1 TO %2 198 ffffffffffff%3")
        .arg(source, FarBroadcast, QStringLiteral("001a2b3c4d61").repeated(32));
}

Run execute(const QString& command, const QStringList& arguments,
            const QProcessEnvironment& environment, int milliseconds = 30000) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(command, arguments);
    process.waitForStarted();
    return finish(process, milliseconds);
}

bool relaySshd(const char* action) {
    return QProcess::execute(TestLan::script("relay_sshd"),
                             {QLatin1String(action), TestLan::namespacePath("offlink"),
                              QString::fromLocal8Bit(qgetenv("LANROUSE_RELAY_DIR"))}) == 0;
}

} // namespace

class TestLanRelay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void broadcastStaysOnTheClientsLan();
    void wakeThroughTheRelay_data();
    void wakeThroughTheRelay();
    void waitIsTheRelays();
    void aNameNeverReachesTheRelay_data();
    void aNameNeverReachesTheRelay();
    void relayFailures_data();
    void relayFailures();
    void ansiblePlaybookWakes();

private:
    // As a user runs it from a shell: no display, the test LAN's ssh first
    // on the PATH, and computers.conf in a folder of this test's own.
    QProcessEnvironment environment() const;
    Run lanrouse(const QStringList& arguments) const;
    bool rememberFarPc(const QString& name, const QString& via);
    // Frames on the far LAN to the discard port, from now on.
    bool capture();
    QStringList farFrames() { return m_capture->lines(QStringLiteral("FRAME")); }
    std::unique_ptr<QTemporaryDir> m_config;
    std::unique_ptr<TestLan::HostProcess> m_capture;
    std::unique_ptr<TestLan::HostProcess> m_sleeper;
    bool m_sshdStopped = false;
};

void TestLanRelay::initTestCase() {
    TestLan::requireInside();
    QVERIFY2(QFile::exists(program()), qPrintable(program()));
    QVERIFY2(!relay().isEmpty() && !TestLan::namespacePath("far").isEmpty(),
             "needs the relay: testlan --relay DIR");
}

void TestLanRelay::init() {
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    // The relay forgets the far host, so that every wake goes to its
    // network's broadcast address, whatever a test before made it learn; the
    // far host forgets the relay, whose address it would otherwise check
    // again by an ARP request that teaches the relay its own.
    for (const char* host : {"offlink", "far"})
        TestLan::runIn(host, QStringLiteral("ip"),
                       {QStringLiteral("neigh"), QStringLiteral("flush"), QStringLiteral("dev"),
                        QStringLiteral("eth0")});
}

void TestLanRelay::cleanup() {
    m_capture.reset();
    // Its firewall outlives it.
    if (m_sleeper) {
        m_sleeper.reset();
        TestLan::runIn("far", QStringLiteral("nft"),
                       {QStringLiteral("delete"), QStringLiteral("table"), QStringLiteral("inet"),
                        SleeperTable});
    }
    if (m_sshdStopped) {
        QVERIFY(relaySshd("start"));
        m_sshdStopped = false;
    }
}

QProcessEnvironment TestLanRelay::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_config->path());
    environment.insert(QStringLiteral("PATH"),
                       QString::fromLocal8Bit(qgetenv("LANROUSE_RELAY_PATH")) + QLatin1Char(':') +
                           environment.value(QStringLiteral("PATH")));
    return environment;
}

Run TestLanRelay::lanrouse(const QStringList& arguments) const {
    return execute(program(), arguments, environment());
}

bool TestLanRelay::rememberFarPc(const QString& name, const QString& via) {
    const Run run = lanrouse({QStringLiteral("remember"), name, FarMac, QStringLiteral("--ip"),
                              FarAddress, QStringLiteral("--via"), via});
    if (run.exitCode != 0)
        qWarning("remember: %s", qPrintable(describe(run)));
    return run.exitCode == 0;
}

bool TestLanRelay::capture() {
    m_capture = std::make_unique<TestLan::HostProcess>(
        "far", QStringLiteral("python3"),
        QStringList{TestLan::script("udp_frames.py"), QStringLiteral("9")});
    return m_capture->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs);
}

// The far LAN is another network: the client's own wake-up broadcast does
// not reach it, which is why a relay is needed.
void TestLanRelay::broadcastStaysOnTheClientsLan() {
    QVERIFY(capture());
    const Run run = lanrouse({QStringLiteral("wake"), FarMac});
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QTest::qWait(500);
    QVERIFY2(farFrames().isEmpty(), qPrintable(farFrames().join(u'|')));
}

void TestLanRelay::wakeThroughTheRelay_data() {
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("remembered") << true
                                << QStringList{QStringLiteral("wake"), QStringLiteral("far-pc")};
    QTest::newRow("remembered, JSON")
        << true
        << QStringList{QStringLiteral("wake"), QStringLiteral("far-pc"), QStringLiteral("--json")};
    QTest::newRow("--via") << false << QStringList{QStringLiteral("wake"),  FarMac,
                                                   QStringLiteral("--ip"),  FarAddress,
                                                   QStringLiteral("--via"), relay()};
}

// The relay sends the datagram on its own LAN, and its result is the
// command's own, naming the relay.
void TestLanRelay::wakeThroughTheRelay() {
    QFETCH(bool, remembered);
    QFETCH(QStringList, arguments);
    if (remembered)
        QVERIFY(rememberFarPc(QStringLiteral("far-pc"), relay()));
    QVERIFY(capture());
    const Run run = lanrouse(arguments);
    QVERIFY2(run.exitCode == 0 && run.out.size() == 1 && run.err.isEmpty(),
             qPrintable(describe(run)));
    if (arguments.contains(QStringLiteral("--json"))) {
        const QJsonObject wake = QJsonDocument::fromJson(run.out.first().toUtf8()).object();
        QCOMPARE(wake.value(QStringLiteral("command")).toString(), QStringLiteral("wake"));
        QCOMPARE(wake.value(QStringLiteral("ok")).toBool(), true);
        QCOMPARE(wake.value(QStringLiteral("exitStatus")).toInt(-1), 0);
        QCOMPARE(wake.value(QStringLiteral("mac")).toString(), QStringLiteral("00-1A-2B-3C-4D-61"));
        QCOMPARE(wake.value(QStringLiteral("via")).toString(), relay());
        const QJsonArray destinations = wake.value(QStringLiteral("destinations")).toArray();
        QCOMPARE(destinations.size(), 1);
        QCOMPARE(destinations.first().toObject().value(QStringLiteral("address")).toString(),
                 FarBroadcast);
    } else {
        QCOMPARE(run.out.first(),
                 QStringLiteral("OK: sent to 198.18.1.255:9 on eth0 through ") + relay());
    }
    QVERIFY(m_capture->waitForLine(QStringLiteral("FRAME"), TestLan::PeerLineMs));
    QCOMPARE(farFrames(), QStringList{farFrameFrom(RelayAddress)});
}

// The relay waits for the computer, on its own LAN; the sleeper wakes 2 s
// after the datagram, sent by the relay.
void TestLanRelay::waitIsTheRelays() {
    QVERIFY(rememberFarPc(QStringLiteral("far-pc"), relay()));
    m_sleeper = std::make_unique<TestLan::HostProcess>("far", QStringLiteral("python3"),
                                                       QStringList{TestLan::script("sleeper.py"),
                                                                   FarMac, QStringLiteral("--as"),
                                                                   QStringLiteral("echo")});
    QVERIFY(m_sleeper->waitForLine(QStringLiteral("ASLEEP"), TestLan::PeerLineMs));
    const Run run = lanrouse({QStringLiteral("wake"), QStringLiteral("far-pc"),
                              QStringLiteral("--wait"), QStringLiteral("5")});
    QVERIFY2(run.exitCode == 0 && run.out.size() == 2, qPrintable(describe(run)));
    QCOMPARE(run.out.first(),
             QStringLiteral("OK: sent to 198.18.1.255:9 on eth0 through ") + relay());
    QVERIFY2(QRegularExpression(QStringLiteral("^Up after [2-5] s \\(echo\\)$"))
                 .match(run.out.last())
                 .hasMatch(),
             qPrintable(describe(run)));
    QVERIFY(m_sleeper->waitForLine(QStringLiteral("WOKEN-BY"), TestLan::PeerLineMs));
    QCOMPARE(m_sleeper->lines(QStringLiteral("WOKEN-BY")).first(),
             QStringLiteral("WOKEN-BY %1 TO %2").arg(RelayMacHex, FarBroadcast));
}

void TestLanRelay::aNameNeverReachesTheRelay_data() {
    // %1 is a file that a shell on the relay would create.
    QTest::addColumn<QString>("name");
    QTest::newRow("semicolons") << QStringLiteral("far-pc;touch %1;");
    QTest::newRow("command substitution") << QStringLiteral("far-pc $(touch %1)");
    QTest::newRow("backquotes") << QStringLiteral("far-pc `touch %1`");
    QTest::newRow("quotes") << QStringLiteral("far-pc' ; touch %1 ; '");
}

// Only the MAC address, an address and numbers go to the relay: a remembered
// name that a shell would run runs nowhere (the relay shares this
// computer's files), and the wake works.
void TestLanRelay::aNameNeverReachesTheRelay() {
    QFETCH(QString, name);
    const QString file = m_config->filePath(QStringLiteral("ran"));
    name = name.arg(file);
    QVERIFY(rememberFarPc(name, relay()));
    QVERIFY(capture());
    const Run run = lanrouse({QStringLiteral("wake"), name});
    QVERIFY2(run.exitCode == 0 && run.out.size() == 1 &&
                 run.out.first().endsWith(QStringLiteral(" through ") + relay()),
             qPrintable(describe(run)));
    QVERIFY(m_capture->waitForLine(QStringLiteral("FRAME"), TestLan::PeerLineMs));
    QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
}

void TestLanRelay::relayFailures_data() {
    // The line of standard error that names the relay and why (a failure's
    // status, as every command prints it: without the program's name).
    QTest::addColumn<QString>("via");
    QTest::addColumn<bool>("stopSshd");
    QTest::addColumn<QString>("pattern");
    const QString refusedBy = QStringLiteral("nobody-here@198.18.1.2");
    QTest::newRow("no sshd") << relay() << true
                             << QStringLiteral(
                                    "^relay %1: ssh: connect to host .* Connection refused$")
                                    .arg(QRegularExpression::escape(relay()));
    QTest::newRow("key refused") << refusedBy << false
                                 << QStringLiteral("^relay %1: Permission denied \\(publickey\\)")
                                        .arg(QRegularExpression::escape(refusedBy));
    QTest::newRow("no lanrouse there")
        << RelayWithoutLanrouse << false
        << QStringLiteral("lanrouse is not installed on %1$").arg(RelayWithoutLanrouse);
}

// A relay that cannot be reached, refuses the key or has no lanrouse fails
// the wake, in ssh's own words or plainly, naming the relay; nothing is sent.
void TestLanRelay::relayFailures() {
    QFETCH(QString, via);
    QFETCH(bool, stopSshd);
    QFETCH(QString, pattern);
    QVERIFY(rememberFarPc(QStringLiteral("far-pc"), via));
    if (stopSshd) {
        m_sshdStopped = true;
        QVERIFY(relaySshd("stop"));
    }
    QVERIFY(capture());
    const Run run = lanrouse({QStringLiteral("wake"), QStringLiteral("far-pc")});
    QVERIFY2(run.exitCode == 1 && run.out.isEmpty(), qPrintable(describe(run)));
    QVERIFY2(run.err.filter(QRegularExpression(pattern)).size() == 1, qPrintable(describe(run)));
    QTest::qWait(300);
    QVERIFY(farFrames().isEmpty());
}

// examples/ansible/wake.yml wakes a group's computers, each from its relay
// (an inventory host reached by ssh). Ansible's own files stay in a
// temporary folder; the relay's known host key is the test LAN's.
void TestLanRelay::ansiblePlaybookWakes() {
    const QString folder = m_config->path();
    const QString relayDir = QString::fromLocal8Bit(qgetenv("LANROUSE_RELAY_DIR"));
    const QString inventory = folder + QStringLiteral("/inventory.yml");
    QVERIFY(TestLan::writeTextFile(
        inventory, QStringLiteral("all:\n"
                                  "  children:\n"
                                  "    relays:\n"
                                  "      hosts:\n"
                                  "        far-gw:\n"
                                  "          ansible_host: %1\n"
                                  "          ansible_user: root\n"
                                  "          ansible_ssh_private_key_file: %2/client_key\n"
                                  "          ansible_ssh_common_args: -F %2/ssh_config\n"
                                  "          ansible_python_interpreter: /usr/bin/python3\n"
                                  "    far:\n"
                                  "      hosts:\n"
                                  "        far-pc:\n"
                                  "          wake_mac: \"%3\"\n"
                                  "          wake_ip: %4\n"
                                  "          wake_via: far-gw\n")
                       .arg(RelayAddress, relayDir, FarMac, FarAddress)));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QStringList variables{QStringLiteral("HOME=%1").arg(folder),
                                QStringLiteral("ANSIBLE_HOME=%1/ansible").arg(folder),
                                QStringLiteral("ANSIBLE_LOCAL_TEMP=%1/local").arg(folder),
                                QStringLiteral("ANSIBLE_REMOTE_TEMP=%1/remote").arg(folder),
                                // No ssh connection left behind in the background.
                                QStringLiteral("ANSIBLE_SSH_ARGS=-o ControlMaster=no"),
                                QStringLiteral("ANSIBLE_PIPELINING=True"),
                                QStringLiteral("ANSIBLE_NOCOLOR=1"),
                                QStringLiteral("LC_ALL=C.UTF-8")};
    for (const QString& variable : variables)
        environment.insert(variable.section(QLatin1Char('='), 0, 0),
                           variable.section(QLatin1Char('='), 1));
    QVERIFY(capture());
    const Run run = execute(QStringLiteral("ansible-playbook"),
                            {QStringLiteral("-i"), inventory,
                             QStringLiteral(LANROUSE_SOURCE_DIR "/examples/ansible/wake.yml"),
                             QStringLiteral("-e"), QStringLiteral("target=far")},
                            environment, 120000);
    QVERIFY2(run.exitCode == 0, qPrintable(describe(run)));
    QVERIFY2(
        run.out.filter(QRegularExpression(QStringLiteral("^far-pc +: ok=1 .* failed=0 "))).size() ==
            1,
        qPrintable(describe(run)));
    QVERIFY(m_capture->waitForLine(QStringLiteral("FRAME"), TestLan::PeerLineMs));
    QCOMPARE(farFrames(), QStringList{farFrameFrom(RelayAddress)});
}

QTEST_GUILESS_MAIN(TestLanRelay)
#include "tst_lan_Relay.moc"
