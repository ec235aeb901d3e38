// The names of many IPv4 addresses through the system's resolver
// (getnameinfo: the hosts file, then DNS), a few at a time, each on a thread
// of its own (BackgroundCall) with its result queued back.
#pragma once

#include "core/Generation.h"
#include "core/HostNameLookup.h"
#include "platform/BackgroundCall.h"

#include <cstdint>
#include <deque>
#include <string>

class LinuxHostNameLookup final : public HostNameLookup {
    Q_OBJECT
public:
    // At most this many lookups wait for the resolver at once; the rest queue.
    static constexpr int MaxRunning = 8;

    explicit LinuxHostNameLookup(QObject* parent = nullptr);

    void lookUp(std::uint32_t address) override;
    void cancelAll() override;

private:
    void startWaiting();
    void lookupFinished(std::uint64_t generation, std::uint32_t address, const std::string& name);

    std::deque<std::uint32_t> m_waiting;
    int m_running = 0; // cancelled ones too: their threads still run
    // Moved on by cancelAll(): a result of a lookup started before is dropped.
    Generation m_generation;
    BackgroundCall m_lookups{this};
};
