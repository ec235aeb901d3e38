// A privileged start (file capabilities, set-user-ID) forgets the code its
// user names: Qt's plugin, platform and theme variables and options. The
// last case runs a copy of the program with CAP_NET_RAW as the user nobody,
// pointed at a test plugin whose loading leaves a mark. The program only
// starts and is closed: it sends nothing.
#include "platform/SecureStart.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cstdlib>
#include <vector>

#include <sys/statvfs.h>
#include <unistd.h>

namespace {

const QString MarkStyle = QStringLiteral("lanrousemark");

// The capabilities in effect of a running process, from /proc.
QString effectiveCapabilities(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("CapEff:"))
            return QString::fromLatin1(line.mid(7).trimmed());
    return {};
}

bool run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start(program, arguments);
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

} // namespace

class TestSecureStart : public QObject {
    Q_OBJECT
private slots:
    void forgetsEveryCodeChoosingVariable();
    void forgetsQtOptionsThatNameCode_data();
    void forgetsQtOptionsThatNameCode();
    void unprivilegedStartKeepsEverything();
    void privilegedCopyLoadsNoPluginOfItsUser();

private:
    // Starts the copy as nobody on the display, waits for its window, and
    // closes it as a logout would. The process's effective capabilities.
    QString startAndClose(const QString& program, const QString& display,
                          const QProcessEnvironment& environment);
};

void TestSecureStart::forgetsEveryCodeChoosingVariable() {
    for (const char* name : codeChoosingVariables())
        qputenv(name, "/home/someone/code");
    qputenv("LANROUSE_TEST_KEPT", "kept");
    int argc = 1;
    char program[] = "lanrouse";
    char* argv[] = {program, nullptr};
    forgetUserChosenCode(argc, argv);
    for (const char* name : codeChoosingVariables())
        QVERIFY2(std::getenv(name) == nullptr, name);
    QCOMPARE(qgetenv("LANROUSE_TEST_KEPT"), QByteArray("kept"));
    QVERIFY(std::getenv("PATH") != nullptr);
    QVERIFY(codeChoosingVariables().size() >= 7);
}

void TestSecureStart::forgetsQtOptionsThatNameCode_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("kept");
    QTest::newRow("platform plugin path")
        << QStringList{"-platformpluginpath", "/home/x", "-platform", "evil"} << QStringList{};
    QTest::newRow("two dashes") << QStringList{"--platformtheme", "evil", "--plugin", "evdev"}
                                << QStringList{};
    QTest::newRow("style, both forms")
        << QStringList{"-style", "evil", "-style=evil", "-reverse"} << QStringList{"-reverse"};
    QTest::newRow("testability") << QStringList{"-testability", "198.18.0.2"}
                                 << QStringList{"198.18.0.2"};
    QTest::newRow("value missing at the end")
        << QStringList{"-x", "-platform"} << QStringList{"-x"};
    QTest::newRow("nothing to forget") << QStringList{"-geometry", "400x300", "name"}
                                       << QStringList{"-geometry", "400x300", "name"};
}

void TestSecureStart::forgetsQtOptionsThatNameCode() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, kept);
    std::vector<QByteArray> texts{QByteArray("lanrouse")};
    for (const QString& argument : arguments)
        texts.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& text : texts)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    int argc = static_cast<int>(texts.size());
    forgetUserChosenCode(argc, argv.data());
    QStringList left;
    for (int i = 1; i < argc; ++i)
        left << QString::fromLocal8Bit(argv[static_cast<std::size_t>(i)]);
    QCOMPARE(left, kept);
    QCOMPARE(argv[static_cast<std::size_t>(argc)], nullptr);
    QCOMPARE(QString::fromLocal8Bit(argv[0]), QStringLiteral("lanrouse"));
}

void TestSecureStart::unprivilegedStartKeepsEverything() {
    qputenv("QT_PLUGIN_PATH", "/home/someone/plugins");
    char program[] = "lanrouse";
    char style[] = "-style";
    char name[] = "fusion";
    char* argv[] = {program, style, name, nullptr};
    int argc = 3;
    forgetUserChosenCodeIfPrivileged(argc, argv);
    QCOMPARE(argc, 3);
    QCOMPARE(qgetenv("QT_PLUGIN_PATH"), QByteArray("/home/someone/plugins"));
    qunsetenv("QT_PLUGIN_PATH");
}

QString TestSecureStart::startAndClose(const QString& program, const QString& display,
                                       const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QStringLiteral("setpriv"),
                {QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                 QStringLiteral("--clear-groups"), QStringLiteral("--"), program});
    if (!child.waitForStarted(10000))
        return QStringLiteral("not started");
    // Its window on the display shows that Qt has chosen its style. The
    // limits only bound a fault: a sanitizer build on a busy machine takes
    // tens of seconds to show its window, and to end.
    const bool shown = QTest::qWaitFor(
        [&] {
            QProcess search;
            QProcessEnvironment onDisplay = QProcessEnvironment::systemEnvironment();
            onDisplay.insert(QStringLiteral("DISPLAY"), display);
            search.setProcessEnvironment(onDisplay);
            search.start(
                QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Lanrouse$")});
            return search.waitForFinished(5000) && search.exitCode() == 0;
        },
        120000);
    const QString capabilities = effectiveCapabilities(child.processId());
    child.terminate(); // SIGTERM: the program closes its window and ends
    if (child.state() != QProcess::NotRunning && !child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished(5000);
        return QStringLiteral("did not end");
    }
    if (!shown)
        return QStringLiteral("no window");
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return QStringLiteral("ended with %1").arg(child.exitCode());
    return capabilities;
}

