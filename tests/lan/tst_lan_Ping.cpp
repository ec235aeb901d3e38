// The Ping command in the test LAN through the real window: the status line
// each outcome ends with, and a ping cut short by Stop, Esc, Exit or closing
// the window. The pinger on its own is tested in tst_lan_EchoPinger.
#include "TestLan.h"
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

const char* const ChildOption = "--ping-as-child";
const QString AllGroups = QStringLiteral("0 2147483647");
const QString NoGroup = QStringLiteral("1 0");
const QString Pinging = QStringLiteral("Pinging...");
const QString Resolving = QStringLiteral("Resolving...");
const QString Canceled = QStringLiteral("Action Canceled");
// Far more than any ping takes; only turns a hang into a failure.
constexpr int Hang = 15000;
// A request sent after the end would reach the target well within this.
constexpr int Settle = 500;

// The texts a window's status line takes after the watch starts, and the
// longest gap between the ticks of a 10 ms timer meanwhile.
class StatusWatch {
public:
    explicit StatusWatch(MainWindow& form) : m_panel(*WindowParts(form).statusLabel) {
        m_shown << m_panel.text();
        m_tick.setInterval(10);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_since.restart());
            note();
        });
        // Connected after the window's own handlers: the panel has the text.
        QObject::connect(&form.controller(), &ActionController::statusChanged, &m_tick,
                         [this] { note(); });
        QObject::connect(&form.controller(), &ActionController::finished, &m_tick,
                         [this] { note(); });
        m_since.start();
        m_tick.start();
    }
    QStringList shown() const { return m_shown.mid(1); }
    qint64 longestGap() const { return m_longest; }

private:
    void note() {
        if (m_shown.last() != m_panel.text())
            m_shown << m_panel.text();
    }

    const QLabel& m_panel;
    QStringList m_shown;
    QTimer m_tick;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
};

// Runs as another user: opens the window, pings, prints the status line.
int pingAsChild(const char* name) {
    TestLan::requireInside();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    LinuxMainWindow form;
    const WindowParts ui(form);
    ui.nameEdit->setText(QString::fromLocal8Bit(name));
    ui.pingAction->trigger();
    const bool ended = QTest::qWaitFor([&form] { return !form.controller().busy(); }, Hang);
    std::printf("STATUS %s\n", qPrintable(ui.statusLabel->text()));
    return ended ? 0 : 1;
}

} // namespace

class TestLanPing : public QObject {
    Q_OBJECT
public:
    enum class Cancel { Stop, Exit, Close };
    Q_ENUM(Cancel)

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void pingCommand_data();
    void pingCommand();
    void cancel_data();
    void cancel();
    void escDuringSilentWait();
    void unprivilegedUserIsToldWhy();
    void replyTimeIsTheRoundTrip_data();
    void replyTimeIsTheRoundTrip();

private:
    QTemporaryDir m_config;
};

void TestLanPing::initTestCase() {
    TestLan::requireInside();
    QVERIFY(m_config.isValid());
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
}

void TestLanPing::cleanupTestCase() {
    TestLan::setPingGroupRange(AllGroups);
    TestLan::setTargetIgnoresEcho(false);
}

void TestLanPing::cleanup() {
    QVERIFY(TestLan::setPingGroupRange(AllGroups));
    QVERIFY(TestLan::setTargetIgnoresEcho(false));
}

