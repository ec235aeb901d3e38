// Ping in the test LAN: the ping component on its own, and the Ping command
// through the real window.
#include "TestLan.h"
#include "app/LinuxMainWindow.h"
#include "platform/PingStatus.h"
#include "platform/TPing.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

namespace {

// Shared by main, which compares it with argv[1], and by unprivilegedUserIsToldWhy, which passes
// it when it starts this same program again.
const char* const ChildOption = "--ping-as-child";
// Values for the kernel's ping_group_range setting, written as lowest and highest group id.
// NoGroup has its lowest id, 1, above its highest, 0, so the range is empty and no group, not even
// root's, may open a ping socket.
const QString AllGroups = QStringLiteral("0 2147483647");
const QString NoGroup = QStringLiteral("1 0");

// Swaps the network-order address before IPToText formats it, so that a reply's source can be
// compared with the dotted addresses in the test rows.
std::string addressText(std::uint32_t networkOrder) {
    return IPToText(SwapIP(networkOrder));
}

// Runs as another user: opens the window, pings, prints the status line.
int pingAsChild(const char* name) {
    TestLan::RequireInside();
    QTemporaryDir config;
    // Set before the window is built, so that a configuration path looked up through
    // XDG_CONFIG_HOME lies in the temporary directory. The directory is declared before the window
    // and so outlives it.
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    LinuxMainWindow form;
    form.txtWuRemoteName->setText(QString::fromLocal8Bit(name));
    form.actWuPing->trigger();
    // The Wake Up action being enabled again serves as the sign that the ping command is over. The
    // wait keeps events running for up to 10 s; if it runs out, the status is still printed but
    // the exit code is 1, which the parent test checks.
    const bool ended = QTest::qWaitFor([&form] { return form.actWuWakeUp->isEnabled(); }, 10000);
    std::printf("STATUS %s\n", qPrintable(StatusText));
    return ended ? 0 : 1;
}

} // namespace

class TestLanPing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void componentAnswers_data();
    void componentAnswers();
    void componentRefusesDestination_data();
    void componentRefusesDestination();
    void rawSocketIgnoresOtherProgramsReplies();

    void pingCommand_data();
    void pingCommand();
    void stopDuringPumpSendsNothing();
    void exitDuringPumpSendsNothing();
    void unprivilegedUserIsToldWhy();

private:
    // A member, so that the directory lasts through all the test functions and is removed only
    // when the test object is destroyed at the end of main.
    QTemporaryDir FConfig;
};

void TestLanPing::initTestCase() {
    TestLan::RequireInside();
    QVERIFY(FConfig.isValid());
    qputenv("XDG_CONFIG_HOME", FConfig.path().toLocal8Bit());
}

void TestLanPing::cleanupTestCase() {
    TestLan::SetPingGroupRange(AllGroups);
    TestLan::SetTargetIgnoresEcho(false);
}

// Qt Test runs this after each test function and each data row, also after a failed one. Without
// it, an empty group range or a silent target would carry over into the next test, and so would
// ApplicationTerminated, which exitDuringPumpSendsNothing leaves true.
void TestLanPing::cleanup() {
    QVERIFY(TestLan::SetPingGroupRange(AllGroups));
    QVERIFY(TestLan::SetTargetIgnoresEcho(false));
    ApplicationTerminated = false;
}

