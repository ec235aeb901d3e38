// Get MAC by NetBIOS node status in the test LAN, through the real window
// with ARP switched off: against Samba's nmbd and against a scripted
// responder for the answers nmbd cannot be made to give.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/MainWindow.h"
#include "core/ErrorText.h"
#include "core/NetBiosNameService.h"
#include "platform/LinuxNetworkServices.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Generous: a query ends after 4 s at the latest, nmbd may start slowly.
constexpr int ActionEndMs = 15000;

} // namespace

// Each test gets its own window over real network services: init() builds both, with ARP off and
// NetBIOS on, and cleanup() takes them down again. A test starts its peer first, then calls
// getMAC(), runs the event loop through waitIdle() until the action is over, and reads the outcome
// from the widgets in ui.
class TestLanNetBios : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void scriptedAnswers_data();
    void scriptedAnswers();
    void stopWhileWaiting();
    void sambaNmbdAnswersWithoutAddress();

private:
    void getMAC(const QString& name);
    // Takes the Wake Up action being enabled again as the end of the running one. False means it
    // was still disabled after ActionEndMs, so callers wrap the call in QVERIFY.
    bool waitIdle() {
        return QTest::qWaitFor([this] { return ui.wakeUpAction->isEnabled(); }, ActionEndMs);
    }
    QString status() const { return ui.statusLabel->text(); }
    std::unique_ptr<TestLan::HostProcess> startResponder(const QString& mode);

    QTemporaryDir home;
    // The window is built on these services, so they are created before it and released after it.
    std::unique_ptr<LinuxNetworkServices> system;
    MainWindow* form = nullptr;
    WindowParts ui;
};

void TestLanNetBios::initTestCase() {
    TestLan::requireInside();
    QVERIFY(home.isValid());
    // The window saves its options on close: keep them out of the real home.
    qputenv("XDG_CONFIG_HOME", home.path().toLocal8Bit());
}

void TestLanNetBios::init() {
    system = std::make_unique<LinuxNetworkServices>();
    form = new MainWindow(system->services());
    ui = WindowParts(*form);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    // setChecked() does not emit triggered(), so the actions are brought up to date by hand before
    // Get MAC is checked.
    ui.useArpAction->setChecked(false);
    ui.useNetBiosAction->setChecked(true);
    form->updateActions();
    QVERIFY(ui.getMacAction->isEnabled());
}

// The window goes first because it was built on the services. Clearing ui drops its references to
// the deleted widgets.
void TestLanNetBios::cleanup() {
    delete form;
    form = nullptr;
    ui = WindowParts();
    system.reset();
}

// Only starts the action and returns while it is still pending; the caller waits for the end or
// stops it.
void TestLanNetBios::getMAC(const QString& name) {
    ui.nameEdit->setText(name);
    ui.getMacAction->trigger();
}

// Returns once the script has printed READY, so a query cannot go out before the responder is up.
// Null means READY did not come in time; callers check for it before they start the action.
std::unique_ptr<TestLan::HostProcess> TestLanNetBios::startResponder(const QString& mode) {
    auto responder = std::make_unique<TestLan::HostProcess>(
        "target", QStringLiteral("python3"),
        QStringList{TestLan::script("nbns_responder.py"), mode, TestLan::namespacePath("other")});
    if (!responder->waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs))
        return nullptr;
    return responder;
}

// Each row gives the responder's mode, the text typed as the name and the final status line. "OK"
// also tells scriptedAnswers() to expect the target's MAC; with other texts the MAC field must
// stay empty.
void TestLanNetBios::scriptedAnswers_data() {
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString target = TestLan::TargetAddress;
    QTest::newRow("real UNIT_ID") << "ok" << target << "OK";
    QTest::newRow("real UNIT_ID, by name") << "ok"
                                           << "target"
                                           << "OK";
    QTest::newRow("wrong id") << "wrong_id" << target << "Invalid NSP Header";
    QTest::newRow("AA clear") << "aa_clear" << target << "Invalid NSP Header";
    QTest::newRow("from port 138") << "port138" << target << "Incorrect Replaying Port: 138";
    QTest::newRow("from another host")
        << "other_host" << target << "Incorrect Replaying Address: 198.18.0.3";
    // An empty datagram fails the receive check with no error recorded.
    QTest::newRow("empty datagram") << "empty" << target << socketErrorText(0);
    QTest::newRow("no answer") << "silent" << target << "Time Out";
}

