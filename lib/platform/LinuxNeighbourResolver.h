// Neighbour resolution on Linux, in the event loop: the steps of
// NeighbourProbe.h, waited for with socket notifiers and timers.
#pragma once

#include "core/Generation.h"
#include "core/NeighbourResolver.h"
#include "platform/ArpSocket.h"
#include "platform/NeighbourProbe.h"
#include "platform/NeighbourWatch.h"
#include "platform/SocketWatch.h"

#include <QTimer>

#include <memory>
#include <optional>

class LinuxNeighbourResolver final : public NeighbourResolver {
    Q_OBJECT
public:
    explicit LinuxNeighbourResolver(ArpMechanism mechanism = ArpMechanism::Automatic,
                                    QObject* parent = nullptr);
    ~LinuxNeighbourResolver() override;

    // Used from the next resolve() on.
    void setMechanism(ArpMechanism mechanism) { m_mechanism = mechanism; }
    ArpMechanism mechanism() const { return m_mechanism; }

    // A resolve() while another is under way ends that one as cancel() does.
    void resolve(std::uint32_t address) override;
    void cancel() override;
    // Found for the first entry of the address in a state that holds an
    // address (whatever its length), as the ARP table shows it.
    NeighbourAnswer cachedEntry(std::uint32_t address) override;
    std::uint32_t linkBroadcast(std::uint32_t address) override;

private:
    void startPacketSocket();
    void startKernel();
    void sendRequest();
    void requestTimeUp();
    void readReplies();
    void judgeTable();
    void judge(const std::vector<NeighbourEntry>& entries);
    void watch(int handle, void (LinuxNeighbourResolver::*read)());
    // Ends the resolution under way at once; the answer follows from the event loop.
    void conclude(const NeighbourAnswer& answer);
    void stop();

    ArpMechanism m_mechanism;
    // An answer queued for an ended resolution is dropped.
    Generation m_run;
    bool m_active = false;
    std::array<std::uint8_t, 4> m_target{};
    RouteAnswer m_route;
    int m_requestsSent = 0;
    std::unique_ptr<ArpSocket> m_arpSocket;
    NeighbourWatch m_changes;
    std::optional<NeighbourVerdict> m_verdict;
    SocketWatch m_readable;
    QTimer m_requestTimer;
    QTimer m_deadline;
};
