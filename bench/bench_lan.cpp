// Lanrouse against the tools its users would otherwise pick, all inside the
// private test LAN, each pair measured in the same run and alternated run by
// run. Prints one Markdown table (and the wake-up frames side by side).
//   tests/lan/testlan -- bench_lan [--runs N] [--idle-seconds S] [--out FILE]
//                                  [--only arp,netbios,ping,wakeup,command,startup,
//                                         idle,responsive]
// The window's commands run in the real main window of this process, from
// the command to the end of the action (the status line's final text); the
// peers are whole processes, from spawn to exit, and so is the command line
// (`lanrouse wake`). Start-up runs `lanrouse` itself on Xvfb and on weston
// (DisplayStartUp.cpp), and the start-up programs built beside this one;
// idle runs those.
#include "BenchChild.h"
#include "BenchClock.h"
#include "DisplayStartUp.h"
#include "TestLan.h"
#include "WindowParts.h"
#include "app/LinuxMainWindow.h"
#include "platform/LinuxNeighbourResolver.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

const QString TargetIP = QStringLiteral("198.18.0.2");
// The same address in two notations: the window and nmblookup's answer use dashes, arping prints
// colons, and the colon form is also what the wake-up commands are given.
const QString TargetMAC = QStringLiteral("00-1A-2B-3C-4D-5E");
const QString TargetMACColons = QStringLiteral("00:1a:2b:3c:4d:5e");
// Longest wait, in milliseconds, for an action or a resolver. After that the run counts as one
// without an answer, so a lost reply cannot hang the benchmark.
constexpr int ActionEndMs = 15000;

// Takes its own copy, so sorting leaves the caller's run order alone. With an even count the two
// middle values are averaged: 1, 3, 10 and 20 give 6.5. An empty list gives NaN, which the text
// helpers print as "n/a".
double medianOf(std::vector<double> values) {
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Short times keep three decimals and longer ones a single decimal: 1.23456 becomes "1.235 ms" and
// 123.456 becomes "123.5 ms".
QString millisecondsText(double ms) {
    if (std::isnan(ms))
        return QStringLiteral("n/a");
    return QString::number(ms, 'f', ms < 10 ? 3 : 1) + QStringLiteral(" ms");
}

// A difference, its sign always shown.
QString signedMilliseconds(double ms) {
    // QString::number writes a minus sign itself, so only the plus has to be added: 1.5 gives
    // "+1.500 ms".
    return (ms >= 0 ? QStringLiteral("+") : QString()) + QString::number(ms, 'f', 3) +
           QStringLiteral(" ms");
}

// Ratios under 0.01 get a fourth decimal, so that small ones keep some digits: 3 against 1000
// gives "0.0030x", 30 against 40 gives "0.750x". A missing figure, or a peer time that is not
// above zero, gives "n/a" instead of a division.
QString ratioText(double ours, double theirs) {
    if (std::isnan(ours) || std::isnan(theirs) || theirs <= 0)
        return QStringLiteral("n/a");
    return QString::number(ours / theirs, 'f', ours / theirs < 0.01 ? 4 : 3) + QLatin1Char('x');
}

struct RunResult {
    double Ms = 0;
    int Status = 0;
    QString Output;
};

// Blocks this thread until the command has ended, so the window's event loop stands still
// meanwhile. The caller has to judge Status and Output, because a command that failed quickly
// would otherwise count as a fast one.
RunResult runTimed(const QStringList& command) {
    Child child(command);
    const int status = child.finish();
    return {child.wallMs(), status, child.Output};
}

// Called before each timed lookup or ping. An address left in the table by the previous command
// would spare the next one its ARP request and favour whichever side runs second.
void flushNeighbours() {
    runTimed({QStringLiteral("ip"), QStringLiteral("-4"), QStringLiteral("neigh"),
              QStringLiteral("flush"), QStringLiteral("all")});
}

// The options that make this machine's arping send one request and end at its
// first reply; empty when there is none. iputils-arping ends at the reply when
// given a deadline (-w); the arping package (Thomas Habets') needs -C 1 for
// that, its -w being only a time limit. Both take -c 1 and find the interface
// from the route, and both print the replying MAC address with colons.
QStringList arpingFirstReplyOptions() {
    // Both packages install a command of the same name, so only the text each one prints about
    // itself tells them apart.
    if (runTimed({QStringLiteral("arping"), QStringLiteral("-V")})
            .Output.contains(QLatin1String("iputils")))
        return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-w"),
                QStringLiteral("1")};
    if (runTimed({QStringLiteral("arping"), QStringLiteral("--help")})
            .Output.contains(QLatin1String("Habets")))
        return {QStringLiteral("-c"), QStringLiteral("1"),  QStringLiteral("-C"),
                QStringLiteral("1"),  QStringLiteral("-w"), QStringLiteral("1")};
    // Neither text was recognised. getMacByArp then leaves out the arping runs, and their figures
    // read "n/a".
    return {};
}

// CPU time a process and all its threads have used, in nanoseconds.
long long processCpuNanoseconds(pid_t pid) {
    // Adds up the first field of each thread's schedstat, which is the time that thread has spent
    // running. A thread that has ended is no longer listed, so a difference between two readings
    // leaves out threads that ended in between. For a process that is gone the sum is 0.
    long long total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile schedstat(tasks.filePath(task + QStringLiteral("/schedstat")));
        if (schedstat.open(QIODevice::ReadOnly))
            total += schedstat.readAll().split(' ').value(0).toLongLong();
    }
    return total;
}

// Notes the moment the action under way ends: Wake Up is enabled again.
class EndWatch {
public:
    // Has to be constructed before the command is triggered, because an action can end while
    // trigger() is still running. The action must outlive the watch.
    explicit EndWatch(QAction* wakeUp) {
        m_connection = QObject::connect(wakeUp, &QAction::enabledChanged, [this](bool enabled) {
            // Only the first time the action becomes enabled counts; a later change must not move
            // EndedAt.
            if (enabled && !Ended) {
                EndedAt = monotonicNanoseconds();
                Ended = true;
            }
        });
    }
    // The lambda holds a pointer to this object and the connection has no receiver to end it, so
    // it is cut here before the object goes away.
    ~EndWatch() { QObject::disconnect(m_connection); }
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    // Runs the event loop until the end, at most ActionEndMs; true when it came.
    bool wait() {
        // An end noted before the call returns true at once without another pass of the loop. The
        // limit is checked between passes, so a handler that runs long can overshoot it.
        QDeadlineTimer deadline(ActionEndMs);
        while (!Ended && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        return Ended;
    }

    bool Ended = false;
    long long EndedAt = 0;

private:
    QMetaObject::Connection m_connection;
};

// Holds the main window under test and gathers the results. openWindow has to succeed first, since
// the parts reach the window through m_form and m_ui. Each part measures, then appends table rows,
// notes or captured frames, and report() joins them in the order in which they were added. The
// parts share one window, so what one leaves in its fields or check marks is still there for the
// next.
class Bench {
public:
    Bench(int runs, int idleSeconds) : m_runs(runs), m_idleSeconds(idleSeconds) {}

    bool openWindow();
    void getMacByArp();
    void getMacByNetBios();
    void ping();
    void startUp();
    void startUpOnDisplays();
    void startUpOffscreen();
    int startUpRuns() const;
    void idle();
    void wakeUp();
    void commandLineWake();
    void responsiveness();
    QString report() const;

private:
    struct TimedAction {
        double Ms = 0;
        QString Status;
    };
    TimedAction runCommand(QAction* command) { return runCommand(*m_form, command); }
    static TimedAction runCommand(MainWindow& form, QAction* command);
    struct Wait {
        double LongestGapMs = 0; // between two passes of the event loop
        double CancelMs = 0;     // Esc to "Action Canceled"
        QString Status;
    };
    Wait waitAndCancel(QAction* command, int cancelAfterMs);
    // Entries with the same index come from the same run. The hold figures stay empty when no
    // responder is given, and a run in which either side failed adds to Wrong and to none of the
    // lists.
    struct Pings {
        std::vector<double> Shown, Ping, MinusPing;         // whole ms shown, ping's reading
        std::vector<double> Held, MinusHeld, PingMinusHeld; // the target's hold, when it holds
        std::vector<double> OursCommand, PingCommand;
        int Wrong = 0;
    };
    Pings pingPairs(TestLan::HostProcess* held);
    void pingRow(const QString& name, const std::vector<double>& shown, const QString& reference,
                 const std::vector<double>& differences);
    void row(const QString& name, const QString& ours, const QString& theirs, const QString& result,
             const QString& goal, const QString& met);
    void note(const QString& text) { m_notes << text; }