void TestLanNetBios::scriptedAnswers() {
    QFETCH(QString, mode);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const auto responder = startResponder(mode);
    QVERIFY(responder);

    getMAC(name);
    QVERIFY(waitIdle());
    QCOMPARE(status(), expected);
    QCOMPARE(ui.macEdit->text(), expected == QLatin1String("OK") ? TestLan::TargetMac : QString());
    // Holds for failed rows too, and for the row that types "target": the field shows the address
    // the name resolved to.
    QCOMPARE(ui.addressEdit->text(), TestLan::TargetAddress);
    QVERIFY(!form->controller().busy());
    QVERIFY(!system->udp().isOpen());

    // Exactly the 50-octet request, with the id the reply was checked against.
    const QStringList queries = responder->lines(QStringLiteral("QUERY"));
    // One query even in the "silent" row, so a timeout must not cause a resend. The check also
    // guards first() below.
    QCOMPARE(queries.size(), 1);
    // A line reads "QUERY", sender as address:port, payload in hex, split by spaces. The 50 octets
    // make 100 hex digits.
    const QStringList fields = queries.first().split(QLatin1Char(' '));
    QVERIFY(fields.at(1).startsWith(QStringLiteral("198.18.0.1:")));
    QCOMPARE(
        fields.at(2).toLatin1(),
        QByteArray::fromStdString(nodeStatusRequest(form->controller().transactionId())).toHex());
}

void TestLanNetBios::stopWhileWaiting() {
    const auto responder = startResponder(QStringLiteral("silent"));
    QVERIFY(responder);
    getMAC(TestLan::TargetAddress);
    // Makes sure the request has really left before Stop is pressed.
    QVERIFY(responder->waitForLine(QStringLiteral("QUERY"), TestLan::PeerLineMs));
    QCOMPARE(status(), QStringLiteral("Sending NBTStat Query..."));
    QVERIFY(ui.stopAction->isEnabled());
    ui.stopAction->trigger();
    // Checked with no wait in between: Stop must end the action and close the socket before
    // trigger() returns.
    QCOMPARE(status(), QStringLiteral("Action Canceled"));
    QVERIFY(ui.wakeUpAction->isEnabled());
    QVERIFY(!form->controller().busy());
    QVERIFY(!system->udp().isOpen());
    QVERIFY(ui.macEdit->text().isEmpty());
}

void TestLanNetBios::sambaNmbdAnswersWithoutAddress() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString serverConf = dir.filePath(QStringLiteral("target.conf"));
    const QString clientConf = dir.filePath(QStringLiteral("client.conf"));
    QVERIFY(TestLan::writeTextFile(serverConf,
                                   TestLan::nmbdConfig(dir.path(), "LRTARGET", "198.18.0.2")));
    QVERIFY(TestLan::writeTextFile(clientConf,
                                   TestLan::nmbdConfig(dir.path(), "LRCLIENT", "198.18.0.1")));
    TestLan::HostProcess nmbd("target", QStringLiteral("nmbd"),
                              {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"),
                               QStringLiteral("--debug-stdout"), QStringLiteral("--debuglevel=1"),
                               QStringLiteral("--configfile=") + serverConf});
    // Shows only that the process runs; the lookup loop below finds out when it answers.
    QVERIFY2(nmbd.process().state() == QProcess::Running, "nmbd did not start");

    // The reference peer: Samba's own node-status lookup sees the node,
    // and its zero UNIT_ID. Each try waits for an answer for a while.
    QString lookup;
    // Up to ten tries, ending at the first output that names LRTARGET. Only the latest output is
    // kept, for the checks and their failure messages.
    for (int attempt = 0; attempt < 10 && !lookup.contains(QLatin1String("LRTARGET")); ++attempt)
        lookup = TestLan::runIn("client", QStringLiteral("nmblookup"),
                                {QStringLiteral("--configfile=") + clientConf, QStringLiteral("-A"),
                                 TestLan::TargetAddress});
    QVERIFY2(lookup.contains(QLatin1String("LRTARGET")), qPrintable(lookup));
    QVERIFY2(lookup.contains(QLatin1String("MAC Address = 00-00-00-00-00-00")), qPrintable(lookup));

    getMAC(TestLan::TargetAddress);
    QVERIFY(waitIdle());
    // A valid reply with a zero UNIT_ID gets its own status instead of "OK", and neither zeros nor
    // a vendor may appear in the fields.
    QCOMPARE(status(), QStringLiteral("MAC Address not Available"));
    QVERIFY(ui.macEdit->text().isEmpty());
    QVERIFY(ui.vendorEdit->text().isEmpty());
    QVERIFY(ui.vendorAddressEdit->text().isEmpty());
}

QTEST_MAIN(TestLanNetBios)
#include "tst_lan_NetBios.moc"
