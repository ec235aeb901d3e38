// Tells the result of the work under way from a stale one, of work since
// cancelled or replaced: work that starts, or a cancel, moves the count
// on, and a result counts only when it carries the count its work began
// with. (A result comes back queued, or from a thread, after the caller
// may have moved on.)
#pragma once

#include <cstdint>

class Generation {
public:
    // The count for work that starts now; every earlier count is stale.
    std::uint64_t next() { return ++m_count; }
    // Makes every count handed out stale.
    void cancel() { ++m_count; }
    // The count of the work under way, for a result to carry.
    std::uint64_t current() const { return m_count; }
    bool isCurrent(std::uint64_t count) const { return count == m_count; }

private:
    std::uint64_t m_count = 0;
};
