#include "platform/ArpSocket.h"

#include "platform/NeighbourProbe.h"
#include "platform/SocketMessage.h"

#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include <arpa/inet.h>
#include <linux/filter.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netpacket/packet.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

// A socket filter that passes the ARP replies that come in and the ARP
// requests that leave (the operation at the octets 6 and 7 of the ARP
// header, where a datagram packet socket's data starts) and drops everything
// else. A socket of the ARP protocol alone never sees a packet leave.
bool keepOnlyArpTraffic(int handle) {
    // The kernel's own facts of a packet, at offsets it sets apart.
    constexpr auto protocol = static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PROTOCOL);
    constexpr auto packetType = static_cast<std::uint32_t>(SKF_AD_OFF + SKF_AD_PKTTYPE);
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, protocol),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ETH_P_ARP, 0, 7),
        BPF_STMT(BPF_LD | BPF_B | BPF_ABS, packetType),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, PACKET_OUTGOING, 2, 0),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6), // coming in
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARPOP_REPLY, 2, 3),
        BPF_STMT(BPF_LD | BPF_H | BPF_ABS, 6), // leaving
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, ARPOP_REQUEST, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, 0xFFFF),
        BPF_STMT(BPF_RET | BPF_K, 0),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    return ::setsockopt(handle, SOL_SOCKET, SO_ATTACH_FILTER, &program, sizeof program) == 0;
}

} // namespace

std::optional<NeighbourAnswer> ArpSocket::open(const std::array<std::uint8_t, 4>& target,
                                               const RouteAnswer& route) {
    if (std::optional<NeighbourAnswer> answer = bindTo(route.outIfIndex))
        return answer;
    m_target = qFromBigEndian<Ipv4Address>(target.data());
    const Ipv4Address ownIp =
        route.hasPreferredSource ? qFromBigEndian<Ipv4Address>(route.preferredSource.data()) : 0;
    m_request = buildArpRequest(m_ownMac, ownIp, m_target);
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
        // Only ARP replies (and the requests that leave, where they are
        // seen) wait in the open socket between two resolutions.
        if (!keepOnlyArpTraffic(m_socket.get()))
            return failed();
        // Each packet's arrival tells whether it came after the request it
        // would answer, however late it is read.
        const int on = 1;
        if (::setsockopt(m_socket.get(), SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on) != 0)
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
        link.sll_protocol = htons(m_sees == Sees::RequestsLeavingToo ? ETH_P_ALL : ETH_P_ARP);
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

int ArpSocket::sendRequestFor(Ipv4Address senderIp, Ipv4Address target) {
    return broadcast(buildArpRequest(m_ownMac, senderIp, target));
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

int ArpSocket::readIncoming(std::vector<ReceivedArp>& packets) {
    for (;;) {
        ReceivedArp packet;
        std::uint8_t octets[256];
        sockaddr_ll from{};
        iovec part{octets, sizeof octets};
        char control[CMSG_SPACE(sizeof(timespec))];
        msghdr message = socketMessage(from, part, control);
        const ssize_t received = ::recvmsg(m_socket.get(), &message, MSG_DONTWAIT);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : errno;
        }
        if (received < static_cast<ssize_t>(ArpPacketSize))
            continue;
        // The filter lets no reply of this computer's through, and no
        // request but this computer's.
        packet.leaving = from.sll_pkttype == PACKET_OUTGOING;
        packet.arrivedNs = arpClockNs(); // later than it came: a fallback only
        for (cmsghdr* each = CMSG_FIRSTHDR(&message); each != nullptr;
             each = CMSG_NXTHDR(&message, each)) {
            if (each->cmsg_level == SOL_SOCKET && each->cmsg_type == SCM_TIMESTAMPNS &&
                each->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
                timespec arrived{};
                std::memcpy(&arrived, CMSG_DATA(each), sizeof arrived);
                packet.arrivedNs = std::int64_t{arrived.tv_sec} * 1000000000 + arrived.tv_nsec;
            }
        }
        std::copy_n(octets, packet.octets.size(), packet.octets.begin());
        packets.push_back(packet);
    }
}

std::int64_t arpClockNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}
