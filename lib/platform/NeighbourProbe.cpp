#include "platform/NeighbourProbe.h"

#include "platform/KernelRouting.h"

#include <QtEndian>

#include <cerrno>
#include <cstring>
#include <iterator>

#include <arpa/inet.h>
#include <ifaddrs.h>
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

Ipv4Address addressOf(const std::array<std::uint8_t, 4>& octets) {
    return qFromBigEndian<Ipv4Address>(octets.data());
}

// This computer's own address: the interface holding it knows its hardware address.
NeighbourAnswer resolveOwnAddress(const std::array<std::uint8_t, 4>& target) {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return neighbourOutcome(Outcome::Failed, errno);
    ifreq request{};
    bool found = false;
    for (const ifaddrs* each = interfaces; each != nullptr && !found; each = each->ifa_next) {
        if (each->ifa_addr == nullptr || each->ifa_addr->sa_family != AF_INET)
            continue;
        sockaddr_in address{};
        std::memcpy(&address, each->ifa_addr, sizeof address);
        if (std::memcmp(&address.sin_addr, target.data(), target.size()) == 0 &&
            std::strlen(each->ifa_name) < sizeof request.ifr_name) {
            std::strcpy(request.ifr_name, each->ifa_name);
            found = true;
        }
    }
    ::freeifaddrs(interfaces);
    if (!found)
        return neighbourOutcome(Outcome::NoAnswer);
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

Ipv4Address ipv4Of(const sockaddr* address) {
    sockaddr_in ipv4{};
    std::memcpy(&ipv4, address, sizeof ipv4);
    return ntohl(ipv4.sin_addr.s_addr);
}

// Addresses with a label ("eth0:1") belong to the interface before the colon.
bool onInterface(const char* addressName, const char* interface) {
    const std::size_t length = std::strlen(interface);
    return std::strncmp(addressName, interface, length) == 0 &&
           (addressName[length] == '\0' || addressName[length] == ':');
}

// A socket filter that passes ARP replies (operation 2, the octets at 6 and
// 7 of the ARP header where a datagram packet socket's data starts) and
// drops everything else.
bool keepOnlyArpReplies(int handle) {
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARPOP_REPLY, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFF),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return ::setsockopt(handle, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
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

bool permissionDenied(int error) {
    return error == EPERM || error == EACCES || error == EAFNOSUPPORT || error == EPROTONOSUPPORT ||
           error == ESOCKTNOSUPPORT;
}

std::optional<NeighbourAnswer> checkArpRoute(const std::array<std::uint8_t, 4>& target,
                                             RouteAnswer& route) {
    if (const int error = lookupRoute(target, route)) {
        if (error == ENETUNREACH || error == EHOSTUNREACH || error == EINVAL)
            return neighbourOutcome(Outcome::NoAnswer);
        // Without rtnetlink neither mechanism can tell where the target is.
        return permissionDenied(error) ? neighbourOutcome(Outcome::Unsupported)
                                       : neighbourOutcome(Outcome::Failed, error);
    }
    if (route.type == RTN_LOCAL)
        return resolveOwnAddress(target);
    if (route.type != RTN_UNICAST || route.hasGateway || route.outIfIndex == 0)
        return neighbourOutcome(Outcome::NoAnswer);
    return std::nullopt;
}

Ipv4Address linkBroadcastAddress(const std::array<std::uint8_t, 4>& target) {
    RouteAnswer route;
    char interface[IF_NAMESIZE] = {};
    if (checkArpRoute(target, route) || ::if_indextoname(route.outIfIndex, interface) == nullptr)
        return 0;
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return 0;
    const Ipv4Address wanted = addressOf(target);
    Ipv4Address broadcast = 0;
    for (const ifaddrs* each = interfaces; each != nullptr && broadcast == 0;
         each = each->ifa_next) {
        if (each->ifa_addr == nullptr || each->ifa_addr->sa_family != AF_INET ||
            each->ifa_netmask == nullptr || (each->ifa_flags & IFF_BROADCAST) == 0 ||
            !onInterface(each->ifa_name, interface))
            continue;
        const Ipv4Address own = ipv4Of(each->ifa_addr);
        const Ipv4Address mask = ipv4Of(each->ifa_netmask);
        // The kernel makes all host bits set a broadcast address of every
        // network but /31 and /32 ones, whatever other one it was given.
        if ((own & mask) == (wanted & mask) && ~mask > 1)
            broadcast = own | ~mask;
    }
    ::freeifaddrs(interfaces);
    return broadcast;
}

std::optional<NeighbourAnswer> ArpSocket::open(const std::array<std::uint8_t, 4>& target,
                                               const RouteAnswer& route) {
    if (std::optional<NeighbourAnswer> answer = bindTo(route.outIfIndex))
        return answer;
    m_target = addressOf(target);
    const Ipv4Address ownIP = route.hasPreferredSource ? addressOf(route.preferredSource) : 0;
    m_request = buildArpRequest(m_ownMac, ownIP, m_target);
    return std::nullopt;
}

std::optional<NeighbourAnswer> ArpSocket::bindTo(unsigned ifIndex) {
    const auto failed = [] { return neighbourOutcome(Outcome::Failed, errno); };
    if (!m_socket) {
        // Protocol 0: nothing is received before bind names ARP and the
        // interface, and that first bind has no earlier receiver to unhook
        // (which would wait for the network synchronisation too).
        m_socket.reset(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!m_socket)
            return permissionDenied(errno) ? neighbourOutcome(Outcome::Unsupported) : failed();
        // Only ARP replies wait in the open socket between two resolutions.
        if (!keepOnlyArpReplies(m_socket.get()))
            return failed();
        m_ifIndex = 0;
    }

    ifreq request{};
    if (::if_indextoname(ifIndex, request.ifr_name) == nullptr)
        return failed();
    if (::ioctl(m_socket.get(), SIOCGIFFLAGS, &request) != 0)
        return failed();
    const bool noArp = (request.ifr_flags & IFF_NOARP) != 0;
    if (::ioctl(m_socket.get(), SIOCGIFHWADDR, &request) != 0)
        return failed();
    // Links that do not speak Ethernet ARP are left to the kernel.
    if (noArp || request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return neighbourOutcome(Outcome::Unsupported);
    std::memcpy(m_ownMac.data(), request.ifr_hwaddr.sa_data, m_ownMac.size());

    if (m_ifIndex != static_cast<int>(ifIndex)) {
        m_ifIndex = 0;
        sockaddr_ll link{};
        link.sll_family = AF_PACKET;
        link.sll_protocol = htons(ETH_P_ARP);
        link.sll_ifindex = static_cast<int>(ifIndex);
        if (::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0)
            return failed();
        m_ifIndex = static_cast<int>(ifIndex);
    }
    // A reply read from now on answers this resolution's requests.
    std::uint8_t packet[256];
    while (::recv(m_socket.get(), packet, sizeof packet, MSG_DONTWAIT) >= 0 || errno == EINTR) {
    }
    return std::nullopt;
}

int ArpSocket::sendRequest() {
    return broadcast(m_request);
}

int ArpSocket::sendRequestFor(Ipv4Address senderIP, Ipv4Address target) {
    return broadcast(buildArpRequest(m_ownMac, senderIP, target));
}

int ArpSocket::broadcast(const ArpPacket& request) {
    sockaddr_ll broadcast{};
    broadcast.sll_family = AF_PACKET;
    broadcast.sll_protocol = htons(ETH_P_ARP);
    broadcast.sll_ifindex = m_ifIndex;
    broadcast.sll_halen = 6;
    std::fill_n(broadcast.sll_addr, 6, 0xFF);
    if (::sendto(m_socket.get(), request.data(), request.size(), 0,
                 reinterpret_cast<const sockaddr*>(&broadcast), sizeof broadcast) < 0)
        return errno;
    return 0;
}

std::optional<NeighbourAnswer> ArpSocket::readReplies() {
    for (;;) {
        std::uint8_t packet[256];
        const ssize_t received = ::recv(m_socket.get(), packet, sizeof packet, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK)
                return std::nullopt;
            return neighbourOutcome(Outcome::Failed, errno);
        }
        const ArpReply reply =
            checkArpReply({packet, static_cast<std::size_t>(received)}, m_target);
        if (reply.check == ArpCheck::Reply)
            return neighbourFound(QByteArray(reinterpret_cast<const char*>(reply.senderMac.data()),
                                             static_cast<qsizetype>(reply.senderMac.size())));
    }
}

int ArpSocket::readAnyReplies(std::vector<ArpReply>& replies) {
    for (;;) {
        std::uint8_t packet[256];
        sockaddr_ll from{};
        socklen_t fromLength = sizeof from;
        const ssize_t received = ::recvfrom(m_socket.get(), packet, sizeof packet, MSG_DONTWAIT,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
        }
        // A packet socket sees this computer's own replies leave too.
        if (from.sll_pkttype == PACKET_OUTGOING)
            continue;
        const ArpReply reply = checkAnyArpReply({packet, static_cast<std::size_t>(received)});
        if (reply.check == ArpCheck::Reply)
            replies.push_back(reply);
    }
}

int startKernelResolution(const std::array<std::uint8_t, 4>& target) {
    const FileDescriptor nudge(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!nudge)
        return errno;
    return sendKernelNudge(nudge.get(), addressOf(target));
}

int sendKernelNudge(int socket, Ipv4Address target) {
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(DiscardPort);
    destination.sin_addr.s_addr = htonl(target);
    if (::sendto(socket, nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) < 0)
        return errno;
    return 0;
}

std::optional<NeighbourAnswer> NeighbourVerdict::judge(const std::vector<NeighbourEntry>& entries) {
    for (const NeighbourEntry& entry : entries) {
        if (entry.ifIndex != m_ifIndex || entry.address != m_target)
            continue;
        if (neighbourHoldsAddress(entry.state)) {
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
    const std::size_t kept =
        std::min<std::size_t>(entry.linkAddressLength, entry.linkAddress.size());
    return QByteArray(reinterpret_cast<const char*>(entry.linkAddress.data()),
                      static_cast<qsizetype>(kept));
}
