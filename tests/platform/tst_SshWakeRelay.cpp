// The wake through a relay over ssh, with no network: an ssh of the test's
// own, first on PATH, notes its arguments and answers as ssh and a relay's
// lanrouse would.
#include "core/ForeignText.h"
#include "core/RelayReply.h"
#include "platform/SshWakeRelay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// $FAKE_SSH_MODE says how it ends; its arguments go to $FAKE_SSH_ARGS, one a
// line, and "stdin open" to standard error if standard input held anything.
// "never" starts a child and sleeps itself, their ids in $FAKE_SSH_PIDS.
const char FakeSsh[] = R"sh(#!/bin/sh
printf '%s\n' "$@" > "$FAKE_SSH_ARGS"
if IFS= read -r line; then echo "stdin open" >&2; fi
case "$FAKE_SSH_MODE" in
denied)
    echo "Warning: Permanently added 'gw' to the list of known hosts." >&2
    echo "root@gw: Permission denied (publickey)." >&2
    exit 255 ;;
missing)
    echo "bash: line 1: lanrouse: command not found" >&2
    exit 127 ;;
woken)
    echo '{"command":"wake","ok":true,"status":"OK","destinations":[{"address":"198.18.1.255","port":9,"interface":"eth0"}],"exitStatus":0}'
    exit 0 ;;
silent)
    exit 0 ;;
hang)
    exec sleep 30 ;;
claims-ok)
    echo '{"command":"wake","ok":true,"status":"OK","destinations":[],"exitStatus":0}'
    exit 1 ;;
status-300)
    echo '{"command":"wake","ok":false,"status":"x","destinations":[],"exitStatus":300}'
    exit 44 ;;
forged)
    printf '%s\n' '{"command":"wake","ok":true,"status":"OK\nUp after 0 s (echo)","destinations":[],"exitStatus":0}'
    exit 0 ;;
controls)
    printf '%s\n' '{"command":"wake","ok":false,"status":"\u001b]0;owned\u0007\u001b[2Jdown","destinations":[],"exitStatus":1}'
    exit 1 ;;
error-controls)
    printf 'root@gw: \033]0;owned\007\033[2JPermission denied\n' >&2
    exit 255 ;;
never)
    sleep 1000 &
    echo $! > "$FAKE_SSH_PIDS"
    echo $$ >> "$FAKE_SSH_PIDS"
    exec sleep 1000 ;;
esac
)sh";

} // namespace

// A shell script stands in for ssh, and each case picks its behaviour through FAKE_SSH_MODE just
// before it starts a relay. The relay's finished signal carries a RelayExit, which readRelayReply
// turns into the status a user would see, so process handling and the judging of output are tested
// together. The script's folder, the arguments file and the wake are shared: initTestCase must
// have set them up before a case runs, and a case that needs another wake changes a copy.
class TestSshWakeRelay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void stopKillsIt();
    void neverAnswers();

private:
    QTemporaryDir m_bin;
    QString m_argsFile;
    RelayWake m_wake{QStringLiteral("root@gw:2222"),
                     {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E},
                     0xC6120103u,
                     9,
                     1,
                     100,
                     0};
};