// One request and what the component reports, from a ping socket and from a
// raw socket (ping sockets forbidden, but root may open a raw one).
void TestLanPing::componentAnswers_data() {
    QTest::addColumn<bool>("raw");
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("ttl");
    QTest::addColumn<bool>("targetIgnoresEcho");
    QTest::addColumn<int>("replies");
    QTest::addColumn<PingStatus>("code");
    QTest::addColumn<QString>("source");
    // Compared only in rows that expect one reply; the other rows put -1 here as a filler.
    QTest::addColumn<int>("replyTTL");

    const QString target = QStringLiteral("198.18.0.2");
    const QString offlink = QStringLiteral("198.18.1.2");
    const QString router = QStringLiteral("198.18.0.254");
    const QString client = QStringLiteral("198.18.0.1");
    for (const bool raw : {false, true}) {
        const char* kind = raw ? "raw" : "ping";
        QTest::addRow("%s: target answers", kind)
            << raw << target << 64 << 64 << false << 1 << PingStatus::Success << target << 64;
        QTest::addRow("%s: no data", kind)
            << raw << target << 0 << 64 << false << 1 << PingStatus::Success << target << 64;
        QTest::addRow("%s: 1400 octets", kind)
            << raw << target << 1400 << 64 << false << 1 << PingStatus::Success << target << 64;
        // The reply crosses one router on its way back, which takes one off its TTL: 63 here
        // against 64 from the target on the same link.
        QTest::addRow("%s: through the router", kind)
            << raw << offlink << 64 << 64 << false << 1 << PingStatus::Success << offlink << 63;
        // With a TTL of 1 the request dies at the first hop, so the error comes from the router
        // and not from the address that was pinged.
        QTest::addRow("%s: TTL expires at the router", kind)
            << raw << offlink << 64 << 1 << false << 0 << PingStatus::TTLExpiredTransit << router
            << -1;
        QTest::addRow("%s: router has no route", kind)
            << raw << QStringLiteral("198.19.5.5") << 64 << 64 << false << 0
            << PingStatus::DestNetUnreachable << router << -1;
        // The address is on the local link and nobody answers for it, so no router is involved:
        // the client's own system reports the failure, and the source is the client's address.
        QTest::addRow("%s: no host at the address", kind)
            << raw << QStringLiteral("198.18.0.99") << 64 << 64 << false << 0
            << PingStatus::DestHostUnreachable << client << -1;
        QTest::addRow("%s: target drops echo requests", kind)
            << raw << target << 64 << 64 << true << 0 << PingStatus::RequestTimedOut
            << QStringLiteral("0.0.0.0") << -1;
    }
    // This destination still yields one event, with zero replies, and Ping() returns true. The
    // destinations in componentRefusesDestination give the same code but no event, and Ping()
    // returns false.
    QTest::newRow("0.0.0.0 is no computer")
        << false << QStringLiteral("0.0.0.0") << 64 << 64 << false << 0
        << PingStatus::BadDestination << QStringLiteral("0.0.0.0") << -1;
}

void TestLanPing::componentAnswers() {
    QFETCH(bool, raw);
    QFETCH(QString, address);
    QFETCH(int, size);
    QFETCH(int, ttl);
    QFETCH(bool, targetIgnoresEcho);
    QFETCH(int, replies);
    QFETCH(PingStatus, code);
    QFETCH(QString, source);
    QFETCH(int, replyTTL);

    // Must come before Open(), because the group range decides which kind of socket can be opened.
    // The IsRaw() check below confirms that the row really tests the kind it names.
    QVERIFY(TestLan::SetPingGroupRange(raw ? NoGroup : AllGroups));
    QVERIFY(TestLan::SetTargetIgnoresEcho(targetIgnoresEcho));
    TPing ping;
    ping.Open();
    QCOMPARE(ping.IsRaw(), raw);
    ping.SetAddress(address.toStdString());
    ping.SetSize(std::uint16_t(size));
    ping.SetTTL(std::uint8_t(ttl));
    ping.SetTimeout(4000);
    QSignalSpy events(&ping, &TPing::OnEchoReply);

    // Ping() returns true for timeouts and unreachable hosts as well; the outcome is in
    // ErrorCode() and Reply(). The event is counted straight afterwards with no event loop in
    // between, so it has to be emitted before Ping() returns.
    QVERIFY(ping.Ping());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).at(0).value<TPing*>(), &ping);
    QCOMPARE(events.at(0).at(1).toInt(), replies);
    QCOMPARE(ping.ErrorCode(), code);
    QCOMPARE(ping.Reply().Status, code);
    QCOMPARE(QString::fromStdString(addressText(ping.Reply().Address)), source);
    if (replies == 1) {
        QCOMPARE(int(ping.Reply().DataSize), size);
        QCOMPARE(int(ping.Reply().TTL), replyTTL);
        QCOMPARE(ping.ErrorString(), std::string("No error"));
    }
}

