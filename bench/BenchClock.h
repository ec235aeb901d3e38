// Clock readings for the start-up benchmarks.
#pragma once

#include <cstdio>
#include <ctime>

inline long long monotonicNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// One line "PHASE <nanoseconds>" for the harness that started this program.
inline void mark(const char* phase) {
    std::printf("%s %lld\n", phase, monotonicNanoseconds());
    std::fflush(stdout);
}