void TestSshWakeRelay::initTestCase() {
    QVERIFY(m_bin.isValid());
    QFile script(m_bin.filePath(QStringLiteral("ssh")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(FakeSsh);
    // Closing flushes the script and lets it run: Linux refuses to execute a file that is still
    // open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_argsFile = m_bin.filePath(QStringLiteral("args"));
    // The folder goes in front so that its ssh is found before a real one. The old PATH stays
    // behind it because the script itself needs sleep.
    qputenv("PATH", (m_bin.path() + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
    qputenv("FAKE_SSH_ARGS", m_argsFile.toLocal8Bit());
}

// The exitStatus column is the reply's, not the process's: the script ends with 255 when denied
// and with 127 when lanrouse is missing, yet both rows expect 1.
void TestSshWakeRelay::answers_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("woken") << QByteArray("woken") << true << "OK" << 0;
    // The script prints a warning and then the refusal. The last line is the one told, without its
    // leading "root@gw: ".
    QTest::newRow("ssh refused") << QByteArray("denied") << false
                                 << "relay root@gw:2222: Permission denied (publickey)." << 1;
    QTest::newRow("no lanrouse there")
        << QByteArray("missing") << false << "lanrouse is not installed on root@gw:2222" << 1;
    QTest::newRow("no answer") << QByteArray("silent") << false
                               << "relay root@gw:2222: no answer from lanrouse" << 1;
    // What ssh and the relay say is checked, not believed.
    QTest::newRow("success claimed with exit 1")
        << QByteArray("claims-ok") << false
        << "relay root@gw:2222: its lanrouse said OK but ended with status 1" << 1;
    // A process's exit status keeps only eight bits, so 300 would arrive as 300 - 256 = 44. The
    // script ends with 44, so that the number in the answer is the only thing to object to.
    QTest::newRow("exit status 300")
        << QByteArray("status-300") << false
        << "relay root@gw:2222: its lanrouse gave exit status 300, which lanrouse never gives" << 1;
    // The line break is a JSON escape that printf '%s' passes on untouched. The output is
    // therefore one line, and the second line appears only once the JSON is decoded.
    QTest::newRow("a forged second line")
        << QByteArray("forged") << false
        << "relay root@gw:2222: its lanrouse's status is more than one line" << 1;
    QTest::newRow("terminal controls in the status")
        << QByteArray("controls") << false
        << escapedText(QStringLiteral("\x1b]0;owned\x07\x1b[2Jdown")) << 1;
    // Here the control characters are real octets on standard error, made by printf from its octal
    // escapes, not JSON escapes as in the row above.
    QTest::newRow("terminal controls in ssh's error line")
        << QByteArray("error-controls") << false
        << "relay root@gw:2222: " +
               escapedText(QStringLiteral("\x1b]0;owned\x07\x1b[2JPermission denied"))
        << 1;
}

void TestSshWakeRelay::answers() {
    QFETCH(QByteArray, mode);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    QFETCH(int, exitStatus);
    qputenv("FAKE_SSH_MODE", mode);
    // The file is removed so that the arguments read below can only come from this row's run.
    QFile::remove(m_argsFile);
    SshWakeRelay relay;
    QSignalSpy finished(&relay, &WakeRelay::finished);
    relay.start(m_wake);
    QVERIFY(finished.isEmpty()); // never from inside start
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    const auto exit = finished.first().first().value<RelayExit>();
    QVERIFY(exit.lastErrorLine != QLatin1String("stdin open"));
    // The wake goes in beside the exit because the reply's texts name the relay it was sent
    // through.
    const RelayReply reply = readRelayReply(m_wake, exit);
    QCOMPARE(reply.ok, ok);
    QCOMPARE(reply.status, status);
    QVERIFY(isShowableName(reply.status));
    QCOMPARE(reply.exitStatus, exitStatus);

    QFile args(m_argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
    // "--" ends ssh's options, so a host that began with a dash could not pass for one. ssh joins
    // the words after the host into one line for the remote shell, hence the quotes around each of
    // them.
    const QStringList expected{"-o",
                               "BatchMode=yes",
                               "-o",
                               "ConnectTimeout=10",
                               "-p",
                               "2222",
                               "--",
                               "root@gw",
                               "'lanrouse'",
                               "'wake'",
                               "'00-1A-2B-3C-4D-5E'",
                               "'--ip'",
                               "'198.18.1.3'",
                               "'--json'"};
    QCOMPARE(QString::fromUtf8(args.readAll()).split('\n', Qt::SkipEmptyParts), expected);
    QCOMPARE(SshWakeRelay::sshArguments(m_wake), expected);
}

// Stop kills ssh at once; nothing is told of it after.
void TestSshWakeRelay::stopKillsIt() {
    qputenv("FAKE_SSH_MODE", "hang");
    SshWakeRelay relay;
    QSignalSpy finished(&relay, &WakeRelay::finished);
    relay.start(m_wake);
    QTRY_VERIFY(QFile::exists(m_argsFile));
    QElapsedTimer timer;
    timer.start();
    relay.stop();
    // The event loop runs on for a while, so that a late finished signal would reach the spy
    // before it is checked.
    QTest::qWait(300);
    QVERIFY(finished.isEmpty());
    QVERIFY(timer.elapsed() < 5000);

    // Started again, it runs the new wake alone.
    qputenv("FAKE_SSH_MODE", "woken");
    relay.start(m_wake);
    QVERIFY(finished.wait(10000));
    // The spy has watched both runs, so a single entry means that the killed one added none.
    QCOMPARE(finished.size(), 1);
}

namespace {

// Whether the process is gone: no longer there, or a zombie whose parent
// has not reaped it yet.
bool hasEnded(qint64 id) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(id));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    // "pid (comm) S ...": the state follows the name's closing parenthesis.
    const QByteArray text = stat.readAll();
    // A program's name may itself hold a parenthesis: in "12 (a) b) S 1" only the last one ends
    // the name, and the state stands two characters after it.
    const qsizetype close = text.lastIndexOf(')');
    // With no parenthesis there is nothing to read a state from, as when the process went away
    // between the open and the read. That counts as ended.
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

} // namespace

// A relay that never ends: the wake ends by itself once ssh's connection,
// the wait and the margin have passed, and ssh and its child are gone.
void TestSshWakeRelay::neverAnswers() {
    const QString pidsFile = m_bin.filePath(QStringLiteral("pids"));
    qputenv("FAKE_SSH_MODE", "never");
    qputenv("FAKE_SSH_PIDS", pidsFile.toLocal8Bit());
    RelayWake wake = m_wake;
    wake.waitSeconds = 5;
    QCOMPARE(SshWakeRelay::answerLimitSeconds(wake), 30);
    SshWakeRelay relay;
    QSignalSpy finished(&relay, &WakeRelay::finished);
    QElapsedTimer clock;
    clock.start();
    relay.start(wake);
    QList<qint64> ids;
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QFile pids(pidsFile);
            if (!pids.open(QIODevice::ReadOnly))
                return false;
            // The script writes the two ids in separate steps, so an earlier try may have read
            // just the first. Each try starts afresh and succeeds only with both.
            ids.clear();
            for (const QByteArray& line : pids.readAll().split('\n'))
                if (const qint64 id = line.toLongLong(); id > 0)
                    ids << id;
            return ids.size() == 2;
        }(),
        30000);
    // Both must be alive now, or their being gone at the end would prove nothing.
    for (const qint64 id : std::as_const(ids))
        QVERIFY(!hasEnded(id));

    QVERIFY(finished.wait(90000));
    // The clock started before the relay did. Together with the limit of 30 s, this shows that the
    // wake was not given up early.
    QVERIFY(clock.elapsed() >= 29000);
    QCOMPARE(finished.size(), 1);
    const auto exit = finished.first().first().value<RelayExit>();
    QCOMPARE(exit.state, RelayExit::State::TimedOut);
    const RelayReply reply = readRelayReply(wake, exit);
    QVERIFY(!reply.ok);
    QCOMPARE(reply.status, QStringLiteral("relay root@gw:2222: no answer within 30 s"));
    QCOMPARE(reply.exitStatus, 1);
    // The first id is the script's background child, which killing ssh alone would leave running.
    // Each sleeps for 1000 s, so neither can end by itself within these 30 s.
    for (const qint64 id : std::as_const(ids))
        QTRY_VERIFY_WITH_TIMEOUT(hasEnded(id), 30000);
}

// QProcess and the spies need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(TestSshWakeRelay)
#include "tst_SshWakeRelay.moc"
