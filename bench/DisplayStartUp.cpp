/*
 * Starts a display server, runs one program at a time on it and turns what the server side reports
 * into paint times in milliseconds after the program's spawn. Both server classes follow the same
 * path: start brings up the server and its watching children and stores the environment for
 * clients, and Run then depends on all of these. Each Run sets aside what earlier programs left in
 * the reports, spawns the program, looks for its first frame and for later frames confined to the
 * status line, and ends or awaits the program. Times are differences on one clock,
 * CLOCK_MONOTONIC, so the reports must use it too.
 */
#include "DisplayStartUp.h"

#include "BenchChild.h"
#include "BenchClock.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <utility>
#include <vector>

namespace {

// A program's window is measured until its status line has been left
// alone this long after the first paint (a window that loads its vendor
// list paints "Loaded ..." a few milliseconds after its first paint).
constexpr int QuietMs = 400;
// The status line: a frame that changes nothing above the window's bottom
// StatusStripPx pixels changes only the status line.
constexpr int StatusStripPx = 30;
// Upper bound, in milliseconds, on watching one program. A program that never paints costs 20 s of
// watching, after which its paint times come out as NaN.
constexpr int RunLimitMs = 20000;

using EnvironmentVariables = std::vector<std::pair<QByteArray, QByteArray>>;

// Environment variables set while it lives (an empty value unsets one);
// the children spawned meanwhile inherit them.
class SavedEnvironment {
public:
    // The old state is recorded before each change. A name should appear once in the list:
    // restoring runs in list order, so a repeated name would end with the value its first entry
    // had set.
    explicit SavedEnvironment(const EnvironmentVariables& variables) {
        for (const auto& [name, value] : variables) {
            m_saved.push_back({name, qgetenv(name.constData()), qEnvironmentVariableIsSet(name)});
            if (value.isEmpty())
                qunsetenv(name.constData());
            else
                qputenv(name.constData(), value);
        }
    }
    // A variable that was absent before is removed again instead of being left empty, since a
    // program can tell the two apart.
    ~SavedEnvironment() {
        for (const SavedHandler& saved : m_saved) {
            if (saved.WasSet)
                qputenv(saved.Name.constData(), saved.Value);
            else
                qunsetenv(saved.Name.constData());
        }
    }
    // A copy would restore the same variables a second time, perhaps over changes made since the
    // first restore.
    SavedEnvironment(const SavedEnvironment&) = delete;
    SavedEnvironment& operator=(const SavedEnvironment&) = delete;

private:
    struct SavedHandler {
        QByteArray Name, Value;
        // qgetenv gives an empty array both for an unset and for an empty variable, so this flag
        // keeps the two apart.
        bool WasSet;
    };
    std::vector<SavedHandler> m_saved;
};

// Applies variables to this process just for the moment of the spawn. The local object lives until
// the Child in the return statement has been constructed, so the child inherits the settings and
// this process then gets its own back. The environment belongs to the whole process, so no other
// thread should read or change it meanwhile.
std::unique_ptr<Child> spawnChild(const QStringList& command,
                                  const EnvironmentVariables& variables) {
    const SavedEnvironment environment(variables);
    return std::make_unique<Child>(command);
}

// Zero stands for a moment that was not seen and gives NaN. A paint 5250000 ns after start gives
// 5.25.
double msAfter(long long ns, long long start) {
    return ns == 0 ? std::nan("") : double(ns - start) / 1e6;
}

// The program's own lines "NAME ns", in milliseconds after its spawn.
std::map<QString, double> ownMarks(const Child& child) {
    std::map<QString, double> marks;
    for (const QString& line : child.Output.split(QLatin1Char('\n'))) {
        bool number = false;
        const long long at = line.section(QLatin1Char(' '), 1, 1).toLongLong(&number);
        // Ordinary output can also have a number as its second word. A line such as "Found 300
        // entries" is dropped here because 300 lies before the spawn on the monotonic clock.
        // emplace keeps the first line of a repeated name.
        if (number && at > child.StartedAt)
            marks.emplace(line.section(QLatin1Char(' '), 0, 0), msAfter(at, child.StartedAt));
    }
    return marks;
}

// QRect::bottom() is the last row inside the rectangle. For a window of 200 rows from y = 0 it is
// 199, so a change must start at row 170 or further down, which is the last 30 rows. An empty list
// is refused explicitly, because std::all_of is true for it.
bool onlyStatusLine(const QRect& window, const std::vector<QRect>& changed) {
    return !changed.empty() && std::all_of(changed.begin(), changed.end(), [&](const QRect& rect) {
        return window.contains(rect) && rect.top() > window.bottom() - StatusStripPx;
    });
}

// --- Xvfb -------------------------------------------------------------------

class XvfbServer : public DisplayServer {
public:
    XvfbServer() : DisplayServer(QStringLiteral("Xvfb")) {}

