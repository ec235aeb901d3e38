/*
 * Starts programs in the network namespaces of the test LAN and collects what they print. A host's
 * namespace comes from an environment variable, and netnsExec turns it into the arguments of an
 * "ip netns exec" command, which HostProcess uses for peers that keep running and runIn for
 * commands that end by themselves. requireInside compares the environment with the namespace the
 * process really is in and ends the program on a mismatch, so it has to come before anything is
 * sent. The other functions change kernel settings, write files for peers, or run child programs
 * and report how they ended.
 */
#include "TestLan.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

namespace {

// Two processes share a network namespace when these inodes match. stat follows the link under
// /proc to the namespace itself, where lstat would give the link's own number. 0 stands for a path
// that cannot be read.
ino_t netnsInode(const char* path) {
    struct stat info {};
    if (::stat(path, &info) != 0)
        return 0;
    return info.st_ino;
}

// Arguments for ip, without "ip" itself: host "target" and program "cat" give netns, exec, the
// value of LANROUSE_NS_TARGET, cat, and then the arguments.
QStringList netnsExec(const char* host, const QString& program, const QStringList& arguments) {
    QStringList all{QStringLiteral("netns"), QStringLiteral("exec"), TestLan::namespacePath(host),
                    program};
    all += arguments;
    return all;
}

} // namespace

namespace TestLan {

void requireInside() {
    // Inside means: in the client namespace that testlan made for this run,
    // and (where the first process's namespace can be read) not in that one.
    const char* id = std::getenv("LANROUSE_TESTLAN_ID");
    const QByteArray client = qgetenv("LANROUSE_NS_CLIENT");
    const ino_t own = netnsInode("/proc/self/ns/net");
    const ino_t expected = netnsInode(("/run/netns/" + client).constData());
    // Where this cannot be read it is 0, which cannot equal own once own == 0 has been ruled out,
    // so an unprivileged run is not refused for it.
    const ino_t init = netnsInode("/proc/1/ns/net");
    // own == 0 has its own test because two failed lookups would otherwise compare equal and pass
    // as a match.
    if (id == nullptr || client.isEmpty() || own == 0 || own != expected || own == init) {
        std::fprintf(stderr, "refusing to run: this test sends traffic and must run inside "
                             "the test LAN (tests/lan/testlan -- TEST)\n");
        std::exit(2);
    }
}

QString namespacePath(const char* host) {
    // The host is upper-cased to form the variable: "client" reads LANROUSE_NS_CLIENT. An unset
    // variable gives an empty string.
    const QByteArray variable = "LANROUSE_NS_" + QByteArray(host).toUpper();
    return QString::fromLocal8Bit(qgetenv(variable.constData()));
}

QString script(const char* name) {
    // LANROUSE_TESTS_DIR must be a string literal, as it is joined to "/lan/" at compile time.
    return QStringLiteral(LANROUSE_TESTS_DIR "/lan/") + QLatin1String(name);
}

HostProcess::HostProcess(const char* host, const QString& program, const QStringList& arguments)
    : m_process(std::make_unique<QProcess>()) {
    // Standard error goes to the test's own, which leaves standard output alone to be split into
    // lines.
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process->start(QStringLiteral("ip"), netnsExec(host, program, arguments));
    m_process->waitForStarted();
}

HostProcess::~HostProcess() {
    // ip replaces itself with the program it runs, so the kill reaches the peer; the wait then
    // reaps it.
    m_process->kill();
    m_process->waitForFinished(2000);
}

// Moves whole lines to m_lines and keeps an unfinished one in m_partial: after "READY\nGO" the
// list gains "READY" and "GO" waits for its line end. Text is decoded after the split, so a UTF-8
// character cut between two reads is still whole.
void HostProcess::readAvailable() {
    m_partial += m_process->readAllStandardOutput();
    qsizetype end;
    while ((end = m_partial.indexOf('\n')) >= 0) {
        m_lines << QString::fromUtf8(m_partial.left(end));
        m_partial.remove(0, end + 1);
    }
}

// Searches every line since the start, because m_lines is never emptied: waiting twice for one
// prefix returns the same first line again. On a timeout *line is left untouched.
bool HostProcess::waitForLine(const QString& prefix, int milliseconds, QString* line) {
    QDeadlineTimer deadline(milliseconds);
    for (;;) {
        // Reading comes before the deadline test, so even a timeout of 0 finds a line that is
        // already waiting.
        readAvailable();
        for (const QString& each : m_lines) {
            if (each.startsWith(prefix)) {
                if (line != nullptr)
                    *line = each;
                return true;
            }
        }
        if (deadline.hasExpired())
            return false;
        // The test's own sockets and timers go on working during the wait, since a peer's line may
        // depend on them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        m_process->waitForReadyRead(20);
    }
}

QStringList HostProcess::lines(const QString& prefix) {
    readAvailable();
    QStringList found;
    for (const QString& each : m_lines)
        if (each.startsWith(prefix))
            found << each;
    return found;
}

QString runIn(const char* host, const QString& program, const QStringList& arguments,
              int* exitCode) {
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.start(QStringLiteral("ip"), netnsExec(host, program, arguments));
    // This blocks without running the test's event loop, so the command must not depend on an
    // answer from the test itself.
    process.waitForFinished(30000);
    if (exitCode != nullptr)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAllStandardOutput());
}