// Destinations no request can go to: nothing is sent and no event comes.
void TestLanPing::componentRefusesDestination_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255");
    QTest::newRow("subnet broadcast") << QStringLiteral("198.18.0.255");
    // The component takes addresses only. The window accepts this same name, as the "target by
    // name" row of pingCommand shows.
    QTest::newRow("a name") << QStringLiteral("target.lan");
    QTest::newRow("empty") << QString();
    QTest::newRow("fifth octet") << QStringLiteral("198.18.0.2.1");
}

void TestLanPing::componentRefusesDestination() {
    QFETCH(QString, address);
    // The test compares the target's count before and after, since earlier tests may already have
    // raised it.
    const int echoesBefore = TestLan::EchoRequestsReceivedBy("target");
    TPing ping;
    ping.SetAddress(address.toStdString());
    QSignalSpy events(&ping, &TPing::OnEchoReply);
    QVERIFY(!ping.Ping());
    QCOMPARE(events.size(), 0);
    QCOMPARE(ping.ErrorCode(), PingStatus::BadDestination);
    QCOMPARE(ping.ErrorString(), std::string("Bad Destination"));
    QCOMPARE(TestLan::EchoRequestsReceivedBy("target"), echoesBefore);
}

// A raw socket sees every echo reply; replies to another program's requests,
// numbered like ours, must not end our wait.
void TestLanPing::rawSocketIgnoresOtherProgramsReplies() {
    QVERIFY(TestLan::SetPingGroupRange(NoGroup));
    // With the target silent, no genuine answer to our request can come, so a reply reported below
    // could only be one meant for the other program.
    QVERIFY(TestLan::SetTargetIgnoresEcho(true));
    TPing ping;
    ping.Open();
    QVERIFY(ping.IsRaw());
    TestLan::HostProcess other("client", QStringLiteral("ping"),
                               {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("0.2"),
                                QStringLiteral("198.18.0.3")});
    // Waits for the first answer, so that foreign replies are already flowing when our own wait
    // begins.
    QVERIFY(other.WaitForLine(QStringLiteral("64 bytes from 198.18.0.3"), 5000));
    const qsizetype repliesBefore = other.Lines(QStringLiteral("64 bytes from")).size();

    ping.SetAddress("198.18.0.2");
    // The other program's "64 bytes" are these 56 octets of data plus the 8 octets of the ICMP
    // header.
    ping.SetSize(56); // the size the other program sends
    QSignalSpy events(&ping, &TPing::OnEchoReply);
    QVERIFY(ping.Ping());
    QCOMPARE(events.size(), 1);
    QCOMPARE(events.at(0).at(1).toInt(), 0);
    QCOMPARE(ping.ErrorCode(), PingStatus::RequestTimedOut);
    QTest::qWait(300); // let the other program's output arrive
    // Proves that the raw socket had something to ignore: at least four more foreign replies must
    // have come since the count was taken. At one request every 0.2 s, that takes about a second.
    QVERIFY(other.Lines(QStringLiteral("64 bytes from")).size() > repliesBefore + 3);
}

