// One ARP resolution of an address on a directly connected network, for
// any user, waiting in the call; the steps are those of NeighbourProbe.h.
#include "core/QvDef.h"
#include "platform/Definitions.h"
#include "platform/NeighbourProbe.h"
#include "platform/SystemIpHelper.h"
#include "platform/WinErrorMap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using Outcome = NeighbourAnswer::Outcome;

// Pause between two readings of the neighbour table, and so roughly how late a kernel result may
// be noticed.
constexpr milliseconds KernelPoll{20};

// Turns an outcome into the code SendARP's callers expect. Only Found writes linkAddress, and only
// Failed leaves the switch to have its errno value translated.
std::uint32_t answerCode(const NeighbourAnswer& answer, std::vector<std::uint8_t>& linkAddress) {
    switch (answer.outcome) {
    case Outcome::Found:
        linkAddress.assign(answer.linkAddress.begin(), answer.linkAddress.end());
        return ArpAnswerOK;
    case Outcome::NoAnswer:
        return ArpAnswerNoAnswer;
    case Outcome::Unsupported:
        return ArpAnswerNotSupported;
    case Outcome::Failed:
        break;
    }
    return WinErrorFromErrno(answer.error);
}

// Real ARP requests on the interface and the target's reply.
NeighbourAnswer resolveByPacketSocket(TArpSocket& socket) {
    for (int request = 0; request < ArpRequests; ++request) {
        if (const int error = socket.SendRequest())
            return NeighbourOutcome(Outcome::Failed, error);
        // Fixed once per request, so frames that settle nothing cannot prolong the wait.
        const Clock::time_point deadline = Clock::now() + ArpRequestInterval;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            // The cast drops fractions, so less than a whole millisecond left already counts as
            // passed and poll is not called with 0 over and over.
            if (left <= 0)
                break;
            pollfd waiting{socket.Handle(), POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno != EINTR)
                return NeighbourOutcome(Outcome::Failed, errno);
            // A time-out or a signal: the loop works out the remaining time anew and either waits
            // on or sends the next request.
            if (ready <= 0)
                continue;
            // An empty result means that nothing read so far decides the matter, so the wait goes
            // on within the same deadline.
            if (std::optional<NeighbourAnswer> answer = socket.ReadReplies())
                return *answer;
        }
    }
    return NeighbourOutcome(Outcome::NoAnswer);
}

// A datagram makes the kernel resolve the address; its table shows the outcome.
NeighbourAnswer resolveByKernel(const std::array<std::uint8_t, 4>& target,
                                const TRouteAnswer& route) {
    if (const int error = StartKernelResolution(target))
        return NeighbourOutcome(Outcome::Failed, error);
    const Clock::time_point start = Clock::now();
    // Made once, before the loop, so that the same object judges every reading of the table.
    TNeighbourVerdict verdict(route.OutIfIndex, target);
    for (;;) {
        std::vector<TNeighbourEntry> entries;
        if (const int error = ReadNeighbourTable(entries))
            return NeighbourOutcome(Outcome::Failed, error);
        if (std::optional<NeighbourAnswer> answer = verdict.Judge(entries))
            return *answer;
        // Tested only after a reading has been judged, so the table is read at least once, and
        // once more after the last sleep before NoAnswer is given.
        if (Clock::now() - start >= KernelResolutionWait)
            return NeighbourOutcome(Outcome::NoAnswer);
        std::this_thread::sleep_for(KernelPoll);
    }
}

// Chooses the way to resolve. CheckArpRoute comes first: it either settles the answer or leaves
// the route that both mechanisms need.
NeighbourAnswer resolve(const std::array<std::uint8_t, 4>& target, TArpMechanism mechanism) {
    TRouteAnswer route;
    if (std::optional<NeighbourAnswer> answer = CheckArpRoute(target, route))
        return *answer;
    if (mechanism != TArpMechanism::Kernel) {
        TArpSocket socket;
        std::optional<NeighbourAnswer> answer = socket.Open(target, route);
        // No answer from Open means the socket is ready for use.
        if (!answer)
            return resolveByPacketSocket(socket);
        // Only Unsupported leads on to the kernel's way, and only if the caller did not insist on
        // the packet socket. Any other failure is returned as it is.
        if (answer->outcome != Outcome::Unsupported || mechanism == TArpMechanism::PacketSocket)
            return *answer;
    }
    return resolveByKernel(target, route);
}

} // namespace

std::uint32_t ResolveLinkAddress(const std::array<std::uint8_t, 4>& target,
                                 std::vector<std::uint8_t>& linkAddress, TArpMechanism mechanism) {
    // Cleared first, so after a failure the caller finds an empty vector and not an earlier
    // address.
    linkAddress.clear();
    return answerCode(resolve(target, mechanism), linkAddress);
}

// The source address is not used: the route to the destination chooses it.
std::uint32_t SystemSendARP(std::uint32_t destination, std::uint32_t, std::uint8_t* address,
                            std::uint32_t& addressLength) {
    // Null is accepted with a length of 0: nothing is copied then, and the caller still learns the
    // address's length.
    if (address == nullptr && addressLength != 0)
        return WinErrorFromErrno(EINVAL);
    std::vector<std::uint8_t> linkAddress;
    const std::uint32_t answer = ResolveLinkAddress(IPv4Octets(SwapIP(destination)), linkAddress);
    if (answer != ArpAnswerOK)
        return answer;
    std::copy_n(linkAddress.begin(), std::min<std::size_t>(linkAddress.size(), addressLength),
                address);
    // The whole length, even if less was copied: a 6-octet address with room for 4 copies 4 and
    // reports 6. On failure addressLength stays unchanged.
    addressLength = static_cast<std::uint32_t>(linkAddress.size());
    return ArpAnswerOK;
}
