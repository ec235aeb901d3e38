#include "platform/ProcessPriority.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>

namespace ProcessPriority {

namespace {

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
    switch (stored) {
    case Idle:
        return 19;
    case BelowNormal:
        return 10;
    case Normal:
        return 0;
    case AboveNormal:
        return -5;
    case High:
        return -10;
    case Highest:
        return -20;
    default:
        return std::nullopt;
    }
}

std::uint32_t storedOf(int nice) {
    // Bands end half way between the nice values of neighbouring steps.
    if (nice >= 15)
        return Idle;
    if (nice >= 5)
        return BelowNormal;
    if (nice >= -2)
        return Normal;
    if (nice >= -7)
        return AboveNormal;
    if (nice >= -15)
        return High;
    return Highest;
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
