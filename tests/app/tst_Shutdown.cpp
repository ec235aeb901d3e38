// A logout, kill or Ctrl+C ends the program as Exit does: the settings are
// saved.
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// The program under test: from the build's test registration, or beside
// this test in the build tree.
QString programPath() {
    // An unset variable and an empty one both lead to the path in the build tree.
    const QString configured = qEnvironmentVariable("LANROUSE_PROGRAM");
    if (!configured.isEmpty())
        return configured;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse");
}

// True once the process catches the signal (its handler is in place).
bool catchesSignal(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    // The file is read whole, because files under /proc report a size of 0.
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // SigCgt is a hexadecimal bit mask of the caught signals; 7 is the length of the label
            // in front of it.
            const qulonglong mask = line.mid(7).trimmed().toULongLong(&ok, 16);
            // Signal n has bit n - 1: SIGTERM is 15, so its bit is 1 << 14, or 0x4000.
            return ok && (mask & (1ull << (signalNumber - 1)));
        }
    }
    return false;
}

} // namespace

// The first test checks the signal handling inside this process, the second the whole program as a
// child process. Both run through the same three signals.
class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    void signalArrivesThroughEventLoop_data();
    void signalArrivesThroughEventLoop();
    void programSavesSettingsOnSignal_data();
    void programSavesSettingsOnSignal();
};

void TestShutdown::signalArrivesThroughEventLoop_data() {
    QTest::addColumn<int>("signalNumber");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestShutdown::signalArrivesThroughEventLoop() {
    QFETCH(int, signalNumber);
    // Must exist before the signal is raised; with the default action the signal would end this
    // test process.
    TerminationSignals handlers;
    QSignalSpy received(&handlers, &TerminationSignals::received);
    // raise() returns after the handler has run, so the count of 0 below shows that the handler
    // itself emitted nothing.
    QCOMPARE(raise(signalNumber), 0);
    // Nothing happens inside the handler: the news waits for the loop.
    QCOMPARE(received.size(), 0);
    QVERIFY(received.wait(10000));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.at(0).at(0).toInt(), signalNumber);
}

void TestShutdown::programSavesSettingsOnSignal_data() {
    signalArrivesThroughEventLoop_data();
}

void TestShutdown::programSavesSettingsOnSignal() {
    QFETCH(int, signalNumber);
    const QString program = programPath();
    QVERIFY2(QFile::exists(program), qPrintable(program + QStringLiteral(" is not built")));
    QTemporaryDir config;
    QVERIFY(config.isValid());
    const QString fileName = config.path() + QStringLiteral("/Tarnwick/Lanrouse/1.0.conf");
    QVERIFY(QDir().mkpath(config.path() + QStringLiteral("/Tarnwick/Lanrouse")));
    {
        // The block closes the file and so writes it out before the program starts.
        QFile file(fileName);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // UseNBTStat is left out and must be saved with its default. Stale must disappear, which
        // shows that the section was rewritten and not just left alone.
        file.write("[Settings]\nUseARP=0\nStale=1\n[Form]\nWidth=500\n");
    }

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    // Lets the program make its window without a display.
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(program, {});
    QVERIFY(process.waitForStarted());
    // A signal sent before the handler is in place would kill the program with nothing saved, so
    // the test waits for the signal's bit in the process status.
    QTRY_VERIFY_WITH_TIMEOUT(catchesSignal(process.processId(), signalNumber), 30000);
    QCOMPARE(kill(static_cast<pid_t>(process.processId()), signalNumber), 0);
    QVERIFY(process.waitForFinished(30000));
    // A process killed by the signal would be reported as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);

    // Saved as at Exit: what was loaded, written back in full.
    QSettings saved(fileName, QSettings::IniFormat);
    QCOMPARE(saved.value("Settings/UseARP").toString(), QStringLiteral("0"));
    QCOMPARE(saved.value("Settings/UseNBTStat").toString(), QStringLiteral("1"));
    QCOMPARE(saved.value("Form/Width").toInt(), 500);
    QCOMPARE(saved.value("Form/Maximized").toString(), QStringLiteral("0"));
    QVERIFY(saved.contains(QStringLiteral("Settings/Priority")));
    QVERIFY(!saved.contains(QStringLiteral("Settings/Stale")));
}

// The window lives in the child process, so this one needs no GUI application object.
QTEST_GUILESS_MAIN(TestShutdown)
#include "tst_Shutdown.moc"
