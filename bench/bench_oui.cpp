// Loading the IEEE OUI list: the project's loader against a plain read of the
// same file (the floor), the memory the table adds, and one lookup at the far
// end of the list.
//   bench_oui [path-to-oui.txt]
#include "app/LinuxMainWindow.h"
#include "platform/OUITable.h"
#include "platform/StrFileStream.h"
#include "platform/SystemOUIFile.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The floor: read the file in large blocks and count its lines.
long PlainLineCount(const QByteArray& path) {
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    static char buffer[16384];
    long lines = 0;
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        for (const char* p = buffer;
             (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(buffer + got - p))));
             ++p)
            ++lines;
    ::close(fd);
    return lines;
}

long ResidentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

double ThreadCPUSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The best wall-clock time and the best processor time of this thread; on a
// busy machine the processor time leaves out the time others had the CPU.
struct TTimes {
    double Wall = 1e9;
    double CPU = 1e9;
};

template <typename F> void Measure(TTimes& times, F&& run) {
    const auto start = Clock::now();
    const double cpuStart = ThreadCPUSeconds();
    run();
    times.CPU = std::min(times.CPU, ThreadCPUSeconds() - cpuStart);
    times.Wall = std::min(times.Wall, Seconds(Clock::now() - start));
}

} // namespace

int main(int argc, char** argv) {
    QTemporaryDir config; // the window's settings stay out of the user's own
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : SystemOUIFileName();
    const QByteArray nativePath = QFile::encodeName(path);
    const long fileSize = QFileInfo(path).size();
    constexpr int Runs = 41;

    const long lines = PlainLineCount(nativePath); // also brings the file into the cache
    if (lines < 0) {
        std::fprintf(stderr, "cannot read %s\n", nativePath.constData());
        return 1;
    }
    // Floor and load take turns so both meet the same machine load; the best
    // run of each counts. The line count is checked so the reading cannot be
    // optimised away.
    int count = 0;
    TTimes floor;
    TTimes load;
    bool countsAgree = true;
    for (int run = 0; run < Runs; ++run) {
        Measure(floor, [&] { countsAgree &= PlainLineCount(nativePath) == lines; });
        Measure(load, [&] {
            TOUITable table;
            TStrFileStreamW stream(path, 32);
            count = table.Load(stream);
        });
    }
    if (!countsAgree)
        std::fprintf(stderr, "the file changed while it was measured\n");

    // Memory: the window's table, measured around its load.
    LinuxMainWindow form;
    TOUITable& table = form.vendorTable();
    ::malloc_trim(0);
    const long residentBefore = ResidentBytes();
    {
        TStrFileStreamW stream(path, 32);
        table.Load(stream);
    }
    const long residentAfter = ResidentBytes();
    const double held = double(table.HeldBytes());
    const double residentAdded = double(residentAfter - residentBefore);

    // Lookup: the file's first entry is the list's last record.
    const TOUIData* last = table.First();
    while (last && last->Next)
        last = last->Next;
    const std::int32_t farOUI = last ? last->OUI : 0;
    const auto lookupStart = Clock::now();
    const TOUIData* found = form.WuFindOUI(farOUI);
    const double oneLookup = Seconds(Clock::now() - lookupStart);
    constexpr int Lookups = 1000;
    const auto manyStart = Clock::now();
    for (int i = 0; i < Lookups; ++i)
        found = form.WuFindOUI(farOUI);
    const double averageLookup = Seconds(Clock::now() - manyStart) / Lookups;

    std::printf("file: %s, %ld octets, %ld lines, %d entries loaded\n", nativePath.constData(),
                fileSize, lines, count);
    std::printf("best of %d runs each:             wall clock   thread CPU\n", Runs);
    std::printf("plain read + line count (floor): %8.3f ms  %8.3f ms\n", floor.Wall * 1e3,
                floor.CPU * 1e3);
    std::printf("load with the project's loader:  %8.3f ms  %8.3f ms\n", load.Wall * 1e3,
                load.CPU * 1e3);
    std::printf("ratio load/floor:                %8.2fx    %8.2fx   (goal <= 3x)\n",
                load.Wall / floor.Wall, load.CPU / floor.CPU);
    std::printf("memory the table adds: resident %.0f octets = %.2fx the file (goal <= 1.5x); "
                "the table holds %.0f octets = %.2fx the file\n",
                residentAdded, residentAdded / double(fileSize), held, held / double(fileSize));
    std::printf("WuFindOUI at the far end (%06X, %s): one call %.1f us, average of %d %.1f us\n",
                unsigned(farOUI), found ? "found" : "not found", oneLookup * 1e6, Lookups,
                averageLookup * 1e6);
    return found ? 0 : 1;
}