bool setPingGroupRange(const QString& range) {
    QFile file(QStringLiteral("/proc/sys/net/ipv4/ping_group_range"));
    // QFile buffers the write, so a range the kernel refuses shows up at flush, not at write.
    return file.open(QIODevice::WriteOnly) && file.write(range.toLatin1() + '\n') > 0 &&
           file.flush();
}

bool setTargetIgnoresEcho(bool ignore) {
    int exitCode = -1;
    runIn("target", QStringLiteral("sysctl"),
          {QStringLiteral("-qw"),
           QStringLiteral("net.ipv4.icmp_echo_ignore_all=%1").arg(ignore ? 1 : 0)},
          &exitCode);
    return exitCode == 0;
}

// The file holds two lines starting with "Icmp: ", first the names and then the values. Both keep
// "Icmp:" as item 0, so one index fits both lists. The colon and blank in the prefix keep
// "IcmpMsg:" lines out. cat runs in the host's namespace, so the counters are that host's.
int echoRequestsReceivedBy(const char* host) {
    const QStringList lines = runIn(host, QStringLiteral("cat"), {QStringLiteral("/proc/net/snmp")})
                                  .split(QLatin1Char('\n'));
    QStringList names, values;
    for (const QString& line : lines) {
        if (!line.startsWith(QStringLiteral("Icmp: ")))
            continue;
        (names.isEmpty() ? names : values) = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    }
    const qsizetype index = names.indexOf(QStringLiteral("InEchos"));
    return index >= 0 && index < values.size() ? values.at(index).toInt() : -1;
}

QString nmbdConfig(const QString& dir, const char* name, const char* address) {
    // The three values are filled in by a single arg call, so a percent sign in dir is not taken
    // for another place. %m has no digit and stays in the text for nmbd to expand.
    return QStringLiteral("[global]\n"
                          "netbios name = %2\n"
                          "workgroup = LRTEST\n"
                          "interfaces = %3/24\n"
                          "bind interfaces only = yes\n"
                          "server role = standalone server\n"
                          "server services = \n"
                          "local master = no\n"
                          "domain master = no\n"
                          "preferred master = no\n"
                          "wins support = no\n"
                          "dns proxy = no\n"
                          "load printers = no\n"
                          "printcap name = /dev/null\n"
                          "lock directory = %1/lock\n"
                          "state directory = %1/state\n"
                          "cache directory = %1/cache\n"
                          "pid directory = %1/pid\n"
                          "private dir = %1/private\n"
                          "ncalrpc dir = %1/ncalrpc\n"
                          "log file = %1/log.%m\n")
        .arg(dir, QLatin1String(name), QLatin1String(address));
}

bool writeTextFile(const QString& path, const QString& text) {
    QFile file(path);
    const QByteArray octets = text.toUtf8();
    // A write of fewer octets than asked for counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(octets) == octets.size();
}

std::optional<QStringList> runSelfAsNobody(const QStringList& arguments,
                                           const QProcessEnvironment& environment) {
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // --clear-groups drops the supplementary groups, which a change of user and group alone would
    // keep. The "--" ends setpriv's own options, so arguments starting with a dash reach the test
    // program.
    child.start(QStringLiteral("setpriv"),
                QStringList{QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
                            QStringLiteral("--clear-groups"), QStringLiteral("--"),
                            QCoreApplication::applicationFilePath()} +
                    arguments);
    const bool ended = child.waitForFinished(30000);
    const QStringList lines = QString::fromUtf8(child.readAllStandardOutput())
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (!ended || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qWarning("the unprivileged child failed: %s", qPrintable(lines.join(u'|')));
        return std::nullopt;
    }
    return lines;
}

namespace {

QStringList linesOf(const QByteArray& text) {
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// Runs the event loop until the process ends or time is up. On a timeout the process is left
// running, still the caller's, and the result is a default Run: exit code -1 and no lines.
Run finish(QProcess& process, int milliseconds) {
    (void)QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, milliseconds);
    Run run;
    if (process.state() != QProcess::NotRunning)
        return run;
    // After a crash exitCode() means nothing, so -1 takes its place.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = linesOf(process.readAllStandardOutput());
    run.err = linesOf(process.readAllStandardError());
    return run;
}

QString describe(const Run& run) {
    // Both outputs go in through one arg call, so a "%3" printed by the program is not replaced by
    // the other text.
    return QStringLiteral("exit %1, err [%2], out [%3]")
        .arg(run.exitCode)
        .arg(run.err.join(QStringLiteral(" | ")), run.out.join(QStringLiteral(" | ")));
}

} // namespace TestLan
