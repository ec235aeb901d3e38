// The steps of one ARP resolution of an IPv4 address, none of which waits:
// whoever resolves calls them and does the waiting in its own way.
//
// Two mechanisms, because only a privileged process may send ARP itself:
// - With CAP_NET_RAW a packet socket (ArpSocket) sends real ARP requests on the
//   target's interface and reads the target's own reply, a fresh answer
//   that does not depend on the kernel's cache.
// - Without it the kernel resolves the address for us: a datagram to the
//   target's discard port makes it send its own ARP requests, and its
//   neighbour entry shows when the resolution is complete or has failed.
// Both only for targets that the route shows on-link: behind a gateway the
// only link-layer address to be had is the gateway's, which must never pass
// for the target's. An address of this computer itself answers with the
// hardware address of the interface that holds it.
#pragma once

#include "core/Addresses.h"
#include "core/NeighbourResolver.h"
#include "core/NetlinkMessages.h"
#include "platform/FileDescriptor.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// Automatic: the packet socket where it may be opened, the kernel otherwise.
enum class ArpMechanism { Automatic, PacketSocket, Kernel };

// The packet socket asks this often, this far apart, then gives up one
// interval after the last request; the kernel does the same on its own, and
// is given a little more before it counts as silent.
constexpr int ArpRequests = 3;
constexpr std::chrono::milliseconds ArpRequestInterval{1000};
constexpr std::chrono::milliseconds KernelResolutionWait{3500};

NeighbourAnswer neighbourFound(const QByteArray& linkAddress);
NeighbourAnswer neighbourOutcome(NeighbourAnswer::Outcome outcome, int error = 0);

// The four octets of an address in host order, first octet first.
std::array<std::uint8_t, 4> ipv4Octets(Ipv4Address address);

// Whether an errno value says that this user may not use the service.
bool permissionDenied(int error);

// The route's verdict on target: an answer when the resolution ends at once
// (off-link, unreachable, this computer's own address...), or nothing when
// target is on-link through route, which then holds the route.
std::optional<NeighbourAnswer> checkArpRoute(const std::array<std::uint8_t, 4>& target,
                                             RouteAnswer& route);

// The broadcast address (all host bits set) of target's network on the link
// where the route shows target (as checkArpRoute does), from the address
// this computer has on that network. 0 when target is not on-link, or the
// network has no broadcast (/31, /32, a link without broadcast), or the
// system does not tell.
Ipv4Address linkBroadcastAddress(const std::array<std::uint8_t, 4>& target);

// Makes the kernel resolve target: a zero-length datagram to its discard
// port. 0, or the errno value of the failure.
int startKernelResolution(const std::array<std::uint8_t, 4>& target);
// The same datagram from a socket of the caller's (AF_INET, SOCK_DGRAM),
// for many targets in turn.
int sendKernelNudge(int socket, Ipv4Address target);

// Follows the kernel's neighbour entry for target on one interface through
// the states it passes, from neighbour dumps or change notifications.
class NeighbourVerdict {
public:
    NeighbourVerdict(std::uint32_t ifIndex, const std::array<std::uint8_t, 4>& target)
        : m_ifIndex(ifIndex), m_target(target) {}
    // Found once the entry is complete; NoAnswer once it failed after this
    // resolution was seen under way (an older failure does not count);
    // nothing while the outcome is open.
    std::optional<NeighbourAnswer> judge(const std::vector<NeighbourEntry>& entries);

private:
    std::uint32_t m_ifIndex;
    std::array<std::uint8_t, 4> m_target;
    bool m_seenResolving = false;
};

// The link-layer address of an entry, as many octets as the kernel gave.
QByteArray linkAddressOf(const NeighbourEntry& entry);
