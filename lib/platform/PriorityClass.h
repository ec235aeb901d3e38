// The process's scheduling priority, expressed in the priority classes that
// the settings store keeps, and mapped onto the nice value.
#pragma once

#include <cstdint>

enum TPriorityClass : std::uint32_t {
    pcIdle = 0x40,          // nice 19
    pcBelowNormal = 0x4000, // nice 10
    pcNormal = 0x20,        // nice 0
    pcAboveNormal = 0x8000, // nice -5
    pcHigh = 0x80,          // nice -10
    pcRealtime = 0x100,     // nice -20 (never a real-time scheduling policy)
};

// The nice value that stands for a class; false for a number that is no class.
bool PriorityClassToNice(std::uint32_t priorityClass, int& nice);
// The class whose nice value is nearest.
std::uint32_t NiceToPriorityClass(int nice);

// The class of the calling thread's current nice value.
std::uint32_t GetPriorityClass();
// Lowers the calling thread's priority by the step from normal to below
// normal (nice +10), so that work done in the background gives way to the
// window's thread. Linux keeps a nice value for each thread.
void LowerCallingThreadPriority();
// Sets every thread of the process to the class's nice value; nothing
// changes when the calling thread has it already. False, with the priority
// unchanged, for an unknown class or one the system refuses (a higher
// priority needs the privilege to raise it).
bool SetPriorityClass(std::uint32_t priorityClass);