void TestSecureStart::privilegedCopyLoadsNoPluginOfItsUser() {
    if (::geteuid() != 0) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("setting file capabilities and running as nobody need root, and CI must run it");
        QSKIP("setting file capabilities and running as nobody need root (run the tests as root)");
    }
    QTemporaryDir scratch(QDir::tempPath() + QStringLiteral("/lanrouse-secure-XXXXXX"));
    QVERIFY(scratch.isValid());
    struct statvfs mount {};
    QVERIFY(::statvfs(QFile::encodeName(scratch.path()).constData(), &mount) == 0);
    if ((mount.f_flag & ST_NOSUID) != 0)
        QSKIP("the temporary directory is mounted nosuid: file capabilities do not apply there");

    // The copy and the plugin, readable by all; the mark and settings, writable by nobody.
    const QString program = scratch.filePath(QStringLiteral("bin/lanrouse"));
    const QString plugins = scratch.filePath(QStringLiteral("plugins"));
    const QString mark = scratch.filePath(QStringLiteral("mark/loaded"));
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(plugins).mkpath(QStringLiteral("styles")));
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("mark")));
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("home")));
    QVERIFY(QFile::copy(QStringLiteral(LANROUSE_PROGRAM), program));
    // The window module, where the program looks for it beside itself.
    const QString moduleDir =
        scratch.filePath(QStringLiteral("bin/" LANROUSE_WINDOW_MODULE_FROM_BIN));
    QVERIFY(QDir().mkpath(moduleDir));
    QVERIFY(QFile::copy(QStringLiteral(LANROUSE_WINDOW_MODULE_FILE),
                        moduleDir + QStringLiteral("/lanrouse_window.so")));
    QVERIFY(QFile::copy(QStringLiteral(LANROUSE_MARK_PLUGIN),
                        plugins + QStringLiteral("/styles/liblanrouse_markstyle.so")));
    QVERIFY(run(QStringLiteral("chmod"),
                {QStringLiteral("-R"), QStringLiteral("a+rX"), scratch.path()}));
    QVERIFY(run(QStringLiteral("chmod"),
                {QStringLiteral("a+rwx"), scratch.filePath(QStringLiteral("mark")),
                 scratch.filePath(QStringLiteral("home"))}));
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("runtime")));
    QVERIFY(run(QStringLiteral("chown"), {QStringLiteral("nobody:nogroup"), runtime}));
    QVERIFY(run(QStringLiteral("chmod"), {QStringLiteral("700"), runtime}));

    // A display of its own for the window: the platform variables go too.
    // -noreset: by default the server resets when its last client leaves,
    // and drops a client accepted in that moment, so the program, starting
    // as an xdotool probe disconnects, would end with no display.
    QProcess server;
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                  QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24")});
    QVERIFY2(server.waitForStarted(10000), "Xvfb is missing (scripts/deps test installs xvfb)");
    QVERIFY(QTest::qWaitFor([&] { return server.canReadLine(); }, 20000));
    const QString display = QLatin1Char(':') + QString::fromLatin1(server.readLine().trimmed());
    const auto stopServer = qScopeGuard([&] {
        server.terminate();
        server.waitForFinished(5000);
    });

    QProcessEnvironment environment;
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    for (const QString& kept : {QStringLiteral("PATH"), QStringLiteral("ASAN_OPTIONS"),
                                QStringLiteral("UBSAN_OPTIONS"), QStringLiteral("LSAN_OPTIONS")})
        if (own.contains(kept))
            environment.insert(kept, own.value(kept));
    // Leaks are not this test's concern, and a privileged process cannot be
    // traced for them; libxkbcommon-x11 hands strndup() unterminated buffers,
    // which the strict string checks take for overflows.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       own.value(QStringLiteral("ASAN_OPTIONS")) +
                           QStringLiteral(":detect_leaks=0:strict_string_checks=0"));
    environment.insert(QStringLiteral("HOME"), scratch.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("home")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("DISPLAY"), display);
    environment.insert(QStringLiteral("QT_PLUGIN_PATH"), plugins);
    environment.insert(QStringLiteral("QT_STYLE_OVERRIDE"), MarkStyle);
    environment.insert(QStringLiteral("LANROUSE_TEST_MARK"), mark);

    // Without privilege the plugin is loaded: the mark shows that it can be seen.
    QCOMPARE(startAndClose(program, display, environment), QStringLiteral("0000000000000000"));
    QVERIFY2(QFile::exists(mark), "the test plugin left no mark: the test cannot see a load");
    QVERIFY(QFile::remove(mark));

    QVERIFY(run(QStringLiteral("setcap"), {QStringLiteral("cap_net_raw+ep"), program}));
    // CAP_NET_RAW is bit 13.
    QCOMPARE(startAndClose(program, display, environment), QStringLiteral("0000000000002000"));
    QVERIFY2(!QFile::exists(mark), "the privileged program loaded its user's plugin");
}

QTEST_MAIN(TestSecureStart)
#include "tst_SecureStart.moc"
