#include "platform/PriorityClass.h"

#include <QDir>
#include <QStringList>

#include <algorithm>
#include <cerrno>

#include <sys/resource.h>

bool PriorityClassToNice(std::uint32_t priorityClass, int& nice) {
    switch (priorityClass) {
    case pcIdle:
        nice = 19;
        return true;
    case pcBelowNormal:
        nice = 10;
        return true;
    case pcNormal:
        nice = 0;
        return true;
    case pcAboveNormal:
        nice = -5;
        return true;
    case pcHigh:
        nice = -10;
        return true;
    case pcRealtime:
        nice = -20;
        return true;
    default:
        return false;
    }
}

std::uint32_t NiceToPriorityClass(int nice) {
    // Bands end half way between the nice values of neighbouring classes.
    if (nice >= 15)
        return pcIdle;
    if (nice >= 5)
        return pcBelowNormal;
    if (nice >= -2)
        return pcNormal;
    if (nice >= -7)
        return pcAboveNormal;
    if (nice >= -15)
        return pcHigh;
    return pcRealtime;
}

std::uint32_t GetPriorityClass() {
    errno = 0;
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0)
        return pcNormal;
    return NiceToPriorityClass(nice);
}

void LowerCallingThreadPriority() {
    errno = 0; // -1 is also a nice value
    const int nice = getpriority(PRIO_PROCESS, 0);
    if (nice == -1 && errno != 0)
        return;
    // Raising the nice value needs no privilege; where it fails the thread
    // simply keeps its priority.
    setpriority(PRIO_PROCESS, 0, std::min(nice + 10, 19));
}

bool SetPriorityClass(std::uint32_t priorityClass) {
    int nice = 0;
    if (!PriorityClassToNice(priorityClass, nice))
        return false;
    // Already there: the threads that lowered their own priority for work
    // in the background keep it.
    errno = 0;
    if (getpriority(PRIO_PROCESS, 0) == nice && errno == 0)
        return true;
    // On Linux the nice value belongs to each thread: set the calling one
    // first, and only when the system allows it the others.
    if (setpriority(PRIO_PROCESS, 0, nice) != 0)
        return false;
    const QStringList threads =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& thread : threads) {
        bool ok = false;
        const int id = thread.toInt(&ok);
        if (ok)
            setpriority(PRIO_PROCESS, static_cast<id_t>(id), nice);
    }
    return true;
}