// The Ping command through the window: the status line it ends with.
void TestLanPing::pingCommand_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("targetIgnoresEcho");
    QTest::addColumn<QString>("status"); // a pattern for the whole line
    QTest::addColumn<int>("echoesAtTarget");
    // In milliseconds; 0 turns the check off.
    QTest::addColumn<int>("leastWait");

    // The dots are escaped and the time is left open as \d+, since it differs from run to run.
    // Here bytes=64 is the data size without the ICMP header.
    const QString replyFromTarget =
        QStringLiteral(R"(Reply from 198\.18\.0\.2: bytes=64 time=\d+ms TTL=64)");
    QTest::newRow("target answers")
        << QStringLiteral("198.18.0.2") << false << replyFromTarget << 1 << 0;
    // The blanks around the name must not matter: the row expects the same reply as the plain
    // address.
    QTest::newRow("target by name")
        << QStringLiteral(" target.lan ") << false << replyFromTarget << 1 << 0;
    QTest::newRow("through the router")
        << QStringLiteral("198.18.1.2") << false
        << QStringLiteral(R"(Reply from 198\.18\.1\.2: bytes=64 time=\d+ms TTL=63)") << 0 << 0;
    QTest::newRow("target drops echo requests")
        << QStringLiteral("198.18.0.2") << true << QStringLiteral("Request timed out") << 1 << 3900;
    QTest::newRow("no host at the address")
        << QStringLiteral("198.18.0.99") << false << QStringLiteral("Destination host unreachable")
        << 0 << 0;
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255") << false
                                       << QStringLiteral("Bad Destination") << 0 << 0;
    QTest::newRow("subnet broadcast") << QStringLiteral("subnet-broadcast.lan") << false
                                      << QStringLiteral("Bad Destination") << 0 << 0;
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0") << false
                             << QStringLiteral("Bad Destination") << 0 << 0;
}

void TestLanPing::pingCommand() {
    QFETCH(QString, name);
    QFETCH(bool, targetIgnoresEcho);
    QFETCH(QString, status);
    QFETCH(int, echoesAtTarget);
    QFETCH(int, leastWait);

    QVERIFY(TestLan::SetTargetIgnoresEcho(targetIgnoresEcho));
    LinuxMainWindow form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int echoesBefore = TestLan::EchoRequestsReceivedBy("target");

    // Note the status line as the reply event comes, before the window's
    // handler replaces it.
    QString shownWhileWaiting;
    // Qt calls slots in the order they were connected, so the window's own handler is taken off,
    // the recorder is connected, and the handler is put back behind it. The nullptr removes every
    // connection from this signal to the form, and the check fails if there was none.
    QVERIFY(disconnect(form.socWuPing, &TPing::OnEchoReply, &form, nullptr));
    connect(form.socWuPing, &TPing::OnEchoReply, &form,
            [&] { shownWhileWaiting = form.stbStatusPanel->text(); });
    connect(form.socWuPing, &TPing::OnEchoReply, &form, &MainWindow::socWuPingEchoReply);
    form.txtWuRemoteName->setText(name);
    QElapsedTimer clock;
    clock.start();
    form.actWuPing->trigger();
    QVERIFY(QTest::qWaitFor([&form] { return form.actWuWakeUp->isEnabled(); }, 10000));
    const qint64 waited = clock.elapsed();

    // Anchored so that the whole line has to match; a status with extra text before or after the
    // expected words fails.
    const QRegularExpression expected(QRegularExpression::anchoredPattern(status));
    QVERIFY2(expected.match(StatusText).hasMatch(), qPrintable(StatusText));
    // From here on the window must be back at rest: panel and StatusText agree, Stop is off, Ping
    // is on and no action is current.
    QCOMPARE(form.stbStatusPanel->text(), StatusText);
    QVERIFY(!form.actWuStop->isEnabled());
    QVERIFY(form.actWuPing->isEnabled());
    QCOMPARE(int(CurrentAction), int(waNone));
    QCOMPARE(TestLan::EchoRequestsReceivedBy("target") - echoesBefore, echoesAtTarget);
    // "Pinging..." stays up for the whole wait for the reply.
    if (echoesAtTarget > 0 || status.startsWith(QStringLiteral("Reply")))
        QCOMPARE(shownWhileWaiting, QStringLiteral("Pinging..."));
    // Guards against a timeout being reported too early. The clock started just before the command
    // was triggered, so it covers the whole command.
    if (leastWait > 0) {
        qInfo("waited %lld ms for \"%s\"", waited, qPrintable(StatusText));
        QVERIFY2(waited >= leastWait, qPrintable(QString::number(waited)));
    }
}