    // Goes in a fixed order: the server's display number is needed for m_client, and m_client for
    // the watcher. With -displayfd the server picks a free display itself and writes the number to
    // standard output (descriptor 1), so it does not collide with a display already in use. On
    // false, failure holds the reason and the object must not be used for Run.
    bool start(const QString& benchDir, QString* failure) {
        m_server = spawnChild({QStringLiteral("Xvfb"), QStringLiteral("-displayfd"),
                               QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                               QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp"), QStringLiteral("-noreset")},
                              {});
        // The server writes its display number once it accepts clients.
        const QRegularExpression number(QStringLiteral("^\\d+$"));
        QDeadlineTimer deadline(10000);
        std::optional<QString> line;
        // Passes over other output, such as warnings, until a line of digits alone arrives. The
        // reads share one deadline of 10 s, so a talkative server cannot stretch the wait.
        while ((line = m_server->nextLine(int(deadline.remainingTime()))) &&
               !number.match(*line).hasMatch()) {
        }
        if (!line) {
            *failure = QStringLiteral("Xvfb did not start: ") + m_server->Output.trimmed();
            return false;
        }
        // A line "7" gives DISPLAY ":7". The empty WAYLAND_DISPLAY is unset by spawnChild, and the
        // platform is forced to xcb, so a Qt program draws on this server even when the benchmark
        // is started from a Wayland session.
        m_client = {{"DISPLAY", ":" + line->toLatin1()},
                    {"QT_QPA_PLATFORM", "xcb"},
                    {"WAYLAND_DISPLAY", {}}};
        // The watcher has to report READY before a program is started, or that program's first
        // paint could go by unrecorded.
        m_watcher = spawnChild({benchDir + QStringLiteral("/bench_x11_paints")}, m_client);
        if (!m_watcher->waitForLine(QStringLiteral("READY"), 10000)) {
            *failure =
                QStringLiteral("bench_x11_paints did not start: ") + m_watcher->Output.trimmed();
            return false;
        }
        return true;
    }

    // Follows the watcher's lines of six words: a kind, a time in nanoseconds, then x, y, width
    // and height. The first damage that touches the mapped window is the first paint; later damage
    // counts only when it is confined to the status strip. With stays false the watch ends at the
    // first paint, so both times are the same.
    StartUpPaints Run(const QStringList& command, bool stays) override {
        // What the last program's end drew (the screen behind its window).
        while (m_watcher->nextLine(100)) {
        }
        while (m_server->nextLine(0)) {
        }
        m_watcher->Output.clear();
        const std::unique_ptr<Child> child = spawnChild(command, m_client);
        QRect window;
        // Zero means not seen yet for either time.
        long long firstPaint = 0, status = 0;
        QDeadlineTimer deadline(RunLimitMs);
        while (!deadline.hasExpired()) {
            long long waitMs = deadline.remainingTime();
            if (firstPaint != 0) {
                if (!stays)
                    break;
                // The quiet period starts anew with each status paint: a first paint at 100 ms and
                // a status paint at 130 ms end the watch at 530 ms. The run's deadline still caps
                // it, so a status line that keeps changing cannot hold the run open.
                const long long quietEnd = std::max(firstPaint, status) + QuietMs * 1000000LL;
                waitMs = std::min(waitMs, (quietEnd - monotonicNanoseconds()) / 1000000);
                if (waitMs <= 0)
                    break;
            }
            const std::optional<QString> line = m_watcher->nextLine(int(waitMs));
            if (!line)
                continue;
            const QStringList words = line->split(QLatin1Char(' '));
            if (words.size() != 6)
                continue;
            const long long at = words.at(1).toLongLong();
            const QRect rect(words.at(2).toInt(), words.at(3).toInt(), words.at(4).toInt(),
                             words.at(5).toInt());
            // Until a MAP line has come, window is a null rectangle, which intersects nothing, so
            // damage seen before that is not taken for the first paint.
            if (words.at(0) == QLatin1String("MAP")) {
                window = rect;
            } else if (words.at(0) == QLatin1String("DAMAGE") && rect.intersects(window)) {
                if (firstPaint == 0)
                    firstPaint = at;
                else if (onlyStatusLine(window, {rect}))
                    status = at;
            }
        }
        // A program that stays open has no reason to exit by itself, so it is told to before
        // finish() waits for it.
        if (stays)
            ::kill(child->Pid, SIGTERM);
        child->finish();
        // Without a status paint the first paint stands in for it. The marks and the CPU time are
        // taken after finish(), when the whole run is behind them.
        return {msAfter(firstPaint, child->StartedAt),
                msAfter(status != 0 ? status : firstPaint, child->StartedAt), ownMarks(*child),
                child->CpuMs};
    }

private:
    // Members are destroyed in reverse order, so the watcher goes before the server it is
    // connected to.
    std::unique_ptr<Child> m_server;
    std::unique_ptr<Child> m_watcher;
    EnvironmentVariables m_client;
};

// --- weston -----------------------------------------------------------------

// One frame that reached the compositor: when, and the rectangles it changed.
struct CapturedFrame {
    // Stays zero until framesOf pairs the frame with the timeline's commit of the same index.
    long long At = 0;
    std::vector<QRect> Changed;
};

// The top-level window's frames in the timeline ("core_commit_damage", in
// the compositor's clock, CLOCK_MONOTONIC) and in the protocol dump (which
// tells what each commit damaged), matched commit by commit. Only the text
// written since the program's spawn is given.
std::vector<CapturedFrame> framesOf(const QByteArray& timeline, const QByteArray& proto,
                                    bool* matched) {
    // The first top-level surface of the timeline, and its commits.
    qint64 surface = -1;
    std::vector<long long> commits;
    for (const QByteArray& line : timeline.split('\n')) {
        const QJsonObject entry = QJsonDocument::fromJson(line).object();
        // The first surface described as top-level fixes the id, and later windows are ignored. A
        // line that is not a complete JSON object, such as one still being written, parses to an
        // empty object and matches neither branch.
        if (surface < 0 && entry.value(QLatin1String("type")) == QLatin1String("weston_surface") &&
            entry.value(QLatin1String("desc")).toString().startsWith(QLatin1String("top-level")))
            surface = entry.value(QLatin1String("id")).toInteger();
        else if (surface >= 0 && entry.value(QLatin1String("ws")).toInteger(-2) == surface &&
                 entry.value(QLatin1String("N")) == QLatin1String("core_commit_damage")) {
            // The time is a pair of seconds and nanoseconds: [12, 345] becomes 12000000345.
            const QJsonArray at = entry.value(QLatin1String("T")).toArray();
            commits.push_back(at.at(0).toInteger() * 1000000000LL + at.at(1).toInteger());
        }
    }
    // The client that makes a top-level, its surface, and what each of the
    // surface's commits damaged.
    static const QRegularExpression request(
        QStringLiteral("client (0x[0-9a-f]+) rq (\\w+)@(\\d+)\\.(\\w+)\\((.*)\\)$"));
    QString client, xdgSurface, wlSurface;
    std::map<QString, QString> surfaceOf; // xdg_surface -> wl_surface, per client
    const QList<QByteArray> lines = proto.split('\n');
    // The first pass only finds out which client and wl_surface belong to the window. That is
    // known at get_toplevel, so the lines are gone through a second time for the damage.
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch m = request.match(QString::fromUtf8(line));
        if (!m.hasMatch())
            continue;
        // Object ids are numbered per client, so two clients can use the same one; the client's
        // address in the key keeps them apart.
        const QString key = m.captured(1) + QLatin1Char(' ');
        if (m.captured(4) == QLatin1String("get_xdg_surface")) {
            // Arguments such as "new id xdg_surface@21, wl_surface@15" are cut after the @, which
            // maps 21 to 15.
            const QStringList args = m.captured(5).split(QStringLiteral(", "));
            if (args.size() == 2)
                surfaceOf[key + args.at(0).section(QLatin1Char('@'), 1)] =
                    args.at(1).section(QLatin1Char('@'), 1);
        } else if (m.captured(4) == QLatin1String("get_toplevel") && client.isEmpty()) {
            client = m.captured(1);
            wlSurface = surfaceOf[key + m.captured(3)];
            break;
        }
    }
    std::vector<CapturedFrame> frames;
    std::vector<QRect> pending;
    for (const QByteArray& line : lines) {
        const QRegularExpressionMatch m = request.match(QString::fromUtf8(line));
        if (!m.hasMatch() || m.captured(1) != client ||
            m.captured(2) != QLatin1String("wl_surface") || m.captured(3) != wlSurface)
            continue;
        // Both requests are read as the same coordinates, which holds while the buffer scale is 1.
        if (m.captured(4) == QLatin1String("damage") ||
            m.captured(4) == QLatin1String("damage_buffer")) {
            const QStringList args = m.captured(5).split(QStringLiteral(", "));
            if (args.size() == 4)
                pending.emplace_back(args.at(0).toInt(), args.at(1).toInt(), args.at(2).toInt(),
                                     args.at(3).toInt());
        } else if (m.captured(4) == QLatin1String("commit") && !pending.empty()) {
            // Damage takes effect with the commit that follows it, so the rectangles gathered so
            // far become one frame. A commit without damage makes none.
            frames.push_back({0, std::move(pending)});
            pending.clear();
        }
    }
    *matched = !frames.empty() && frames.size() == commits.size();
    // While the program runs, the two logs can end at different points. With 5 frames and 4
    // commits the first 4 get their times and the fifth is dropped below; matched is then false.
    for (std::size_t index = 0; index < std::min(frames.size(), commits.size()); ++index)
        frames[index].At = commits[index];
    frames.resize(std::min(frames.size(), commits.size()));
    return frames;
}

// A file that cannot be opened or positioned gives an empty array, which framesOf turns into no
// frames.
QByteArray readFrom(const QString& path, qint64 offset) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
        return {};
    return file.readAll();
}