    int m_runs;
    int m_idleSeconds;
    // The parts in m_ui belong to this window, so it has to live as long as they are used.
    std::unique_ptr<MainWindow> m_form;
    WindowParts m_ui;
    QString m_loadedText; // the status line once the vendor list is loaded
    QStringList m_rows;
    QStringList m_notes;
    QStringList m_wakeUp;
};

// Times nothing; it brings the window into the state the later parts start from. Each wait has a
// limit, and false means that the window was not exposed or did not show the "Loaded" text within
// 10 s, in which case main gives up.
bool Bench::openWindow() {
    m_form = std::make_unique<LinuxMainWindow>();
    m_ui = WindowParts(*m_form);
    m_form->show();
    if (!QTest::qWaitForWindowExposed(m_form.get()))
        return false;
    // The vendor list loads right after start-up; wait for it to be done.
    if (!QTest::qWaitFor(
            [this] { return m_ui.statusLabel->text().startsWith(QLatin1String("Loaded ")); },
            10000))
        return false;
    // Kept because later actions overwrite the status line, while the start-up rows still quote
    // this text.
    m_loadedText = m_ui.statusLabel->text();
    return true;
}

// Measures one action from trigger() to the moment Wake Up is enabled again and returns the status
// text shown then. A run that does not end within the limit gives NaN and a text that matches none
// of the expected ones, so callers count it as wrong.
Bench::TimedAction Bench::runCommand(MainWindow& form, QAction* command) {
    const WindowParts ui(form);
    EndWatch end(ui.wakeUpAction);
    // The clock is read after the watch is connected, so the connecting is not timed, and before
    // trigger(), so work done inside it is.
    const long long start = monotonicNanoseconds();
    command->trigger();
    if (!end.wait())
        return {std::nan(""), QStringLiteral("(did not end)")};
    return {double(end.EndedAt - start) / 1e6, ui.statusLabel->text()};
}

// The six texts are put in with one arg() call, which replaces all places in a single pass; a
// percent sign followed by a digit inside a text is therefore not taken for a place of its own.
void Bench::row(const QString& name, const QString& ours, const QString& theirs,
                const QString& result, const QString& goal, const QString& met) {
    m_rows << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 |")
                  .arg(name, ours, theirs, result, goal, met);
}

// Clears CAP_NET_RAW from this thread's effective capabilities while it
// lives; the permitted set keeps it, so it comes back after. What a user
// without the capability gets: the window falls back to the kernel's
// resolution.
class WithoutNetRaw {
public:
    // Dropped tells whether the change took effect. The destructor puts the capability back only
    // in that case.
    WithoutNetRaw() : Dropped(setNetRaw(false)) {}
    ~WithoutNetRaw() {
        if (Dropped)
            setNetRaw(true);
    }
    WithoutNetRaw(const WithoutNetRaw&) = delete;
    WithoutNetRaw& operator=(const WithoutNetRaw&) = delete;

    const bool Dropped;

private:
    // Reads the thread's sets, changes one bit and writes everything back, so the other
    // capabilities stay as they are. Version 3 of the interface spreads the sets over two 32-bit
    // words; CAP_NET_RAW is number 13, which is bit 13 (0x2000) of word 0. The 0 in the header
    // means the calling thread, so other threads keep theirs.
    static bool setNetRaw(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2]{};
        if (::syscall(SYS_capget, &header, data) != 0)
            return false;
        const unsigned bit = 1u << (CAP_NET_RAW % 32);
        if (on)
            data[CAP_NET_RAW / 32].effective |= bit;
        else
            data[CAP_NET_RAW / 32].effective &= ~bit;
        return ::syscall(SYS_capset, &header, data) == 0;
    }
};