// The Ping command through the window: the texts the status line shows, and
// the one it ends with.
void TestLanPing::pingCommand_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("targetIgnoresEcho");
    QTest::addColumn<QStringList>("shownBefore"); // the status line until the end
    QTest::addColumn<QString>("status");          // a pattern for the whole last line
    QTest::addColumn<int>("echoesAtTarget");
    QTest::addColumn<int>("leastWait");

    const QStringList pinging{Pinging};
    const QStringList byName{Resolving, Pinging};
    const QString replyFromTarget =
        QStringLiteral(R"(Reply from 198\.18\.0\.2: bytes=64 time=\d+ms TTL=64)");
    QTest::newRow("target answers")
        << TestLan::TargetAddress << false << pinging << replyFromTarget << 1 << 0;
    QTest::newRow("target by name")
        << QStringLiteral(" target.lan ") << false << byName << replyFromTarget << 1 << 0;
    QTest::newRow("through the router")
        << TestLan::OfflinkAddress << false << pinging
        << QStringLiteral(R"(Reply from 198\.18\.1\.2: bytes=64 time=\d+ms TTL=63)") << 0 << 0;
    QTest::newRow("target drops echo requests") << TestLan::TargetAddress << true << pinging
                                                << QStringLiteral("Request timed out") << 1 << 3900;
    QTest::newRow("no host at the address")
        << TestLan::GhostAddress << false << pinging
        << QStringLiteral("Destination host unreachable") << 0 << 0;
    QTest::newRow("limited broadcast") << QStringLiteral("255.255.255.255") << false << pinging
                                       << QStringLiteral("Bad Destination") << 0 << 0;
    QTest::newRow("subnet broadcast") << QStringLiteral("subnet-broadcast.lan") << false << byName
                                      << QStringLiteral("Bad Destination") << 0 << 0;
    QTest::newRow("0.0.0.0") << QStringLiteral("0.0.0.0") << false << byName
                             << QStringLiteral("Bad Destination") << 0 << 0;
    QTest::newRow("fifth octet") << QStringLiteral("198.18.0.2.1") << false
                                 << QStringList{Resolving} << QStringLiteral("DNS Lookup Failed")
                                 << 0 << 0;
}

void TestLanPing::pingCommand() {
    QFETCH(QString, name);
    QFETCH(bool, targetIgnoresEcho);
    QFETCH(QStringList, shownBefore);
    QFETCH(QString, status);
    QFETCH(int, echoesAtTarget);
    QFETCH(int, leastWait);

    QVERIFY(TestLan::setTargetIgnoresEcho(targetIgnoresEcho));
    LinuxMainWindow form;
    const WindowParts ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    const StatusWatch watch(form);
    ui.nameEdit->setText(name);
    QElapsedTimer clock;
    clock.start();
    ui.pingAction->trigger();
    QVERIFY(QTest::qWaitFor([&ui] { return ui.wakeUpAction->isEnabled(); }, Hang));
    const qint64 waited = clock.elapsed();

    const QString shown = ui.statusLabel->text();
    const QRegularExpression expected(QRegularExpression::anchoredPattern(status));
    QVERIFY2(expected.match(shown).hasMatch(), qPrintable(shown));
    QCOMPARE(form.controller().status(), shown);
    QCOMPARE(watch.shown(), shownBefore + QStringList{shown});
    QVERIFY(!ui.stopAction->isEnabled());
    QVERIFY(ui.pingAction->isEnabled());
    QVERIFY(!form.controller().busy());
    QCOMPARE(TestLan::echoRequestsReceivedBy("target") - echoesBefore, echoesAtTarget);
    if (leastWait > 0) {
        qInfo("waited %lld ms for \"%s\"", waited, qPrintable(shown));
        QVERIFY2(waited >= leastWait, qPrintable(QString::number(waited)));
    }
}

void TestLanPing::cancel_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<Cancel>("how");
    QTest::addColumn<int>("echoesAtTarget"); // 0: cancelled while the name resolves
    QTest::newRow("Stop while resolving") << QStringLiteral("target.lan") << Cancel::Stop << 0;
    QTest::newRow("Exit while resolving") << QStringLiteral("target.lan") << Cancel::Exit << 0;
    QTest::newRow("Stop during the wait") << TestLan::TargetAddress << Cancel::Stop << 1;
    QTest::newRow("Exit during the wait") << TestLan::TargetAddress << Cancel::Exit << 1;
    QTest::newRow("window closed during the wait") << TestLan::TargetAddress << Cancel::Close << 1;
}

