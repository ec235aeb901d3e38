// The wake through a relay over ssh, with no network: an ssh of the test's
// own, first on PATH, notes its arguments and answers as ssh and a relay's
// lanrouse would.
#include "core/RelayReply.h"
#include "platform/SshWakeRelay.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {

// $FAKE_SSH_MODE says how it ends; its arguments go to $FAKE_SSH_ARGS, one a
// line, and "stdin open" to standard error if standard input held anything.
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
esac
)sh";

} // namespace

class TestSshWakeRelay : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void answers_data();
    void answers();
    void stopKillsIt();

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
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    m_argsFile = m_bin.filePath(QStringLiteral("args"));
    qputenv("PATH", (m_bin.path() + QLatin1Char(':')).toLocal8Bit() + qgetenv("PATH"));
    qputenv("FAKE_SSH_ARGS", m_argsFile.toLocal8Bit());
}

void TestSshWakeRelay::answers_data() {
    QTest::addColumn<QByteArray>("mode");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("exitStatus");
    QTest::newRow("woken") << QByteArray("woken") << true << "OK" << 0;
    QTest::newRow("ssh refused") << QByteArray("denied") << false
                                 << "relay root@gw:2222: Permission denied (publickey)." << 1;
    QTest::newRow("no lanrouse there")
        << QByteArray("missing") << false << "lanrouse is not installed on root@gw:2222" << 1;
    QTest::newRow("no answer") << QByteArray("silent") << false
                               << "relay root@gw:2222: no answer from lanrouse" << 1;
}

void TestSshWakeRelay::answers() {
    QFETCH(QByteArray, mode);
    QFETCH(bool, ok);
    QFETCH(QString, status);
    QFETCH(int, exitStatus);
    qputenv("FAKE_SSH_MODE", mode);
    QFile::remove(m_argsFile);
    SshWakeRelay relay;
    QSignalSpy finished(&relay, &WakeRelay::finished);
    relay.start(m_wake);
    QVERIFY(finished.isEmpty()); // never from inside start
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
    const auto exit = finished.first().first().value<RelayExit>();
    QVERIFY(exit.lastErrorLine != QLatin1String("stdin open"));
    const RelayReply reply = readRelayReply(m_wake.destination, exit);
    QCOMPARE(reply.ok, ok);
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.exitStatus, exitStatus);

    QFile args(m_argsFile);
    QVERIFY(args.open(QIODevice::ReadOnly));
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
    QTest::qWait(300);
    QVERIFY(finished.isEmpty());
    QVERIFY(timer.elapsed() < 5000);

    // Started again, it runs the new wake alone.
    qputenv("FAKE_SSH_MODE", "woken");
    relay.start(m_wake);
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.size(), 1);
}

QTEST_GUILESS_MAIN(TestSshWakeRelay)
#include "tst_SshWakeRelay.moc"