// Each round measures the window with the capability, the window without it, two forms of arping
// where installed, and the ARP step alone by both mechanisms, with the neighbour table flushed
// before each. Only runs that produced the target's MAC address enter the medians; the others are
// counted and reported in a note. The rounds alternate all candidates, so a slow spell of the
// machine touches each of them.
void Bench::getMacByArp() {
    // A second window for the runs without CAP_NET_RAW: a packet socket that
    // the first one opened with it would stay usable without it.
    LinuxMainWindow unprivileged;
    // Both windows get the same settings, ARP on and NetBIOS off, so an answer by NetBIOS cannot
    // stand in for the one being timed.
    for (MainWindow* form : {m_form.get(), static_cast<MainWindow*>(&unprivileged)}) {
        const WindowParts ui(*form);
        ui.useArpAction->setChecked(true);
        ui.useNetBiosAction->setChecked(false);
        form->updateActions();
        ui.nameEdit->setText(TargetIP);
    }

    std::vector<double> ours, oursKernel, arping, arpingFirstReply, packet, kernel;
    int oursWrong = 0, kernelWrong = 0, arpingWrong = 0, firstReplyWrong = 0, stepWrong = 0;
    bool capabilityDropped = true;
    const QStringList firstReplyOptions = arpingFirstReplyOptions();
    const bool withArping = !firstReplyOptions.isEmpty();
    // Without an arping the rows are still printed, so the label falls back to a plain form of the
    // command beside figures of "n/a".
    const QString firstReplyCommand = QStringLiteral("`arping %1`")
                                          .arg(withArping ? firstReplyOptions.join(QLatin1Char(' '))
                                                          : QStringLiteral("-c 1 -w 1"));
    // An exit status of 0 is not enough: the output must also name the target's address. The
    // letter case is ignored because the notation of hexadecimal digits may differ.
    const auto arpingAnswered = [](const RunResult& run) {
        return run.Status == 0 && run.Output.contains(TargetMACColons, Qt::CaseInsensitive);
    };
    const auto found = [](const MainWindow& form, const TimedAction& action) {
        return action.Status == QLatin1String("OK") &&
               WindowParts(form).macEdit->text() == TargetMAC;
    };
    for (int run = 0; run < m_runs; ++run) {
        flushNeighbours();
        const TimedAction action = runCommand(m_ui.getMacAction);
        if (found(*m_form, action))
            ours.push_back(action.Ms);
        else
            ++oursWrong;

        flushNeighbours();
        {
            // The block around this object limits the drop to one run. The capability is back
            // before arping and the packet socket resolver below need it.
            const WithoutNetRaw withoutNetRaw;
            // A single failed drop spoils the comparison, because that run had the capability
            // after all. The flag then stays false, the row reads "NO" and a note tells why.
            capabilityDropped = capabilityDropped && withoutNetRaw.Dropped;
            const TimedAction byKernel =
                runCommand(unprivileged, WindowParts(unprivileged).getMacAction);
            if (found(unprivileged, byKernel))
                oursKernel.push_back(byKernel.Ms);
            else
                ++kernelWrong;
        }

        if (withArping) {
            flushNeighbours();
            // This form has no deadline option, so it is kept apart from the first-reply form: its
            // time includes the wait after the reply.
            const RunResult peer = runTimed(
                {QStringLiteral("arping"), QStringLiteral("-c"), QStringLiteral("1"), TargetIP});
            if (arpingAnswered(peer))
                arping.push_back(peer.Ms);
            else
                ++arpingWrong;

            flushNeighbours();
            const RunResult first = runTimed(QStringList{QStringLiteral("arping")} +
                                             firstReplyOptions + QStringList{TargetIP});
            if (arpingAnswered(first))
                arpingFirstReply.push_back(first.Ms);
            else
                ++firstReplyWrong;
        }

        // The ARP step alone, both ways, each with a resolver of its own
        // (the packet socket opened and used once).
        for (const auto& [mechanism, figures] : {std::pair{ArpMechanism::PacketSocket, &packet},
                                                 std::pair{ArpMechanism::Kernel, &kernel}}) {
            // Each mechanism starts from an empty table, or the kernel's answer could come from
            // what the packet socket run had just caused to be learnt.
            flushNeighbours();
            LinuxNeighbourResolver resolver(mechanism);
            std::optional<NeighbourAnswer> answer;
            // Connected before resolve(), so an answer given during that call is not lost.
            QObject::connect(&resolver, &NeighbourResolver::answered,
                             [&](const NeighbourAnswer& given) { answer = given; });
            const long long start = monotonicNanoseconds();
            resolver.resolve(0xC6120002); // 198.18.0.2
            QDeadlineTimer deadline(ActionEndMs);
            while (!answer && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            // Read as soon as the loop sees the answer, so the figure includes the rest of the
            // event pass that delivered it. A run that hit the limit also gets a time here, but
            // the check below keeps it out.
            const double stepMs = double(monotonicNanoseconds() - start) / 1e6;
            if (answer && answer->outcome == NeighbourAnswer::Outcome::Found &&
                answer->linkAddress == QByteArray::fromHex("001a2b3c4d5e"))
                figures->push_back(stepMs);
            else
                ++stepWrong;
        }
    }
    // medianOf gives NaN when no run was valid. A comparison with NaN is false, so the conditions
    // below then read "NO" and a missing figure cannot pass for a goal met.
    const double firstMs = medianOf(arpingFirstReply);
    const double oursMs = medianOf(ours);
    row(QStringLiteral("Get MAC by ARP with CAP_NET_RAW (packet socket), cold neighbour table: "
                       "command to \"OK\" vs %1 (ends at the first reply)")
            .arg(firstReplyCommand),
        millisecondsText(oursMs), millisecondsText(firstMs), ratioText(oursMs, firstMs),
        QStringLiteral("ratio <= 1.0"),
        oursMs / firstMs <= 1.0 ? QStringLiteral("yes") : QStringLiteral("NO"));
    const double kernelWindowMs = medianOf(oursKernel);
    row(QStringLiteral("Get MAC by ARP without CAP_NET_RAW (the kernel's resolution), cold "
                       "neighbour table: command to \"OK\" vs %1")
            .arg(firstReplyCommand),
        millisecondsText(kernelWindowMs), millisecondsText(firstMs),
        ratioText(kernelWindowMs, firstMs), QStringLiteral("ratio <= 1.0"),
        capabilityDropped && kernelWindowMs / firstMs <= 1.0 ? QStringLiteral("yes")
                                                             : QStringLiteral("NO"));
    // This row shares oursMs with the first one, so the two differ only in the arping form they
    // are held against.
    const double arpingMs = medianOf(arping);
    row(QStringLiteral("  Get MAC by ARP with CAP_NET_RAW vs `arping -c 1` (which waits out its "
                       "one-second interval)"),
        millisecondsText(oursMs), millisecondsText(arpingMs), ratioText(oursMs, arpingMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
    const double packetMs = medianOf(packet);
    row(QStringLiteral("  the ARP step alone, packet socket, opened for it, vs %1")
            .arg(firstReplyCommand),
        millisecondsText(packetMs), millisecondsText(firstMs), ratioText(packetMs, firstMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
    const double kernelMs = medianOf(kernel);
    row(QStringLiteral("  the ARP step alone, kernel resolution, vs %1").arg(firstReplyCommand),
        millisecondsText(kernelMs), millisecondsText(firstMs), ratioText(kernelMs, firstMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
    if (!withArping)
        note(QStringLiteral("ARP: no arping (iputils-arping or arping) is installed: the ARP rows "
                            "have no peer."));
    if (!capabilityDropped)
        note(QStringLiteral("ARP: CAP_NET_RAW could not be dropped; the run \"without\" it had "
                            "it."));
    // Says how many runs were dropped, since the medians then rest on fewer runs than the report's
    // heading gives.
    if (oursWrong + kernelWrong + arpingWrong + firstReplyWrong + stepWrong > 0)
        note(QStringLiteral("ARP: runs without the right answer, left out: Lanrouse with "
                            "CAP_NET_RAW %1, without %2, arping -c 1 %3, %4 %5, the "
                            "step alone %6.")
                 .arg(oursWrong)
                 .arg(kernelWrong)
                 .arg(arpingWrong)
                 .arg(firstReplyCommand)
                 .arg(firstReplyWrong)
                 .arg(stepWrong));
}

// Measures two kinds of target one after the other: a scripted responder that reports a MAC
// address, and nmbd, which reports none. What counts as a right answer differs between them, so
// each has its own loop, counters and rows. If the configuration files cannot be written, nothing
// is measured and the window's settings are left alone.
void Bench::getMacByNetBios() {
    QTemporaryDir dir;
    const QString serverConf = dir.filePath(QStringLiteral("target.conf"));
    const QString clientConf = dir.filePath(QStringLiteral("client.conf"));
    if (!dir.isValid() ||
        !TestLan::writeTextFile(serverConf,
                                TestLan::nmbdConfig(dir.path(), "LRTARGET", TargetIP.toLatin1())) ||
        !TestLan::writeTextFile(clientConf,
                                TestLan::nmbdConfig(dir.path(), "LRCLIENT", "198.18.0.1"))) {
        note(QStringLiteral("NetBIOS: could not write the nmbd configuration."));
        return;
    }
    // nmblookup reads a configuration of its own, so the host's Samba settings do not enter the
    // comparison.
    const QStringList nmblookup{QStringLiteral("nmblookup"),
                                QStringLiteral("--configfile=") + clientConf, QStringLiteral("-A"),
                                TargetIP};
    const QStringList nbtscan{QStringLiteral("nbtscan"), TargetIP};
    // ARP is switched off so that the window can get its answer by NetBIOS alone.
    m_ui.useArpAction->setChecked(false);
    m_ui.useNetBiosAction->setChecked(true);
    m_form->updateActions();
    m_ui.nameEdit->setText(TargetIP);

    // A node that reports its MAC address: the scripted responder of the
    // tests (UNIT_ID 00-1A-2B-3C-4D-5E), which nmbd cannot be made to send.
    {
        // Lives only in this block. The responder and nmbd both answer NetBIOS name queries on the
        // target, so the first must be gone before the second is started.
        TestLan::HostProcess responder(
            "target", QStringLiteral("python3"),
            {TestLan::script("nbns_responder.py"), QStringLiteral("ok")});
        if (!responder.waitForLine(QStringLiteral("READY"), 5000)) {
            note(QStringLiteral("NetBIOS: the responder on the target did not start."));
        } else {
            const QString lookupAnswer = QStringLiteral("MAC Address = %1").arg(TargetMAC);
            std::vector<double> ours, lookup;
            int oursWrong = 0, lookupWrong = 0;
            for (int run = 0; run < m_runs; ++run) {
                flushNeighbours();
                const TimedAction action = runCommand(m_ui.getMacAction);
                // Both the status and the field are checked: the field could still hold the
                // address of an earlier run, and "OK" alone does not say which address was found.
                if (action.Status == QLatin1String("OK") && m_ui.macEdit->text() == TargetMAC)
                    ours.push_back(action.Ms);
                else
                    ++oursWrong;
                flushNeighbours();
                const RunResult byLookup = runTimed(nmblookup);
                // Judged by the printed address and not by the exit status, which is the same
                // evidence asked of the window.
                if (byLookup.Output.contains(lookupAnswer))
                    lookup.push_back(byLookup.Ms);
                else
                    ++lookupWrong;
            }
            const double oursMs = medianOf(ours);
            const double lookupMs = medianOf(lookup);
            row(QStringLiteral("Get MAC by NetBIOS of a node that reports its MAC address: command "
                               "to \"OK\" with %1 vs `nmblookup -A` (spawn to exit, \"MAC Address "
                               "= %1\")")
                    .arg(TargetMAC),
                millisecondsText(oursMs), millisecondsText(lookupMs), ratioText(oursMs, lookupMs),
                QStringLiteral("ratio <= 1.0"),
                oursMs / lookupMs <= 1.0 ? QStringLiteral("yes") : QStringLiteral("NO"));
            if (oursWrong + lookupWrong > 0)
                note(QStringLiteral("NetBIOS (a node that reports its MAC address): runs without "
                                    "the expected answer, left out: Lanrouse %1, nmblookup %2.")
                         .arg(oursWrong)
                         .arg(lookupWrong));
        }
    }

    // Samba's nmbd, which answers with a zero UNIT_ID: both end without a
    // MAC address, Lanrouse with "MAC Address not Available".
    TestLan::HostProcess nmbd("target", QStringLiteral("nmbd"),
                              {QStringLiteral("--foreground"), QStringLiteral("--no-process-group"),
                               QStringLiteral("--debuglevel=0"),
                               QStringLiteral("--configfile=") + serverConf});
    // nmbd takes a moment to register its names; not timed.
    bool up = false;
    // Stops at the first lookup that shows the target's name. After 20 without one, nmbd counts as
    // not running and the figures are left out.
    for (int attempt = 0; attempt < 20 && !up; ++attempt)
        up = runTimed(nmblookup).Output.contains(QLatin1String("LRTARGET"));
    if (!up) {
        note(QStringLiteral("NetBIOS: nmbd did not answer; no figures."));
    } else {
        std::vector<double> ours, lookup, scan;
        int oursWrong = 0, lookupWrong = 0, scanWrong = 0;
        for (int run = 0; run < m_runs; ++run) {
            flushNeighbours();
            const TimedAction action = runCommand(m_ui.getMacAction);
            // Here the absence of an address is the right result, so "OK" would be the wrong
            // answer and is counted as such.
            if (action.Status == QLatin1String("MAC Address not Available"))
                ours.push_back(action.Ms);
            else
                ++oursWrong;
            flushNeighbours();
            const RunResult byLookup = runTimed(nmblookup);
            if (byLookup.Output.contains(QLatin1String("LRTARGET")))
                lookup.push_back(byLookup.Ms);
            else
                ++lookupWrong;
            flushNeighbours();
            // nbtscan runs in the same rounds but feeds only the row for information, so its
            // built-in wait has no influence on the goal.
            const RunResult byScan = runTimed(nbtscan);
            if (byScan.Output.contains(QLatin1String("LRTARGET")))
                scan.push_back(byScan.Ms);
            else
                ++scanWrong;
        }
        const double oursMs = medianOf(ours);
        const double lookupMs = medianOf(lookup);
        const double scanMs = medianOf(scan);
        row(QStringLiteral("Get MAC by NetBIOS of Samba's nmbd, which reports no MAC address "
                           "(UNIT_ID 00-00-00-00-00-00): command to \"MAC Address not "
                           "Available\" vs `nmblookup -A` on the same answer"),
            millisecondsText(oursMs), millisecondsText(lookupMs), ratioText(oursMs, lookupMs),
            QStringLiteral("ratio <= 1.0"),
            oursMs / lookupMs <= 1.0 ? QStringLiteral("yes") : QStringLiteral("NO"));
        row(QStringLiteral("  the same vs `nbtscan` (which waits out its one-second time limit "
                           "after the answer)"),
            millisecondsText(oursMs), millisecondsText(scanMs), ratioText(oursMs, scanMs),
            QStringLiteral("(for information)"), QStringLiteral(""));
        if (oursWrong + lookupWrong + scanWrong > 0)
            note(QStringLiteral("NetBIOS (nmbd): runs without the expected answer, left out: "
                                "Lanrouse %1, nmblookup %2, nbtscan %3.")
                     .arg(oursWrong)
                     .arg(lookupWrong)
                     .arg(scanWrong));
    }
    // Puts ARP back on for the parts that follow. NetBIOS stays checked; responsiveness() switches
    // it off for itself while it runs.
    m_ui.useArpAction->setChecked(true);
    m_form->updateActions();
}

// Lanrouse's round trip against `ping -c 1`'s, alternated run by run. The
// status line shows whole milliseconds, cut down (not rounded): a faithful
// reading is at most 1 ms under the true round trip and never over it, so
// the median of "shown - ping's reading" must lie in (-1, 0]. A bias of a
// whole millisecond either way puts it outside. held, when given, is the
// echo responder on the target (tests/lan/held_echo.py): its lines "HELD ms"
// give how long it held each request, measured there from the kernel's
// arrival stamp.
Bench::Pings Bench::pingPairs(TestLan::HostProcess* held) {
    m_ui.nameEdit->setText(TargetIP);
    const QRegularExpression oursTime(QStringLiteral("time=(\\d+)ms"));
    const QRegularExpression pingTime(QStringLiteral("time=([0-9.]+) ms"));
    Pings pings;
    // Number of HELD lines already used up. The next hold is recognised by the list growing beyond
    // it.
    qsizetype heldSeen = 0;
    // The hold of the request just answered; NaN when none came.
    const auto lastHold = [&]() {
        if (held == nullptr)
            return std::nan("");
        // The responder's line can arrive later than the reply it describes, so it gets up to a
        // second.
        QDeadlineTimer deadline(1000);
        QStringList lines;
        while ((lines = held->lines(QStringLiteral("HELD "))).size() <= heldSeen &&
               !deadline.hasExpired())
            QTest::qWait(1);
        if (lines.size() <= heldSeen)
            return std::nan("");
        // Moves past all lines seen so far, not just one, so a request answered twice does not
        // shift the holds of the following runs.
        heldSeen = lines.size();
        return lines.last().section(QLatin1Char(' '), 1, 1).toDouble();
    };
    for (int run = 0; run < m_runs; ++run) {
        flushNeighbours();
        const TimedAction action = runCommand(m_ui.pingAction);
        // Has to be read before ping is started: the newest line belongs to whichever command ran
        // last.
        const double oursHeld = lastHold();
        flushNeighbours();
        const RunResult peer =
            runTimed({QStringLiteral("ping"), QStringLiteral("-c"), QStringLiteral("1"), TargetIP});
        const double pingHeld = lastHold();
        const auto ours = oursTime.match(action.Status);
        const auto theirs = pingTime.match(peer.Output);
        // A pair is kept or dropped as a whole. If just the failed side were left out, the lists
        // would no longer line up and the differences would mix runs.
        if (!ours.hasMatch() || !theirs.hasMatch() || peer.Status != 0 ||
            (held != nullptr && (std::isnan(oursHeld) || std::isnan(pingHeld)))) {
            ++pings.Wrong;
            continue;
        }
        const double oursMs = ours.captured(1).toDouble();
        const double theirsMs = theirs.captured(1).toDouble();
        pings.Shown.push_back(oursMs);
        pings.Ping.push_back(theirsMs);
        // The difference is taken within the pair, so a change of the round trip between rounds
        // cancels out in part. A shown 20 against a reading of 20.6 gives -0.6.
        pings.MinusPing.push_back(oursMs - theirsMs);
        if (held != nullptr) {
            pings.Held.push_back(oursHeld);
            pings.MinusHeld.push_back(oursMs - oursHeld);
            pings.PingMinusHeld.push_back(theirsMs - pingHeld);
        }
        pings.OursCommand.push_back(action.Ms);
        pings.PingCommand.push_back(peer.Ms);
    }
    return pings;
}

// One row: the median of "shown - reference" over the pairs, held to (-1, 0].
void Bench::pingRow(const QString& name, const std::vector<double>& shown, const QString& reference,
                    const std::vector<double>& differences) {
    // With no valid pair there is no lowest or highest difference to read, so the row is written
    // without figures and counts as not met.
    if (differences.empty()) {
        row(name, QStringLiteral("n/a"), QStringLiteral("n/a"), QStringLiteral("n/a"),
            QStringLiteral("-1 ms < median <= 0 ms"), QStringLiteral("NO"));
        return;
    }
    // The lower bound is open and the upper one closed: a median of -0.6 or exactly 0 passes,
    // while -1.0 fails. A time rounded up, 21 shown for 20.6, would give +0.4 and fail as well.
    const double median = medianOf(differences);
    // The range is printed beside the median, so a few stray pairs stay visible without deciding
    // the result.
    const auto [lowest, highest] = std::minmax_element(differences.begin(), differences.end());
    row(name, QString::number(medianOf(shown), 'f', 0) + QStringLiteral(" ms (whole ms)"),
        reference,
        QStringLiteral("median %1 ms (pairs %2 to %3)")
            .arg(median, 0, 'f', 3)
            .arg(*lowest, 0, 'f', 3)
            .arg(*highest, 0, 'f', 3),
        QStringLiteral("-1 ms < median <= 0 ms"),
        median > -1.0 && median <= 0.0 ? QStringLiteral("yes") : QStringLiteral("NO"));
}

// Runs the pairs twice, first against the target's kernel and then against a responder with a
// known delay. The second gives two independent references, ping's reading and the hold measured
// on the target. The first set's command times are kept for the row at the end.
void Bench::ping() {
    // The target's own kernel answering: a round trip of about 0.1 ms.
    const Pings direct = pingPairs(nullptr);
    pingRow(QStringLiteral("Ping: round trip shown minus `ping -c 1`'s reading, pair by pair (the "
                           "target's kernel answers at once)"),
            direct.Shown, QString::number(medianOf(direct.Ping), 'f', 3) + QStringLiteral(" ms"),
            direct.MinusPing);

    // A round trip of known length, whose fraction of a millisecond sits in
    // the middle: Lanrouse must show 20, ping read about 20.5. The kernel
    // cannot add a delay here (no netem), so a responder on the target holds
    // each request.
    constexpr double HoldMs = 20.5;
    // The kernel's own replies have to be off before the responder starts, or they would reach the
    // sender well before the held ones.
    TestLan::setTargetIgnoresEcho(true);
    {
        TestLan::HostProcess responder("target", QStringLiteral("python3"),
                                       {TestLan::script("held_echo.py"), QString::number(HoldMs)});
        if (!responder.waitForLine(QStringLiteral("READY"), 5000)) {
            note(QStringLiteral("Ping: the echo responder on the target did not start."));
        } else {
            const Pings held = pingPairs(&responder);
            // The same readings feed this row and the next one; only the reference they are held
            // against changes.
            pingRow(QStringLiteral("Ping of a target that answers %1 ms after each request "
                                   "arrives: round trip shown minus `ping -c 1`'s reading, pair "
                                   "by pair")
                        .arg(HoldMs),
                    held.Shown,
                    QString::number(medianOf(held.Ping), 'f', 3) + QStringLiteral(" ms"),
                    held.MinusPing);
            pingRow(QStringLiteral("Ping of the same target: round trip shown minus the time the "
                                   "target held that request (its kernel's arrival stamp to the "
                                   "reply sent, measured there)"),
                    held.Shown,
                    QString::number(medianOf(held.Held), 'f', 3) + QStringLiteral(" ms held"),
                    held.MinusHeld);
            // Shows how far ping itself lies above the hold, which is the part of its reading that
            // the network and the two hosts add.
            row(QStringLiteral("  Ping of the same target: `ping -c 1`'s reading minus the time "
                               "the target held that request (median)"),
                QString(), QString::number(medianOf(held.Ping), 'f', 3) + QStringLiteral(" ms"),
                QStringLiteral("%1 ms").arg(medianOf(held.PingMinusHeld), 0, 'f', 3),
                QStringLiteral("(for information)"), QString());
            if (held.Wrong > 0)
                note(QStringLiteral("Ping of the holding target: %1 runs without a reply or a "
                                    "hold on either side, left out.")
                         .arg(held.Wrong));
        }
    }
    // Reached whether or not the responder started, so the parts that follow find the target
    // answering again.
    TestLan::setTargetIgnoresEcho(false);

    // These are whole-command times, unlike the round trips above: ping's includes loading the
    // program, the window's does not.
    const double oursMs = medianOf(direct.OursCommand);
    const double pingMs = medianOf(direct.PingCommand);
    row(QStringLiteral("Ping: command to status line vs `ping -c 1` spawn to exit"),
        millisecondsText(oursMs), millisecondsText(pingMs), ratioText(oursMs, pingMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
    if (direct.Wrong > 0)
        note(QStringLiteral("Ping: %1 runs without a reply on either side, left out.")
                 .arg(direct.Wrong));
}

// A command whose wait cannot end by itself sooner, cancelled with Esc after
// cancelAfterMs: the longest time the event loop went without a pass (a 5 ms
// timer's largest gap, which is what a repaint or an accessibility query would
// wait), and the time from Esc to the final status.
Bench::Wait Bench::waitAndCancel(QAction* command, int cancelAfterMs) {
    Wait wait;
    long long last = monotonicNanoseconds();
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    // Each tick measures the time since the last one. A blocked loop delivers its tick late, so
    // passes at 5, 10 and 90 ms give a longest gap of 80 ms.
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const long long now = monotonicNanoseconds();
        wait.LongestGapMs = std::max(wait.LongestGapMs, double(now - last) / 1e6);
        last = now;
    });
    // Connected before the command is triggered, as in runCommand, so that an early end is not
    // missed.
    EndWatch end(m_ui.wakeUpAction);
    long long escAt = 0;
    QTimer::singleShot(cancelAfterMs, m_form.get(), [&] {
        escAt = monotonicNanoseconds();
        QTest::keyClick(m_form.get(), Qt::Key_Escape);
    });
    ticks.start(5);
    // Taken again right before the command, so setting up the timers does not count as a gap.
    last = monotonicNanoseconds();
    command->trigger();
    const bool ended = end.wait();
    // A command that held the thread to its end left the loop no pass at all.
    wait.LongestGapMs = std::max(wait.LongestGapMs, double(monotonicNanoseconds() - last) / 1e6);
    ticks.stop();
    // An Esc that came only after the end cancelled nothing.
    wait.CancelMs = ended && escAt != 0 && end.EndedAt >= escAt ? double(end.EndedAt - escAt) / 1e6
                                                                : std::nan("");
    // The text is read only after a real end; otherwise the status line would still show the
    // action under way.
    wait.Status = ended ? m_ui.statusLabel->text() : QStringLiteral("(did not end)");
    return wait;
}

// Runs two waits that get no answer and cancels each one, judging the window by its worst run. The
// echo setting of the target and the NetBIOS check mark are changed for this and put back at the
// end.
void Bench::responsiveness() {
    // A ping that nobody answers, and an ARP request for an address where
    // nobody is; Esc comes one second into each wait.
    TestLan::setTargetIgnoresEcho(true);
    const struct {
        QString Name;
        QString Target;
        QAction* Command;
    } waits[] = {
        {QStringLiteral("Ping of a host that drops echo requests"), TargetIP, m_ui.pingAction},
        {QStringLiteral("Get mac (ARP) of an address where nobody answers"),
         QStringLiteral("198.18.0.99"), m_ui.getMacAction}};
    // NetBIOS is switched off so that Get mac waits for the ARP answer that never comes; the
    // earlier state is restored after the loop.
    const bool useNetBios = m_ui.useNetBiosAction->isChecked();
    m_ui.useNetBiosAction->setChecked(false);
    for (const auto& each : waits) {
        m_ui.nameEdit->setText(each.Target);
        std::vector<double> gaps, cancels;
        QString status;
        for (int run = 0; run < m_runs; ++run) {
            flushNeighbours();
            const Wait wait = waitAndCancel(each.Command, 1000);
            gaps.push_back(wait.LongestGapMs);
            cancels.push_back(wait.CancelMs);
            status = wait.Status;
        }
        // The largest gap counts here and not the median, because a single long stall is enough
        // for a user to notice. There is at least one run, as main allows no fewer, so the list is
        // not empty.
        const double gap = *std::max_element(gaps.begin(), gaps.end());
        row(each.Name + QStringLiteral(": longest event-loop gap during the wait (largest of all "
                                       "runs)"),
            millisecondsText(gap), QString(), QString(), QStringLiteral("under 100 ms"),
            gap < 100 ? QStringLiteral("yes") : QStringLiteral("NO"));
        // Looked for explicitly, because comparisons with NaN are false and std::max_element could
        // pass over a run that was not cancelled.
        const bool allCancelled =
            std::none_of(cancels.begin(), cancels.end(), [](double ms) { return std::isnan(ms); });
        const double cancel =
            allCancelled ? *std::max_element(cancels.begin(), cancels.end()) : std::nan("");
        // Needs a cancel time under 100 ms and the expected text. If one run failed, cancel is
        // NaN, the comparison is false and the row reads "NO". The status quoted is that of the
        // last run.
        row(each.Name + QStringLiteral(": Esc to \"%1\" (largest of all runs)").arg(status),
            millisecondsText(cancel), QString(), QString(), QStringLiteral("under 100 ms"),
            cancel < 100 && status == QLatin1String("Action Canceled") ? QStringLiteral("yes")
                                                                       : QStringLiteral("NO"));
    }
    m_ui.useNetBiosAction->setChecked(useNetBios);
    TestLan::setTargetIgnoresEcho(false);
}

// The moments a start-up program reported, in milliseconds after its spawn.
std::map<QString, double> startUpMarks(const Child& child) {
    // Takes the second word of a line as the time and ignores what follows, so a mark may carry
    // text after its number. Lines without a number there are skipped, and the first line of a
    // repeated name is the one kept.
    std::map<QString, double> marks;
    for (const QString& line : child.Output.split(QLatin1Char('\n'))) {
        bool number = false;
        const long long at = line.section(QLatin1Char(' '), 1, 1).toLongLong(&number);
        if (number)
            marks.emplace(line.section(QLatin1Char(' '), 0, 0), double(at - child.StartedAt) / 1e6);
    }
    return marks;
}

// Start-up runs move most from run to run on a shared machine: three times
// the runs.
int Bench::startUpRuns() const {
    // With the default of 11 runs this gives 33.
    return 3 * m_runs;
}

void Bench::startUp() {
    startUpOnDisplays();
    startUpOffscreen();
}

// The program as users start it, `lanrouse` without a command, on a real
// display server, against the minimal window on the same server, alternated
// run by run. The server tells when each frame reaches the screen; nothing
// in the program helps. bench_startup_lanrouse (the window set up as the
// program's entry does, printing its own first paint and "Loaded" paint)
// runs beside them to check what is read from outside.
void Bench::startUpOnDisplays() {
    const QString dir = QCoreApplication::applicationDirPath();
    const QString lanrouse = dir + QStringLiteral("/../app/lanrouse");
    // The two factories have different parameters, since only Xvfb needs the folder of its
    // watcher. Wrapping both in the same function type lets one loop treat them alike.
    for (const auto& start :
         {std::function<std::unique_ptr<DisplayServer>(QString*)>(
              [&](QString* failure) { return DisplayServer::startXvfb(dir, failure); }),
          std::function<std::unique_ptr<DisplayServer>(QString*)>(&DisplayServer::startWeston)}) {
        QString failure;
        const std::unique_ptr<DisplayServer> server = start(&failure);
        // One missing server costs only its own rows; the loop goes on with the other.
        if (!server) {
            note(QStringLiteral("Start-up: no display server: %1").arg(failure));
            continue;
        }
        std::vector<double> oursPaint, oursStatus, minimalPaint, setUpPaint, setUpStatus;
        std::vector<double> minimalLag, setUpPaintLag, setUpStatusLag;
        int oursMissed = 0, minimalMissed = 0, setUpMissed = 0;
        // NaN has no place in a sorted list, so readings that were not obtained stay out of the
        // vectors. The missed counters below account for them.
        const auto kept = [](double ms, std::vector<double>& into) {
            if (!std::isnan(ms))
                into.push_back(ms);
        };
        // The first round only warms the file cache.
        for (int run = -1; run < startUpRuns(); ++run) {
            // The three programs run in turn on the same server within a round, so a drift of the
            // machine's speed reaches all of them and not just one.
            const StartUpPaints ours = server->Run({lanrouse}, true);
            const StartUpPaints minimal = server->Run(
                {dir + QStringLiteral("/bench_startup_minimal"), QStringLiteral("--text")}, false);
            const StartUpPaints setUp = server->Run(
                {dir + QStringLiteral("/bench_startup_lanrouse"), QStringLiteral("--stay")}, true);
            if (run < 0)
                continue;
            // Each condition adds 0 or 1, so a run with both times missing still counts once.
            oursMissed += std::isnan(ours.FirstPaintMs) || std::isnan(ours.StatusMs);
            minimalMissed += std::isnan(minimal.FirstPaintMs);
            setUpMissed += std::isnan(setUp.FirstPaintMs) || std::isnan(setUp.StatusMs);
            kept(ours.FirstPaintMs, oursPaint);
            kept(ours.StatusMs, oursStatus);
            kept(minimal.FirstPaintMs, minimalPaint);
            kept(setUp.FirstPaintMs, setUpPaint);
            kept(setUp.StatusMs, setUpStatus);
            // Looks up one of the program's own marks. A missing one gives NaN, which makes the
            // difference NaN too, so kept() leaves it out.
            const auto mark = [](const StartUpPaints& paints, const char* name) {
                const auto found = paints.Marks.find(QLatin1String(name));
                return found == paints.Marks.end() ? std::nan("") : found->second;
            };
            // A positive lag means that the server saw the frame after the program had noted it: a
            // frame at 82.5 ms against a mark at 81.0 ms gives 1.5.
            kept(minimal.FirstPaintMs - mark(minimal, "PAINTED"), minimalLag);
            kept(setUp.FirstPaintMs - mark(setUp, "PAINTED"), setUpPaintLag);
            kept(setUp.StatusMs - mark(setUp, "LOADED"), setUpStatusLag);
        }
        const QString on = server->name();
        const double paintMs = medianOf(oursPaint);
        const double statusMs = medianOf(oursStatus);
        // The shared yardstick of both goals. With a floor of 100 ms the first frame may take 115
        // ms and the status text 130 ms.
        const double floorMs = medianOf(minimalPaint);
        row(QStringLiteral("Start-up on %1 (medians of %2 runs): `lanrouse` (no command) exec to "
                           "its window's first frame on the screen vs a minimal Qt Widgets "
                           "window drawing one line of text, on the same server")
                .arg(on)
                .arg(startUpRuns()),
            millisecondsText(paintMs), millisecondsText(floorMs), ratioText(paintMs, floorMs),
            QStringLiteral("ratio <= 1.15"),
            paintMs / floorMs <= 1.15 ? QStringLiteral("yes") : QStringLiteral("NO"));
        // The quoted text comes from this process's own window, which has loaded the list by then;
        // the frames themselves tell only that the status strip changed, not what it says.
        row(QStringLiteral("Start-up on %1: `lanrouse` exec to the frame that shows \"%2\" (its "
                           "status line's last change) vs the minimal window's first frame")
                .arg(on, m_loadedText.isEmpty() ? QStringLiteral("Loaded N OUI's") : m_loadedText),
            millisecondsText(statusMs), millisecondsText(floorMs), ratioText(statusMs, floorMs),
            QStringLiteral("ratio <= 1.3"),
            statusMs / floorMs <= 1.3 ? QStringLiteral("yes") : QStringLiteral("NO"));
        const double setUpMs = medianOf(setUpPaint);
        // Compares the program with a window set up the same way, which shows how much of the
        // first frame's time comes from what the program does beyond that window.
        row(QStringLiteral("  Start-up on %1: `lanrouse`'s first frame vs bench_startup_lanrouse's "
                           "(the same window without the translations and the window module)")
                .arg(on),
            millisecondsText(paintMs), millisecondsText(setUpMs), ratioText(paintMs, setUpMs),
            QStringLiteral("(for information)"), QString());
        // The range belongs beside the median here: a wide one would mean that the outside reading
        // does not follow the marks closely.
        const auto lag = [](const std::vector<double>& values) {
            if (values.empty())
                return QStringLiteral("n/a");
            const auto [low, high] = std::minmax_element(values.begin(), values.end());
            return QStringLiteral("median %1 ms (%2 to %3)")
                .arg(medianOf(values), 0, 'f', 2)
                .arg(*low, 0, 'f', 2)
                .arg(*high, 0, 'f', 2);
        };
        note(QStringLiteral("Start-up on %1, the frames as the server saw them against the "
                            "programs' own marks (frame minus mark): the minimal window's first "
                            "frame %2; bench_startup_lanrouse's first frame %3, its \"Loaded\" "
                            "frame %4.")
                 .arg(on, lag(minimalLag), lag(setUpPaintLag), lag(setUpStatusLag)));
        if (oursMissed + minimalMissed + setUpMissed > 0)
            note(QStringLiteral("Start-up on %1: runs without both frames seen, left out: "
                                "`lanrouse` %2, minimal window %3, bench_startup_lanrouse %4.")
                     .arg(on)
                     .arg(oursMissed)
                     .arg(minimalMissed)
                     .arg(setUpMissed));
    }
}

// The same on the offscreen platform, where nothing reaches a screen:
// the programs' own marks, for information.
void Bench::startUpOffscreen() {
    // Relies on marks alone. main sets the offscreen platform when none was chosen, and these
    // children inherit that variable.
    const QString dir = QCoreApplication::applicationDirPath();
    const QStringList phases{QStringLiteral("MAIN"), QStringLiteral("APPLICATION"),
                             QStringLiteral("CREATED"), QStringLiteral("PAINTED"),
                             QStringLiteral("LOADED")};
    std::map<QString, std::vector<double>> ours, floor;
    std::vector<double> oursCpu, floorCpu;
    QString loadedText;
    std::map<QString, std::vector<double>> withText;
    std::vector<double> withTextCpu;
    // Runs one program up to the mark named by last and files its marks by phase. A run without
    // that mark adds nothing at all, so the phases of one figure set come from the same runs.
    const auto runOnce = [&](const QStringList& command, const QString& last,
                             std::map<QString, std::vector<double>>& figures,
                             std::vector<double>& cpu, bool kept) {
        // The first element begins with a slash and is appended to the folder of this program; the
        // rest are passed on as arguments.
        Child child(QStringList{dir + command.first()} + command.mid(1));
        const auto line = child.waitForLine(last, 20000);
        child.finish();
        if (!line || !kept)
            return;
        for (const auto& [phase, ms] : startUpMarks(child))
            figures[phase].push_back(ms);
        cpu.push_back(child.CpuMs);
        // Only the LOADED line carries the status text after its time. It is read from the third
        // word on, so spaces inside the text survive.
        if (last == QLatin1String("LOADED "))
            loadedText = line->section(QLatin1Char(' '), 2);
    };
    // The first run of each only warms the file cache.
    const int runs = startUpRuns();
    for (int run = -1; run < runs; ++run) {
        runOnce({QStringLiteral("/bench_startup_lanrouse")}, QStringLiteral("LOADED "), ours,
                oursCpu, run >= 0);
        runOnce({QStringLiteral("/bench_startup_minimal")}, QStringLiteral("PAINTED "), floor,
                floorCpu, run >= 0);
        runOnce({QStringLiteral("/bench_startup_minimal"), QStringLiteral("--text")},
                QStringLiteral("PAINTED "), withText, withTextCpu, run >= 0);
    }
    // operator[] creates an empty list for a phase that was never reported. Its median is NaN, and
    // the row then shows "n/a" instead of failing.
    const double paintedMs = medianOf(ours[QStringLiteral("PAINTED")]);
    const double loadedMs = medianOf(ours[QStringLiteral("LOADED")]);
    const double textMs = medianOf(withText[QStringLiteral("PAINTED")]);
    const double floorMs = medianOf(floor[QStringLiteral("PAINTED")]);
    row(QStringLiteral("  Start-up offscreen (no display server; medians of %1 runs): "
                       "bench_startup_lanrouse's own mark of its window's first paint vs the "
                       "minimal window's with one line of text")
            .arg(runs),
        millisecondsText(paintedMs), millisecondsText(textMs), ratioText(paintedMs, textMs),
        QStringLiteral("(for information)"), QString());
    row(QStringLiteral("  Start-up offscreen: bench_startup_lanrouse's mark of status line "
                       "\"%1\" vs the minimal window's first paint")
            .arg(loadedText.isEmpty() ? QStringLiteral("Loaded N OUI's") : loadedText),
        millisecondsText(loadedMs), millisecondsText(textMs), ratioText(loadedMs, textMs),
        QStringLiteral("(for information)"), QString());
    // The difference of two medians, which need not equal the median of the differences run by
    // run.
    row(QStringLiteral("  Start-up offscreen: the vendor list, first paint to \"Loaded\" "
                       "(medians of each)"),
        millisecondsText(loadedMs - paintedMs), QString(), QString(),
        QStringLiteral("(for information)"), QStringLiteral(""));
    row(QStringLiteral("  Start-up offscreen: first paint vs a blank minimal window's first "
                       "paint (no text, so no font system)"),
        millisecondsText(paintedMs), millisecondsText(floorMs), ratioText(paintedMs, floorMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
    // CPU time can exceed the elapsed time when several threads work at once, so it is not to be
    // compared with the rows above.
    const double oursCpuMs = medianOf(oursCpu);
    const double textCpuMs = medianOf(withTextCpu);
    row(QStringLiteral("  Start-up offscreen: CPU time of all threads, exec to exit right after "
                       "that moment, vs the window with text"),
        millisecondsText(oursCpuMs), millisecondsText(textCpuMs), ratioText(oursCpuMs, textCpuMs),
        QStringLiteral("(for information)"), QStringLiteral(""));

    // Goes by the list of phases and not by the map, whose order is alphabetical, so the marks
    // read in the order they happen. Phases without figures are left out.
    const auto timeline = [&](std::map<QString, std::vector<double>>& figures) {
        QStringList parts;
        for (const QString& phase : phases)
            if (!figures[phase].empty())
                parts << QStringLiteral("%1 %2").arg(phase.toLower(),
                                                     millisecondsText(medianOf(figures[phase])));
        return parts.join(QStringLiteral(", "));
    };
    // Where Lanrouse is behind the window with text, phase by phase.
    QStringList gaps;
    // A phase that only one of the programs reports has no counterpart and is passed over.
    for (const QString& phase : phases) {
        if (ours[phase].empty() || withText[phase].empty())
            continue;
        const double gap = medianOf(ours[phase]) - medianOf(withText[phase]);
        // The minus sign comes with the number, so only the plus is added: 81.2 against 79.0 reads
        // "+2.2 ms".
        gaps << QStringLiteral("%1 %2%3 ms")
                    .arg(phase.toLower(), gap < 0 ? QStringLiteral("") : QStringLiteral("+"))
                    .arg(gap, 0, 'f', 1);
    }
    // The arg() call with four texts fills %1 to %4 in one pass, and the run count then takes the
    // remaining %5, although that stands first in the sentence.
    note(QStringLiteral(
             "Start-up timelines offscreen (medians of %5 runs, after exec; "
             "bench_startup_lanrouse's and the minimal windows' own marks): main = libraries "
             "loaded and "
             "relocated; application = QApplication made; created = window built; "
             "painted = first paint; loaded = vendor list shown. bench_startup_lanrouse: %1. "
             "Minimal window with text: %2. Minimal window without text: %3. "
             "bench_startup_lanrouse against the window with text at each mark: %4.")
             .arg(timeline(ours), timeline(withText), timeline(floor),
                  gaps.join(QStringLiteral(", ")))
             .arg(runs));
}

// Reads the CPU time of a waiting window from outside, before and after a pause, for the set-up
// window, the minimal one and the minimal one with a text field. Nothing touches the windows
// meanwhile, so what is counted is their own activity.
void Bench::idle() {
    const QString dir = QCoreApplication::applicationDirPath();
    const auto idleMs = [this](const QStringList& command, const QString& ready) {
        Child child(command + QStringList{QStringLiteral("--stay")});
        if (!child.waitForLine(ready, 20000))
            return std::nan("");
        // Let the first paints and settling timers pass before measuring.
        QTest::qSleep(1000);
        // Read only after the settling second, so start-up work is not part of the difference.
        const long long before = processCpuNanoseconds(child.Pid);
        QTest::qSleep(m_idleSeconds * 1000);
        // Has to be read before the signal is sent, because the entries under /proc disappear with
        // the process.
        const long long after = processCpuNanoseconds(child.Pid);
        ::kill(child.Pid, SIGTERM);
        child.finish();
        return double(after - before) / 1e6;
    };
    std::vector<double> ours, floor, field;
    // The number of rounds is fixed, apart from --runs, because each one is long: with 10 s of
    // idling, three rounds of three programs take at least 99 s including the settling seconds.
    for (int run = 0; run < 3; ++run) {
        ours.push_back(
            idleMs({dir + QStringLiteral("/bench_startup_lanrouse")}, QStringLiteral("LOADED ")));
        floor.push_back(
            idleMs({dir + QStringLiteral("/bench_startup_minimal")}, QStringLiteral("PAINTED ")));
        field.push_back(
            idleMs({dir + QStringLiteral("/bench_startup_minimal"), QStringLiteral("--field")},
                   QStringLiteral("PAINTED ")));
    }
    // The goal is for 10 s; a shorter run is held to its share. Both figures
    // are medians of the same run, the program's and its floor's.
    const double oursMs = medianOf(ours);
    const double floorMs = medianOf(floor);
    const double differenceMs = oursMs - floorMs;
    // Two milliseconds in 10 s, scaled in proportion: 5 s of idling allow 1.0 ms.
    const double goalMs = 2.0 * m_idleSeconds / 10;
    row(QStringLiteral("Idle: CPU time in %1 s of an idle window with the focus in the Name field "
                       "(all threads) minus that of the minimal window (no field, never wakes)")
            .arg(m_idleSeconds),
        millisecondsText(oursMs), millisecondsText(floorMs),
        std::isnan(differenceMs) ? QStringLiteral("n/a") : signedMilliseconds(differenceMs),
        QStringLiteral("at most +%1 ms").arg(goalMs, 0, 'f', 1),
        differenceMs <= goalMs ? QStringLiteral("yes") : QStringLiteral("NO"));
    // This second floor contains a blinking cursor as well, so the difference left over is not due
    // to the cursor.
    const double fieldMs = medianOf(field);
    row(QStringLiteral("  Idle: the same vs the minimal window holding one QLineEdit with the "
                       "focus (Qt's own blinking text cursor, nothing else)"),
        millisecondsText(oursMs), millisecondsText(fieldMs),
        ratioText(oursMs, fieldMs) + QStringLiteral(", ") + signedMilliseconds(oursMs - fieldMs),
        QStringLiteral("(for information)"), QStringLiteral(""));
}

// Sends one wake-up from each sender and sets the frames caught on the target side by side. The
// senders go strictly one after another, since a frame is matched to its sender by order of
// arrival alone.
void Bench::wakeUp() {
    // The listener must have reported READY before the first frame is sent, or Lanrouse's frame
    // would be missed and a later one credited to it.
    TestLan::HostProcess listener(
        "target", QStringLiteral("python3"),
        {QStringLiteral(LANROUSE_BENCH_DIR "/wol_listen.py"), QStringLiteral("eth0")});
    if (!listener.waitForLine(QStringLiteral("READY"), 5000)) {
        note(QStringLiteral("Wake Up: the capture on the target did not start."));
        return;
    }
    struct WakeSender {
        QString Name;
        QString Command;
        double Ms = 0;
        QString Frame;
    };
    std::vector<WakeSender> senders;
    int seen = 0;
    const auto capture = [&](WakeSender sender) {
        // A sender can exit before its frame shows up in the listener's output, so up to 3 s are
        // allowed. If nothing comes, Frame stays empty and the table says so.
        QDeadlineTimer deadline(3000);
        QStringList frames;
        while ((frames = listener.lines(QStringLiteral("WOL "))).size() <= seen &&
               !deadline.hasExpired())
            QTest::qWait(10);
        if (frames.size() > seen)
            sender.Frame = frames.at(seen);
        // Skips all frames seen so far, so a sender that sends more than one does not have the
        // extra ones credited to the next sender.
        seen = int(frames.size());
        senders.push_back(sender);
    };

    m_ui.macEdit->setText(TargetMAC);
    m_ui.addressEdit->clear(); // to the limited broadcast address, as the peers send
    const TimedAction ours = runCommand(m_ui.wakeUpAction);
    capture({QStringLiteral("Lanrouse (Wake Up)"),
             QStringLiteral("MAC %1, IP field empty").arg(TargetMAC),
             ours.Ms,
             {}});
    const RunResult wakeonlan = runTimed({QStringLiteral("wakeonlan"), TargetMACColons});
    capture({QStringLiteral("wakeonlan"),
             QStringLiteral("`wakeonlan %1`").arg(TargetMACColons),
             wakeonlan.Ms,
             {}});
    const RunResult etherwake = runTimed({QStringLiteral("etherwake"), QStringLiteral("-i"),
                                          QStringLiteral("eth0"), TargetMACColons});
    capture({QStringLiteral("etherwake"),
             QStringLiteral("`etherwake -i eth0 %1`").arg(TargetMACColons),
             etherwake.Ms,
             {}});

    m_wakeUp << QStringLiteral("| Sender | Command | Time | Carrier | Destination | Frame | "
                               "Payload | Sync 6 x FF | MAC copies | MAC |")
             << QStringLiteral("|---|---|---|---|---|---|---|---|---|---|");
    for (const WakeSender& sender : senders) {
        const QStringList fields = sender.Frame.split(QLatin1Char(' '));
        // An empty frame splits into a single empty field, so the indices from 1 on are out of
        // range and read "(none captured)".
        const auto field = [&](int index) {
            return fields.size() > index ? fields.at(index) : QStringLiteral("(none captured)");
        };
        // A single arg() call takes at most nine texts, so the tenth is filled in by a second one.
        // Field 0 is the word WOL and is not shown.
        m_wakeUp << QStringLiteral("| %1 | %2 | %3 | %4 | %5 | %6 octets | %7 octets | %8 | %9 | "
                                   "%10 |")
                        .arg(sender.Name, sender.Command, millisecondsText(sender.Ms), field(1),
                             field(2), field(3), field(4), field(5), field(6))
                        .arg(field(7));
    }
}

// `lanrouse wake MAC` as a script runs it, spawn to exit, against the peers
// sending the same, and the floor of any Qt program's command; the four
// alternate run by run.
void Bench::commandLineWake() {
    // Path relative to this program's own folder, so the benchmark runs the lanrouse of the same
    // build and not one found in PATH.
    const QString lanrouse =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse");
    // The order is fixed: the medians below pick the commands by their index, 0 to 3.
    const QList<QStringList> commands{
        {lanrouse, QStringLiteral("wake"), TargetMACColons},
        {QStringLiteral("wakeonlan"), TargetMACColons},
        {QStringLiteral("etherwake"), QStringLiteral("-i"), QStringLiteral("eth0"),
         TargetMACColons},
        {QCoreApplication::applicationDirPath() + QStringLiteral("/bench_qtcore_floor")}};
    std::vector<std::vector<double>> times(commands.size());
    int failed = 0;
    // The first round only warms the file cache.
    for (int run = 0; run <= m_runs; ++run) {
        // One run of each command per round, so all four see the same conditions. Only runs that
        // exit with 0 are timed, while failures are counted in the warming round as well.
        for (qsizetype i = 0; i < commands.size(); ++i) {
            const RunResult result = runTimed(commands.at(i));
            if (result.Status != 0)
                ++failed;
            else if (run > 0)
                times[std::size_t(i)].push_back(result.Ms);
        }
    }
    const double ours = medianOf(times[0]);
    const double wakeonlan = medianOf(times[1]);
    const double etherwake = medianOf(times[2]);
    // Half of wakeonlan's time is the goal: 50 ms against 100 ms just meets it. Without a figure
    // on either side the comparison is with NaN, and the row reads "NO".
    row(QStringLiteral("Command line: `lanrouse wake MAC` spawn to exit vs `wakeonlan MAC`"),
        millisecondsText(ours), millisecondsText(wakeonlan), ratioText(ours, wakeonlan),
        QStringLiteral("ratio <= 0.5"),
        ours <= 0.5 * wakeonlan ? QStringLiteral("yes") : QStringLiteral("NO"));
    row(QStringLiteral(
            "Command line: `lanrouse wake MAC` spawn to exit vs `etherwake -i eth0 MAC`"),
        millisecondsText(ours), millisecondsText(etherwake), ratioText(ours, etherwake),
        QStringLiteral("ratio <= 1.5"),
        ours <= 1.5 * etherwake ? QStringLiteral("yes") : QStringLiteral("NO"));
    // Part of every run of a Qt command is spent on loading and setting up Qt Core, so this shows
    // what share of lanrouse's time its own work could still reduce.
    const double qtCore = medianOf(times[3]);
    row(QStringLiteral("  Command line: `lanrouse wake MAC` vs a program that only loads Qt Core, "
                       "makes its application object and exits (spawn to exit)"),
        millisecondsText(ours), millisecondsText(qtCore), ratioText(ours, qtCore),
        QStringLiteral("(for information)"), QStringLiteral(""));
    note(QStringLiteral("The floor of a command of any Qt program (Qt Core loaded, its application "
                        "object made, nothing sent): %1, %2 of `etherwake` and %3 of `wakeonlan` "
                        "in this run.")
             .arg(millisecondsText(qtCore), ratioText(qtCore, etherwake),
                  ratioText(qtCore, wakeonlan)));
    if (failed > 0)
        note(QStringLiteral("Command line: %1 runs did not exit with 0.").arg(failed));
}

// Puts together the heading line, the table, the wake-up frames and the notes, and leaves out the
// last two when they are empty. It only reads what the parts collected, so it belongs after them.
QString Bench::report() const {
    QStringList out;
    out << QStringLiteral("Measured %1 UTC on %2 (%3 CPUs), Qt %4, platform %5; medians of %6 "
                          "runs, alternated run by run.")
               .arg(QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-dd hh:mm")),
                    QSysInfo::prettyProductName() + QStringLiteral(", Linux ") +
                        QSysInfo::kernelVersion())
               .arg(QThread::idealThreadCount())
               .arg(QLatin1String(qVersion()), QGuiApplication::platformName())
               .arg(m_runs)
        << QString()
        << QStringLiteral("| Benchmark | Lanrouse | Peer | Ratio / difference | Goal | Met |")
        << QStringLiteral("|---|---|---|---|---|---|") << m_rows;
    // The empty line in front ends the previous table; without it Markdown would read this text as
    // another row.
    if (!m_wakeUp.isEmpty())
        out << QString() << QStringLiteral("Wake-up frames as captured on the target:") << QString()
            << m_wakeUp;
    if (!m_notes.isEmpty())
        out << QString() << m_notes;
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

// Prepares the environment, opens the window once and runs the chosen parts on it, then prints the
// report. The exit status tells whether the report could be made and written, not whether the
// goals were met: rows reading "NO" still end with 0.
int main(int argc, char** argv) {
    // Comes before everything else, because the parts flush the neighbour table, change the
    // target's echo setting and send wake-up frames.
    TestLan::requireInside();
    // Declared before the application and the bench, so it is destroyed after them and the folder
    // exists for as long as the window does.
    QTemporaryDir config; // the window's settings stay out of the user's own
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // A platform chosen by the caller is kept. The variable has to be set before QApplication is
    // constructed, which reads it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);

    int runs = 11;
    int idleSeconds = 10;
    QString outFile;
    QStringList only; // names of the parts to run; all when empty
    const QStringList arguments = QCoreApplication::arguments();
    // Options come as pairs of name and value. An unknown name is skipped together with its value,
    // and a last argument without a partner is ignored.
    for (qsizetype index = 1; index + 1 < arguments.size(); index += 2) {
        const QString& name = arguments.at(index);
        const QString& value = arguments.at(index + 1);
        // toInt gives 0 for text that is not a number, so such a value, like zero or a negative
        // one, ends up as 1.
        if (name == QLatin1String("--runs"))
            runs = std::max(1, value.toInt());
        else if (name == QLatin1String("--idle-seconds"))
            idleSeconds = std::max(1, value.toInt());
        else if (name == QLatin1String("--out"))
            outFile = value;
        else if (name == QLatin1String("--only"))
            only = value.split(QLatin1Char(','));
    }

    Bench bench(runs, idleSeconds);
    if (!bench.openWindow()) {
        std::fprintf(stderr, "bench_lan: the main window did not load its vendor list\n");
        return 1;
    }
    // The order of this table is the order of the runs and of the rows, whatever order --only
    // names them in. A name that is not listed here selects nothing.
    const std::pair<const char*, void (Bench::*)()> parts[] = {
        {"arp", &Bench::getMacByArp},
        {"netbios", &Bench::getMacByNetBios},
        {"ping", &Bench::ping},
        {"wakeup", &Bench::wakeUp},
        {"command", &Bench::commandLineWake},
        {"startup", &Bench::startUp},
        {"idle", &Bench::idle},
        {"responsive", &Bench::responsiveness}};
    for (const auto& [name, part] : parts) {
        if (!only.isEmpty() && !only.contains(QLatin1String(name)))
            continue;
        // Progress goes to standard error, so standard output carries the report alone and can be
        // redirected.
        std::fprintf(stderr, "bench_lan: %s...\n", name);
        (bench.*part)();
    }

    const QString report = bench.report();
    // Printed before the file is tried, so the results are not lost when it cannot be written.
    std::fputs(report.toLocal8Bit().constData(), stdout);
    if (!outFile.isEmpty()) {
        QFile file(outFile);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(report.toUtf8()) < 0) {
            std::fprintf(stderr, "bench_lan: cannot write %s\n", qPrintable(outFile));
            return 1;
        }
    }
    return 0;
}