// The action ends with "Action Canceled" at once, nothing more is sent for
// it and nothing more is shown. Before a name is resolved no request goes
// out; during the wait the one request is out and the target keeps quiet.
void TestLanPing::cancel() {
    QFETCH(QString, name);
    QFETCH(Cancel, how);
    QFETCH(int, echoesAtTarget);
    const bool resolving = echoesAtTarget == 0;

    QVERIFY(TestLan::setTargetIgnoresEcho(!resolving));
    LinuxMainWindow form;
    const WindowParts ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    QSignalSpy finished(&form.controller(), &ActionController::finished);
    QString shownBeforeCancel;
    QElapsedTimer clock;
    const auto cancelNow = [&] {
        shownBeforeCancel = ui.statusLabel->text();
        clock.start();
        switch (how) {
        case Cancel::Stop:
            ui.stopAction->trigger();
            break;
        case Cancel::Exit:
            ui.exitAction->trigger();
            break;
        case Cancel::Close:
            form.close();
            break;
        }
    };
    ui.nameEdit->setText(name);
    if (resolving) {
        // Runs before the resolver's answer, which comes from another thread.
        QMetaObject::invokeMethod(&form, cancelNow, Qt::QueuedConnection);
        ui.pingAction->trigger();
    } else {
        ui.pingAction->trigger();
        QVERIFY(QTest::qWaitFor(
            [&] { return TestLan::echoRequestsReceivedBy("target") > echoesBefore; }, Hang));
        QVERIFY(form.controller().busy());
        cancelNow();
    }
    QVERIFY(QTest::qWaitFor([&] { return !finished.isEmpty(); }, 1000));
    qInfo("\"%s\" %lld ms after the cancel", qPrintable(ui.statusLabel->text()),
          static_cast<long long>(clock.elapsed()));
    QCOMPARE(shownBeforeCancel, resolving ? Resolving : Pinging);
    QCOMPARE(ui.statusLabel->text(), Canceled);
    QCOMPARE(form.controller().status(), Canceled);
    QCOMPARE(finished.at(0).at(0).value<ActionController::Result>().status, Canceled);
    QVERIFY(!form.controller().busy());
    QVERIFY(ui.pingAction->isEnabled());
    QVERIFY(!ui.stopAction->isEnabled());

    QTest::qWait(Settle);
    QCOMPARE(TestLan::echoRequestsReceivedBy("target") - echoesBefore, echoesAtTarget);
    QCOMPARE(finished.size(), 1);
    QCOMPARE(ui.statusLabel->text(), Canceled);
}

// Esc during the wait for a host that keeps quiet: the window answers all
// along, and the action ends at the key with the one request sent.
void TestLanPing::escDuringSilentWait() {
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    LinuxMainWindow form;
    const WindowParts ui(form);
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const int echoesBefore = TestLan::echoRequestsReceivedBy("target");
    const StatusWatch watch(form);
    ui.nameEdit->setText(TestLan::TargetAddress);
    ui.nameEdit->setFocus();
    ui.pingAction->trigger();
    QVERIFY(QTest::qWaitFor(
        [&] { return TestLan::echoRequestsReceivedBy("target") > echoesBefore; }, Hang));
    QTest::qWait(1000); // a good part of the wait, in the event loop
    QVERIFY(form.controller().busy());
    QCOMPARE(ui.statusLabel->text(), Pinging);

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(ui.nameEdit, Qt::Key_Escape);
    QVERIFY(QTest::qWaitFor([&] { return ui.statusLabel->text() == Canceled; }, 1000));
    const qint64 toCanceled = clock.elapsed();
    qInfo("\"Action Canceled\" %lld ms after Esc; longest event loop gap %lld ms",
          static_cast<long long>(toCanceled), static_cast<long long>(watch.longestGap()));
    QVERIFY(!form.controller().busy());
    QVERIFY2(watch.longestGap() < 500, qPrintable(QString::number(watch.longestGap())));
    QCOMPARE(watch.shown(), (QStringList{Pinging, Canceled}));

    QTest::qWait(Settle);
    QCOMPARE(TestLan::echoRequestsReceivedBy("target") - echoesBefore, 1);
    QCOMPARE(ui.statusLabel->text(), Canceled);
}

