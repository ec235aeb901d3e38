// Neighbour resolution on Linux, in the event loop: the steps of
// NeighbourProbe.h, waited for with socket notifiers and timers.
#pragma once

#include "core/NeighbourResolver.h"
#include "platform/NeighbourProbe.h"

#include <QTimer>

#include <memory>
#include <optional>

class QSocketNotifier;
class NetlinkSocket;

class LinuxNeighbourResolver final : public NeighbourResolver {
    Q_OBJECT
public:
    explicit LinuxNeighbourResolver(TArpMechanism mechanism = TArpMechanism::Automatic,
                                    QObject* parent = nullptr);
    ~LinuxNeighbourResolver() override;

    // Used from the next resolve() on.
    void setMechanism(TArpMechanism mechanism) { FMechanism = mechanism; }
    TArpMechanism mechanism() const { return FMechanism; }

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
    void readNeighbourChanges();
    void judgeTable();
    void watch(int handle, void (LinuxNeighbourResolver::*read)());
    // Ends the resolution under way at once; the answer follows from the event loop.
    void conclude(const NeighbourAnswer& answer);
    void stop();

    TArpMechanism FMechanism;
    // Counts resolutions, so that an answer queued for an ended one is dropped.
    std::uint64_t FRun = 0;
    bool FActive = false;
    std::array<std::uint8_t, 4> FTarget{};
    TRouteAnswer FRoute;
    int FRequestsSent = 0;
    std::unique_ptr<TArpSocket> FArpSocket;
    std::unique_ptr<NetlinkSocket> FChanges;
    std::optional<TNeighbourVerdict> FVerdict;
    QSocketNotifier* FNotifier = nullptr;
    QTimer FRequestTimer;
    QTimer FDeadline;
};
