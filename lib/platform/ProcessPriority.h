// The process's scheduling priority: its nice value, read and set with
// getpriority and setpriority, and the number the settings file keeps for it.
#pragma once

#include <cstdint>
#include <optional>

namespace ProcessPriority {

// The numbers the settings file stores, one for each step from idle to the
// highest. Users' files hold them: they never change.
enum Stored : std::uint32_t {
    Idle = 0x40,          // nice 19
    BelowNormal = 0x4000, // nice 10
    Normal = 0x20,        // nice 0
    AboveNormal = 0x8000, // nice -5
    High = 0x80,          // nice -10
    Highest = 0x100,      // nice -20 (never a real-time scheduling policy)
};

// The nice value a stored number stands for; none for a number that is no step.
std::optional<int> niceOf(std::uint32_t stored);
// The stored number whose nice value is nearest.
std::uint32_t storedOf(int nice);

// The stored number of the calling thread's nice value (Normal when it
// cannot be read).
std::uint32_t current();
// Sets every thread of the process to the stored number's nice value;
// nothing changes when the calling thread has it already. False, with the
// priority unchanged, for a number that is no step or a higher priority the
// system refuses (raising it needs a privilege).
bool apply(std::uint32_t stored);
// Raises the calling thread's nice value by 10 (at most to 19), so that work
// done in the background gives way to the window's thread. Linux keeps a
// nice value for each thread.
void lowerCallingThread();

} // namespace ProcessPriority