// A user who may open neither a ping socket nor a raw socket: the window
// still starts, and Ping says why it cannot run and how to allow it.
void TestLanPing::unprivilegedUserIsToldWhy() {
    QVERIFY(TestLan::setPingGroupRange(NoGroup));
    const std::optional<QStringList> child =
        TestLan::runSelfAsNobody({QLatin1String(ChildOption), TestLan::TargetAddress});
    QVERIFY(child);
    const QString output = child->join(u'\n').trimmed();
    qInfo("%s", qPrintable(output));
    QVERIFY2(output.startsWith(QStringLiteral("STATUS Ping not Permitted: ")), qPrintable(output));
    QVERIFY2(output.contains(QStringLiteral("net.ipv4.ping_group_range")), qPrintable(output));
    // A capability on the program would be a privilege for anyone who can run it.
    QVERIFY2(!output.contains(QStringLiteral("setcap")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("CAP_NET_RAW")), qPrintable(output));
}

void TestLanPing::replyTimeIsTheRoundTrip_data() {
    QTest::addColumn<int>("holdMs");
    QTest::newRow("answered at once") << 0;
    QTest::newRow("answered after 30 ms") << 30;
    QTest::newRow("answered after 250 ms") << 250;
}

// The reply line's "time=Nms" is the round trip in milliseconds: no less
// than the peer held the request (tests/lan/held_echo.py), no more than the
// whole action took from the click.
void TestLanPing::replyTimeIsTheRoundTrip() {
    QFETCH(int, holdMs);
    QVERIFY(TestLan::setTargetIgnoresEcho(true));
    TestLan::HostProcess peer("target", QStringLiteral("python3"),
                              {TestLan::script("held_echo.py"), QString::number(holdMs)});
    QVERIFY(peer.waitForLine(QStringLiteral("READY"), TestLan::PeerLineMs));
    LinuxMainWindow form;
    const WindowParts ui(form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    ui.nameEdit->setText(TestLan::TargetAddress);
    QElapsedTimer clock;
    qint64 actionMs = -1;
    connect(&form.controller(), &ActionController::finished, &form,
            [&] { actionMs = clock.elapsed(); });
    clock.start();
    ui.pingAction->trigger();
    QVERIFY(QTest::qWaitFor([&] { return actionMs >= 0; }, Hang));
    QString held;
    QVERIFY(peer.waitForLine(QStringLiteral("HELD "), Hang, &held));
    const double heldMs = held.mid(5).toDouble();

    const QString shown = ui.statusLabel->text();
    const QRegularExpression reply(QRegularExpression::anchoredPattern(
        QStringLiteral(R"(Reply from 198\.18\.0\.2: bytes=64 time=(\d+)ms TTL=64)")));
    const QRegularExpressionMatch match = reply.match(shown);
    QVERIFY2(match.hasMatch(), qPrintable(shown));
    const qint64 reported = match.captured(1).toLongLong();
    qInfo("held %.3f ms, \"%s\", %lld ms from the click to the end", heldMs, qPrintable(shown),
          static_cast<long long>(actionMs));
    QVERIFY2(reported >= static_cast<qint64>(heldMs) && reported <= actionMs,
             qPrintable(QStringLiteral("%1 ms, held %2 ms, action %3 ms")
                            .arg(reported)
                            .arg(heldMs)
                            .arg(actionMs)));
}

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], ChildOption) == 0)
        return pingAsChild(argv[2]);
    TestLanPing test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_lan_Ping.moc"