class Weston : public DisplayServer {
public:
    Weston() : DisplayServer(QStringLiteral("weston (headless)")) {}

    bool start(QString* failure) {
        if (!m_runtime.isValid()) {
            *failure = QStringLiteral("no runtime folder for weston");
            return false;
        }
        const QByteArray runtime = m_runtime.path().toLocal8Bit();
        const QByteArray socket = "lanrouse-bench";
        m_server =
            spawnChild({QStringLiteral("weston"), QStringLiteral("--backend=headless-backend.so"),
                        QStringLiteral("--socket=") + QString::fromLatin1(socket),
                        QStringLiteral("--idle-time=0"), QStringLiteral("--debug"),
                        QStringLiteral("--no-config")},
                       {{"XDG_RUNTIME_DIR", runtime}, {"WAYLAND_DISPLAY", {}}, {"DISPLAY", {}}});
        const QString socketPath = m_runtime.filePath(QString::fromLatin1(socket));
        QDeadlineTimer deadline(10000);
        // The socket appearing in the runtime folder is the sign that clients can connect.
        // nextLine(20) paces the polling and takes in the server's messages at the same time.
        while (!QFileInfo::exists(socketPath) && !deadline.hasExpired())
            m_server->nextLine(20);
        if (!QFileInfo::exists(socketPath)) {
            *failure = QStringLiteral("weston did not start: ") + m_server->Output.trimmed();
            return false;
        }
        m_client = {{"XDG_RUNTIME_DIR", runtime},
                    {"WAYLAND_DISPLAY", socket},
                    {"QT_QPA_PLATFORM", "wayland"},
                    {"DISPLAY", {}}};
        m_timeline = m_runtime.filePath(QStringLiteral("timeline.json"));
        m_proto = m_runtime.filePath(QStringLiteral("proto.txt"));
        // The readers are clients of the server themselves, so they need its environment and can
        // start only once the socket exists. Each writes one stream to a file that Run reads by
        // offset.
        m_timelineReader = spawnChild({QStringLiteral("weston-debug"), QStringLiteral("-o"),
                                       m_timeline, QStringLiteral("timeline")},
                                      m_client);
        m_protoReader = spawnChild({QStringLiteral("weston-debug"), QStringLiteral("-o"), m_proto,
                                    QStringLiteral("proto")},
                                   m_client);
        QThread::msleep(500); // the streams are subscribed to
        if (!QFileInfo::exists(m_timeline) || !QFileInfo::exists(m_proto)) {
            *failure =
                QStringLiteral("weston-debug did not start: ") + m_timelineReader->Output.trimmed();
            return false;
        }
        return true;
    }