void TestLanPing::stopDuringPumpSendsNothing() {
    LinuxMainWindow form;
    const int echoesBefore = TestLan::EchoRequestsReceivedBy("target");
    QString shownBeforeStop;
    // The queued call waits until events are processed. Nothing here does that before trigger(),
    // so Stop is pressed from inside the running ping command.
    QMetaObject::invokeMethod(
        &form,
        [&] {
            shownBeforeStop = form.stbStatusPanel->text();
            form.actWuStop->trigger();
        },
        Qt::QueuedConnection);
    form.txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    form.actWuPing->trigger();
    // Also shows that the queued call did run during trigger(); otherwise the string would still
    // be empty.
    QCOMPARE(shownBeforeStop, QStringLiteral("Pinging..."));
    QCOMPARE(StatusText, QStringLiteral("Action Canceled"));
    QCOMPARE(form.stbStatusPanel->text(), QStringLiteral("Action Canceled"));
    QVERIFY(form.actWuPing->isEnabled());
    QVERIFY(!form.actWuStop->isEnabled());
    QTest::qWait(500); // a request sent now would reach the target well within this
    QCOMPARE(TestLan::EchoRequestsReceivedBy("target"), echoesBefore);
    // Checked again after the wait, so that a late result replacing the cancel message would be
    // noticed.
    QCOMPARE(StatusText, QStringLiteral("Action Canceled"));
}

void TestLanPing::exitDuringPumpSendsNothing() {
    LinuxMainWindow form;
    form.show();
    const int echoesBefore = TestLan::EchoRequestsReceivedBy("target");
    // Queued as in stopDuringPumpSendsNothing, so the exit happens while the ping command is
    // processing events.
    QMetaObject::invokeMethod(
        &form, [&] { form.actExit->trigger(); }, Qt::QueuedConnection);
    form.txtWuRemoteName->setText(QStringLiteral("198.18.0.2"));
    // Attached before the trigger, so that an event emitted during the command would be counted
    // too.
    QSignalSpy events(form.socWuPing, &TPing::OnEchoReply);
    form.actWuPing->trigger();
    QVERIFY(ApplicationTerminated);
    QCOMPARE(events.size(), 0);
    QTest::qWait(500);
    QCOMPARE(TestLan::EchoRequestsReceivedBy("target"), echoesBefore);
}

// A user who may open neither a ping socket nor a raw socket: the window
// still starts, and Ping says why it cannot run and how to allow it.
void TestLanPing::unprivilegedUserIsToldWhy() {
    // Closes the way to a ping socket; the raw socket is ruled out by the child giving up root
    // below.
    QVERIFY(TestLan::SetPingGroupRange(NoGroup));
    QProcess child;
    // Sends the child's error output to this test's own, so that warnings cannot get into the
    // captured text, which has to begin with STATUS.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The bare "--" ends setpriv's own options, so that ChildOption reaches the test program. The
    // child then sees three arguments, counting its own name, which is what main looks for.
    // Clearing the supplementary groups keeps the child from holding on to rights of the parent's
    // groups.
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"),
                 QCoreApplication::applicationFilePath(), QLatin1String(ChildOption),
                 QStringLiteral("198.18.0.2")});
    // Longer than the child's own 10 s limit, so a ping that hangs is reported by the child's exit
    // code and not by this wait.
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString output = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    qInfo("%s", qPrintable(output));
    QVERIFY2(output.startsWith(QStringLiteral("STATUS Ping not Permitted: ")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("net.ipv4.ping_group_range")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("CAP_NET_RAW")), qPrintable(output));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    // Comes after QApplication, which the child's window needs, and before qExec, which would take
    // the option for one of its own.
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return pingAsChild(argv[2]);
    TestLanPing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_Ping.moc"
