/*
 * Decides from the route whether an IPv4 target can be resolved on its own link, makes the kernel
 * resolve it, and reads the outcome from neighbour entries. checkArpRoute comes first: it either
 * ends the resolution with an answer or leaves the route filled in, whose outgoing interface then
 * tells which link's entries or networks count. An address travels as four octets or as one
 * host-order number, and addressOf and ipv4Octets turn one form into the other.
 */
#include "platform/NeighbourProbe.h"

#include "platform/KernelRouting.h"
#include "platform/NetworkInterfaces.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

constexpr std::uint16_t DiscardPort = 9;

// The inverse of ipv4Octets: the octets 192, 168, 1, 10 become 0xC0A8010A, whatever the byte order
// of the machine.
Ipv4Address addressOf(const std::array<std::uint8_t, 4>& octets) {
    return qFromBigEndian<Ipv4Address>(octets.data());
}

// This computer's own address: the interface holding it knows its hardware address.
NeighbourAnswer resolveOwnAddress(const std::array<std::uint8_t, 4>& target) {
    QList<NetworkInterface> interfaces;
    if (const int error = readNetworkInterfaces(interfaces))
        return neighbourOutcome(Outcome::Failed, error);
    const Ipv4Address own = addressOf(target);
    const auto holder =
        std::find_if(interfaces.cbegin(), interfaces.cend(), [own](const NetworkInterface& each) {
            return std::any_of(
                each.networks.cbegin(), each.networks.cend(),
                [own](const Ipv4Network& network) { return network.address == own; });
        });
    ifreq request{};
    // The name must be shorter than ifr_name, not just fit it: the zeroed request then still ends
    // the copied name with a null octet. With 16 octets of room, 15 is the longest name taken.
    if (holder == interfaces.cend() ||
        static_cast<std::size_t>(holder->name.size()) >= sizeof request.ifr_name)
        return neighbourOutcome(Outcome::NoAnswer);
    std::memcpy(request.ifr_name, holder->name.constData(),
                static_cast<std::size_t>(holder->name.size()));
    const FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket)
        return neighbourOutcome(Outcome::Failed, errno);
    if (::ioctl(socket.get(), SIOCGIFHWADDR, &request) != 0)
        return neighbourOutcome(Outcome::Failed, errno);
    // The loopback interface and links without Ethernet addresses have none to give.
    if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return neighbourOutcome(Outcome::NoAnswer);
    return neighbourFound(QByteArray(request.ifr_hwaddr.sa_data, 6));
}

} // namespace

NeighbourAnswer neighbourFound(const QByteArray& linkAddress) {
    NeighbourAnswer answer;
    answer.outcome = Outcome::Found;
    answer.linkAddress = linkAddress;
    return answer;
}

NeighbourAnswer neighbourOutcome(NeighbourAnswer::Outcome outcome, int error) {
    NeighbourAnswer answer;
    answer.outcome = outcome;
    answer.error = error;
    return answer;
}

std::array<std::uint8_t, 4> ipv4Octets(Ipv4Address address) {
    std::array<std::uint8_t, 4> octets;
    qToBigEndian(address, octets.data());
    return octets;
}

// A missing address family, protocol or socket type counts as a refusal too, so a system without
// the service is treated like one that denies it.
bool permissionDenied(int error) {
    return error == EPERM || error == EACCES || error == EAFNOSUPPORT || error == EPROTONOSUPPORT ||
           error == ESOCKTNOSUPPORT;
}

std::optional<NeighbourAnswer> checkArpRoute(const std::array<std::uint8_t, 4>& target,
                                             RouteAnswer& route) {
    if (const int error = lookupRoute(target, route)) {
        // These errors speak of the target, not of a fault in the lookup: no route leads there, so
        // nobody can answer.
        if (error == ENETUNREACH || error == EHOSTUNREACH || error == EINVAL)
            return neighbourOutcome(Outcome::NoAnswer);
        // Without rtnetlink neither mechanism can tell where the target is.
        return permissionDenied(error) ? neighbourOutcome(Outcome::Unsupported)
                                       : neighbourOutcome(Outcome::Failed, error);
    }
    // Tested before the next check, which would turn a local route away as not unicast and lose
    // the answer.
    if (route.type == RTN_LOCAL)
        return resolveOwnAddress(target);
    // From here on the target must be a direct neighbour: broadcast, multicast and blackhole
    // routes, gateways and routes without an interface all end as NoAnswer.
    if (route.type != RTN_UNICAST || route.hasGateway || route.outIfIndex == 0)
        return neighbourOutcome(Outcome::NoAnswer);
    return std::nullopt;
}

Ipv4Address linkBroadcastAddress(const std::array<std::uint8_t, 4>& target) {
    RouteAnswer route;
    QList<NetworkInterface> interfaces;
    // Any answer from checkArpRoute ends this, even a Found one, so an address of this computer
    // itself gives 0 as well.
    if (checkArpRoute(target, route) || readNetworkInterfaces(interfaces) != 0)
        return 0;
    const Ipv4Address wanted = addressOf(target);
    for (const NetworkInterface& interface : std::as_const(interfaces)) {
        if (interface.index != route.outIfIndex || (interface.flags & IFF_BROADCAST) == 0)
            continue;
        // The kernel makes all host bits set a broadcast address of every
        // network but /31 and /32 ones, whatever other one it was given.
        for (const Ipv4Network& network : interface.networks)
            if (network.contains(wanted) && network.broadcast())
                return *network.broadcast();
    }
    return 0;
}

int startKernelResolution(const std::array<std::uint8_t, 4>& target) {
    const FileDescriptor nudge(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!nudge)
        return errno;
    // The error number is returned by value before the socket closes, so closing it cannot change
    // the result.
    return sendKernelNudge(nudge.get(), addressOf(target));
}

int sendKernelNudge(int socket, Ipv4Address target) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(DiscardPort);
    destination.sin_addr.s_addr = htonl(target);
    // Success means only that the kernel took the datagram. Whether the target has a link-layer
    // address shows later, in its neighbour entry.
    if (::sendto(socket, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) < 0)
        return errno;
    return 0;
}

// Entries are judged in the order given, and m_seenResolving lasts from one call to the next, so
// one object serves one resolution. A first FAILED entry is passed over as a leftover; after an
// INCOMPLETE one, the next FAILED gives NoAnswer.
std::optional<NeighbourAnswer> NeighbourVerdict::judge(const std::vector<NeighbourEntry>& entries) {
    for (const NeighbourEntry& entry : entries) {
        if (entry.ifIndex != m_ifIndex || entry.address != m_target)
            continue;
        if (neighbourHoldsAddress(entry.state)) {
            // An entry can be valid yet carry no link-layer address, and there is then nothing to
            // report as found.
            if (entry.linkAddressLength == 0)
                return neighbourOutcome(Outcome::NoAnswer);
            return neighbourFound(linkAddressOf(entry));
        }
        if ((entry.state & NUD_FAILED) != 0 && m_seenResolving)
            return neighbourOutcome(Outcome::NoAnswer);
        if ((entry.state & NUD_INCOMPLETE) != 0)
            m_seenResolving = true;
    }
    return std::nullopt;
}

QByteArray linkAddressOf(const NeighbourEntry& entry) {
    // The length stated by the entry is capped at the size of its array, so a longer one is cut
    // short instead of read past the end.
    const std::size_t kept =
        std::min<std::size_t>(entry.linkAddressLength, entry.linkAddress.size());
    return QByteArray(reinterpret_cast<const char*>(entry.linkAddress.data()),
                      static_cast<qsizetype>(kept));
}