    // Notes the size of both logs before the spawn, so that only this program's entries are read,
    // and works out the frames anew from that point at each read. Paint times are returned only
    // when the last read matched every frame to a commit.
    StartUpPaints Run(const QStringList& command, bool stays) override {
        while (m_server->nextLine(0)) {
        }
        QThread::msleep(100); // the last program's end is logged
        const qint64 timelineFrom = QFileInfo(m_timeline).size();
        const qint64 protoFrom = QFileInfo(m_proto).size();
        const std::unique_ptr<Child> child = spawnChild(command, m_client);
        bool matched = false;
        std::vector<CapturedFrame> frames;
        const auto read = [&] {
            frames = framesOf(readFrom(m_timeline, timelineFrom), readFrom(m_proto, protoFrom),
                              &matched);
        };
        // The pointers lead into frames, and read() replaces that vector, so a result must not be
        // used after the next read().
        const auto statusFrames = [&] {
            std::vector<const CapturedFrame*> found;
            if (frames.empty())
                return found;
            // The first frame draws the whole buffer: the window's frame
            // drawn by Qt around it in pieces, and the window itself in one.
            const std::vector<QRect>& first = frames.front().Changed;
            // The largest rectangle by area is taken as the window. With pieces of 640x30 and
            // 640x400 in the first frame, the second one is chosen and its bottom rows are the
            // status strip.
            const QRect window = *std::max_element(
                first.begin(), first.end(), [](const QRect& one, const QRect& other) {
                    return qint64(one.width()) * one.height() <
                           qint64(other.width()) * other.height();
                });
            for (std::size_t index = 1; index < frames.size(); ++index)
                if (onlyStatusLine(window, frames[index].Changed))
                    found.push_back(&frames[index]);
            return found;
        };
        QDeadlineTimer deadline(RunLimitMs);
        if (!stays) {
            child->waitForLine(QStringLiteral("PAINTED "), RunLimitMs);
        } else {
            // Read the logs only now and then: the program under test
            // gets the processors to itself in between.
            while (frames.empty() && !deadline.hasExpired()) {
                QThread::msleep(50);
                read();
            }
            while (!deadline.hasExpired()) {
                const std::vector<const CapturedFrame*> status = statusFrames();
                // With no frame at all last is 0, which puts the end of the quiet period far in
                // the past and leaves the loop at once.
                const long long last = std::max(frames.empty() ? 0 : frames.front().At,
                                                status.empty() ? 0 : status.back()->At);
                // If the last relevant frame was 150 ms ago, the loop sleeps the remaining 250 ms
                // and reads again; a newer status frame then extends the wait.
                const long long waitMs =
                    (last + QuietMs * 1000000LL - monotonicNanoseconds()) / 1000000;
                if (waitMs <= 0)
                    break;
                QThread::msleep(static_cast<unsigned long>(waitMs));
                read();
            }
            ::kill(child->Pid, SIGTERM);
        }
        child->finish();
        QThread::msleep(50);
        // Frames logged after the last read in the loop, or all of them for a program that closes
        // by itself, are picked up here.
        read();
        // When the logs do not match, the marks and the CPU time are still returned but the paint
        // times stay NaN: a frame paired with another frame's commit would give a believable wrong
        // time.
        StartUpPaints paints{std::nan(""), std::nan(""), ownMarks(*child), child->CpuMs};
        if (!matched)
            return paints;
        const std::vector<const CapturedFrame*> status = statusFrames();
        paints.FirstPaintMs = msAfter(frames.front().At, child->StartedAt);
        paints.StatusMs =
            msAfter((status.empty() ? &frames.front() : status.back())->At, child->StartedAt);
        return paints;
    }

private:
    // Declared first and so destroyed last: the folder holds the socket and both logs, which the
    // children below use.
    QTemporaryDir m_runtime;
    std::unique_ptr<Child> m_server;
    std::unique_ptr<Child> m_timelineReader;
    std::unique_ptr<Child> m_protoReader;
    EnvironmentVariables m_client;
    QString m_timeline, m_proto;
};

} // namespace

// A failed start returns null with the reason in failure, and the server object is destroyed
// together with the children it had already spawned.
std::unique_ptr<DisplayServer> DisplayServer::startXvfb(const QString& benchDir, QString* failure) {
    auto server = std::make_unique<XvfbServer>();
    if (!server->start(benchDir, failure))
        return nullptr;
    return server;
}

std::unique_ptr<DisplayServer> DisplayServer::startWeston(QString* failure) {
    auto server = std::make_unique<Weston>();
    if (!server->start(failure))
        return nullptr;
    return server;
}
