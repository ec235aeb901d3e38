// Loading the IEEE vendor lists (MA-L, MA-M, MA-S, IAB): the project's loader
// against a plain read of the same files (the floor), the memory the table
// adds, and lookups through the index.
//   bench_oui [folder]   (default: the folder the program would read)
#include "platform/OuiTable.h"
#include "platform/TableVendorLookup.h"
#include "platform/VendorLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::duration duration) {
    return std::chrono::duration<double>(duration).count();
}

// The floor: read the file in large blocks and count its lines.
long plainLineCount(const QByteArray& path) {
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

long residentBytes() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

double threadCpuSeconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// The best wall-clock time and the best processor time of this thread; on a
// busy machine the processor time leaves out the time others had the CPU.
struct Times {
    double Wall = 1e9;
    double CPU = 1e9;
};

template <typename F> void measure(Times& times, F&& run) {
    const auto start = Clock::now();
    const double cpuStart = threadCpuSeconds();
    run();
    times.CPU = std::min(times.CPU, threadCpuSeconds() - cpuStart);
    times.Wall = std::min(times.Wall, seconds(Clock::now() - start));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : findVendorFolder(standardVendorFolders());
    std::vector<QByteArray> paths;
    long filesSize = 0;
    for (const char* name : {"oui.txt", "mam.txt", "oui36.txt", "iab.txt"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        if (!QFileInfo::exists(path))
            continue;
        paths.push_back(QFile::encodeName(path));
        filesSize += long(QFileInfo(path).size());
    }
    const int Runs = qEnvironmentVariableIntValue("BENCH_OUI_RUNS") > 0
                         ? qEnvironmentVariableIntValue("BENCH_OUI_RUNS")
                         : 41;

    long lines = 0;
    for (const QByteArray& path : paths) { // also brings the files into the cache
        const long fileLines = plainLineCount(path);
        if (fileLines < 0) {
            std::fprintf(stderr, "cannot read %s\n", path.constData());
            return 1;
        }
        lines += fileLines;
    }
    const auto plainRead = [&] {
        long counted = 0;
        for (const QByteArray& path : paths)
            counted += plainLineCount(path);
        return counted;
    };
    // Floor and loads take turns so all meet the same machine load; the best
    // run of each counts. The line count is checked so the reading cannot be
    // optimised away.
    Times floor;
    Times load;
    Times loadMaL;
    bool countsAgree = true;
    std::array<int, VendorRegistryCount> counts{};
    for (int run = 0; run < Runs; ++run) {
        measure(floor, [&] { countsAgree &= plainRead() == lines; });
        measure(load, [&] {
            VendorLists lists;
            loadVendorLists(lists, {folder});
            counts = lists.counts;
        });
        measure(loadMaL, [&] {
            OuiTable table;
            QFile file(folder + QStringLiteral("/oui.txt"));
            if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
                table.load(file);
        });
    }
    if (!countsAgree)
        std::fprintf(stderr, "the files changed while they were measured\n");

    // Memory: one load as the program does it, measured around it.
    VendorLists lists;
    ::malloc_trim(0);
    const long residentBefore = residentBytes();
    loadVendorLists(lists, {folder});
    const long residentAfter = residentBytes();
    const double held = double(lists.table.heldBytes());
    const double residentAdded = double(residentAfter - residentBefore);

    // Lookups: every record's first address in turn, then the same through
    // the engine's interface, texts included.
    std::vector<MacAddress> macs;
    for (const OuiRecord* record = lists.table.first(); record; record = record->next) {
        const std::uint64_t value = (std::uint64_t(record->oui) << 24) |
                                    (std::uint64_t(record->block) << (48 - record->bits));
        MacAddress mac{};
        for (std::size_t octet = 0; octet < 6; ++octet)
            mac[octet] = std::uint8_t(value >> (40 - 8 * octet));
        macs.push_back(mac);
    }
    std::reverse(macs.begin(), macs.end()); // file order
    int found = 0;
    const auto tableStart = Clock::now();
    for (const MacAddress& mac : macs)
        found += lists.table.findMac(mac) != nullptr;
    const double tableLookup = seconds(Clock::now() - tableStart) / double(macs.size());
    const TableVendorLookup vendors(lists.table);
    qsizetype textLength = 0;
    const auto vendorStart = Clock::now();
    for (const MacAddress& mac : macs)
        if (const std::optional<Vendor> vendor = vendors.find(mac))
            textLength += vendor->organization.size();
    const double vendorLookup = seconds(Clock::now() - vendorStart) / double(macs.size());

    std::printf("folder: %s, %zu lists, %ld octets, %ld lines; entries MA-L %d, MA-M %d, "
                "MA-S %d, IAB %d\n",
                QFile::encodeName(folder).constData(), paths.size(), filesSize, lines,
                counts[int(VendorRegistry::MaL)], counts[int(VendorRegistry::MaM)],
                counts[int(VendorRegistry::MaS)], counts[int(VendorRegistry::Iab)]);
    std::printf("best of %d runs each:                      wall clock   thread CPU\n", Runs);
    std::printf("plain read + line count, all lists (floor): %8.3f ms  %8.3f ms\n",
                floor.Wall * 1e3, floor.CPU * 1e3);
    std::printf("load of all lists with the index:           %8.3f ms  %8.3f ms\n", load.Wall * 1e3,
                load.CPU * 1e3);
    std::printf("  of which oui.txt alone:                    %8.3f ms  %8.3f ms\n",
                loadMaL.Wall * 1e3, loadMaL.CPU * 1e3);
    std::printf("ratio load/floor:                           %8.2fx    %8.2fx   (goal <= 3x)\n",
                load.Wall / floor.Wall, load.CPU / floor.CPU);
    std::printf("memory the table adds: resident %.0f octets = %.2fx the lists (goal <= 1.5x); "
                "the table holds %.0f octets = %.2fx the lists\n",
                residentAdded, residentAdded / double(filesSize), held, held / double(filesSize));
    std::printf("lookup of each record's first address (%zu, %d found): table %.3f us, with "
                "its texts as the engine gets them %.3f us (goal < 1 us)\n",
                macs.size(), found, tableLookup * 1e6, vendorLookup * 1e6);
    return found == int(macs.size()) && textLength > 0 ? 0 : 1;
}
