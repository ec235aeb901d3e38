#include "platform/ProcessPriority.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

#include <sys/resource.h>

namespace ProcessPriority {

namespace {

// Each step's stored number and nice value, from idle to the highest.
constexpr std::array<std::pair<std::uint32_t, int>, 6> Steps{
    {{Idle, 19}, {BelowNormal, 10}, {Normal, 0}, {AboveNormal, -5}, {High, -10}, {Highest, -20}}};

// The calling thread's nice value; none when it cannot be read (-1 is also
// a nice value, so errno tells).
std::optional<int> callingThreadNice() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0)
        return std::nullopt;
    return nice;
}

} // namespace

std::optional<int> niceOf(std::uint32_t stored) {
    for (const auto& [number, nice] : Steps)
        if (number == stored)
            return nice;
    return std::nullopt;
}

std::uint32_t storedOf(int nice) {
    // A step's band ends half way to the next step's nice value.
    for (std::size_t i = 0; i + 1 < Steps.size(); ++i)
        if (2 * nice >= Steps[i].second + Steps[i + 1].second)
            return Steps[i].first;
    return Steps.back().first;
}

std::uint32_t current() {
    const std::optional<int> nice = callingThreadNice();
    return nice ? storedOf(*nice) : Normal;
}

bool apply(std::uint32_t stored) {
    const std::optional<int> nice = niceOf(stored);
    if (!nice)
        return false;
    // Already there: the threads that lowered their own priority for work
    // in the background keep it.
    if (callingThreadNice() == nice)
        return true;
    // On Linux the nice value belongs to each thread: set the calling one
    // first, and only when the system allows it the others.
    if (setpriority(PRIO_PROCESS, 0, *nice) != 0)
        return false;
    const QStringList threads =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        bool ok = false;
        const int id = thread.toInt(&ok);
        if (ok)
            setpriority(PRIO_PROCESS, static_cast<id_t>(id), *nice);
    }
    return true;
}

void lowerCallingThread() {
    const std::optional<int> nice = callingThreadNice();
    if (!nice)
        return;
    // Raising the nice value needs no privilege; where it fails the thread
    // simply keeps its priority.
    setpriority(PRIO_PROCESS, 0, std::min(*nice + 10, 19));
}

} // namespace ProcessPriority
