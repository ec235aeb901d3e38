// One ARP resolution of an address on a directly connected network, for
// any user.
//
// Two mechanisms, because only a privileged process may send ARP itself:
// - With CAP_NET_RAW a packet socket sends real ARP requests on the
//   target's interface and reads the target's own reply, a fresh answer
//   that does not depend on the kernel's cache.
// - Without it the kernel resolves the address for us: a datagram to the
//   target's discard port makes it send its own ARP requests, and its
//   neighbour table, read over rtnetlink, shows when the entry is complete
//   or has failed.
// Both only for targets that the route shows on-link: behind a gateway the
// only link-layer address to be had is the gateway's, which must never pass
// for the target's. An address of this computer itself answers with the
// hardware address of the interface that holds it.
#include "core/QvDef.h"
#include "platform/Definitions.h"
#include "platform/SystemIpHelper.h"
#include "platform/WinErrorMap.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <net/ethernet.h>
#include <net/if.h>
#include <net/if_arp.h>
#include <netinet/in.h>
#include <netpacket/packet.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The kernel's own resolution: 3 probes 1 s apart, then failure.
constexpr int Probes = 3;
constexpr milliseconds ProbeInterval{1000};
// The kernel gives up after its third probe; allow it a little more.
constexpr milliseconds KernelWait{3500};
constexpr milliseconds KernelPoll{20};

constexpr std::uint16_t ArpHardwareEthernet = 1;
constexpr std::uint16_t ArpProtocolIPv4 = 0x0800;
constexpr std::uint16_t ArpRequest = 1;
constexpr std::uint16_t ArpReply = 2;
constexpr std::size_t ArpPacketLength = 28;
constexpr std::uint16_t DiscardPort = 9;

// Marks "this mechanism cannot work here" inside this file.
constexpr std::uint32_t Unavailable = ArpAnswerNotSupported;

class TFileHandle {
public:
    explicit TFileHandle(int handle) : FHandle(handle) {}
    ~TFileHandle() {
        if (FHandle >= 0)
            ::close(FHandle);
    }
    TFileHandle(const TFileHandle&) = delete;
    TFileHandle& operator=(const TFileHandle&) = delete;
    int Get() const { return FHandle; }

private:
    int FHandle;
};

bool permissionDenied(int error) {
    return error == EPERM || error == EACCES || error == EAFNOSUPPORT || error == EPROTONOSUPPORT ||
           error == ESOCKTNOSUPPORT;
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
}

std::uint16_t readU16(const std::uint8_t* at) {
    return static_cast<std::uint16_t>((at[0] << 8) | at[1]);
}

std::vector<std::uint8_t> buildArpRequest(const std::array<std::uint8_t, 6>& senderMAC,
                                          const std::array<std::uint8_t, 4>& senderIP,
                                          const std::array<std::uint8_t, 4>& target) {
    std::vector<std::uint8_t> packet;
    putU16(packet, ArpHardwareEthernet);
    putU16(packet, ArpProtocolIPv4);
    packet.push_back(6);
    packet.push_back(4);
    putU16(packet, ArpRequest);
    packet.insert(packet.end(), senderMAC.begin(), senderMAC.end());
    packet.insert(packet.end(), senderIP.begin(), senderIP.end());
    packet.insert(packet.end(), 6, 0);
    packet.insert(packet.end(), target.begin(), target.end());
    return packet;
}

// The sender's hardware address when packet is an Ethernet ARP reply from target.
bool readArpReply(const std::uint8_t* packet, std::size_t length,
                  const std::array<std::uint8_t, 4>& target, std::vector<std::uint8_t>& sender) {
    if (length < ArpPacketLength || readU16(packet) != ArpHardwareEthernet ||
        readU16(packet + 2) != ArpProtocolIPv4 || packet[4] != 6 || packet[5] != 4 ||
        readU16(packet + 6) != ArpReply || !std::equal(target.begin(), target.end(), packet + 14))
        return false;
    sender.assign(packet + 8, packet + 14);
    return true;
}

// Real ARP requests on the interface and the target's reply.
std::uint32_t resolveByPacketSocket(const std::array<std::uint8_t, 4>& target,
                                    const TRouteAnswer& route,
                                    std::vector<std::uint8_t>& linkAddress) {
    TFileHandle socket(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, htons(ETH_P_ARP)));
    if (socket.Get() < 0)
        return permissionDenied(errno) ? Unavailable : WinErrorFromErrno(errno);

    ifreq request{};
    if (::if_indextoname(route.OutIfIndex, request.ifr_name) == nullptr)
        return WinErrorFromErrno(errno);
    if (::ioctl(socket.Get(), SIOCGIFFLAGS, &request) != 0)
        return WinErrorFromErrno(errno);
    const bool noArp = (request.ifr_flags & IFF_NOARP) != 0;
    if (::ioctl(socket.Get(), SIOCGIFHWADDR, &request) != 0)
        return WinErrorFromErrno(errno);
    // Links that do not speak Ethernet ARP are left to the kernel.
    if (noArp || request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return Unavailable;
    std::array<std::uint8_t, 6> ownMAC{};
    std::memcpy(ownMAC.data(), request.ifr_hwaddr.sa_data, ownMAC.size());

    sockaddr_ll link{};
    link.sll_family = AF_PACKET;
    link.sll_protocol = htons(ETH_P_ARP);
    link.sll_ifindex = static_cast<int>(route.OutIfIndex);
    if (::bind(socket.Get(), reinterpret_cast<const sockaddr*>(&link), sizeof link) != 0)
        return WinErrorFromErrno(errno);
    link.sll_halen = 6;
    std::fill_n(link.sll_addr, 6, 0xFF);

    const std::array<std::uint8_t, 4> ownIP =
        route.HasPreferredSource ? route.PreferredSource : std::array<std::uint8_t, 4>{};
    const std::vector<std::uint8_t> packet = buildArpRequest(ownMAC, ownIP, target);
    for (int probe = 0; probe < Probes; ++probe) {
        if (::sendto(socket.Get(), packet.data(), packet.size(), 0,
                     reinterpret_cast<const sockaddr*>(&link), sizeof link) < 0)
            return WinErrorFromErrno(errno);
        const Clock::time_point deadline = Clock::now() + ProbeInterval;
        for (;;) {
            const auto left =
                std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
            if (left <= 0)
                break;
            pollfd waiting{socket.Get(), POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno != EINTR)
                return WinErrorFromErrno(errno);
            if (ready <= 0)
                continue;
            std::uint8_t answer[256];
            const ssize_t received = ::recv(socket.Get(), answer, sizeof answer, MSG_DONTWAIT);
            if (received < 0) {
                if (errno == EAGAIN || errno == EINTR)
                    continue;
                return WinErrorFromErrno(errno);
            }
            if (readArpReply(answer, static_cast<std::size_t>(received), target, linkAddress))
                return ArpAnswerOK;
        }
    }
    return ArpAnswerNoAnswer;
}

const TNeighbourEntry* findEntry(const std::vector<TNeighbourEntry>& entries, std::uint32_t ifIndex,
                                 const std::array<std::uint8_t, 4>& target) {
    for (const TNeighbourEntry& entry : entries)
        if (entry.IfIndex == ifIndex && entry.Address == target)
            return &entry;
    return nullptr;
}

// A datagram makes the kernel resolve the address; its table shows the outcome.
std::uint32_t resolveByKernel(const std::array<std::uint8_t, 4>& target, const TRouteAnswer& route,
                              std::vector<std::uint8_t>& linkAddress) {
    TFileHandle nudge(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (nudge.Get() < 0)
        return WinErrorFromErrno(errno);
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(DiscardPort);
    std::memcpy(&destination.sin_addr, target.data(), target.size());
    if (::sendto(nudge.Get(), nullptr, 0, 0, reinterpret_cast<const sockaddr*>(&destination),
                 sizeof destination) < 0)
        return WinErrorFromErrno(errno);

    const Clock::time_point start = Clock::now();
    bool seenResolving = false;
    for (;;) {
        std::vector<TNeighbourEntry> entries;
        if (const int error = ReadNeighbourTable(entries))
            return WinErrorFromErrno(error);
        if (const TNeighbourEntry* entry = findEntry(entries, route.OutIfIndex, target)) {
            const std::uint16_t complete =
                NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
            if ((entry->State & complete) != 0) {
                if (entry->LinkAddressLength == 0)
                    return ArpAnswerNoAnswer;
                const std::size_t kept =
                    std::min<std::size_t>(entry->LinkAddressLength, entry->LinkAddress.size());
                linkAddress.assign(entry->LinkAddress.begin(), entry->LinkAddress.begin() + kept);
                return ArpAnswerOK;
            }
            // A failure counts once this attempt has been seen under way.
            if ((entry->State & NUD_FAILED) != 0 && seenResolving)
                return ArpAnswerNoAnswer;
            if ((entry->State & NUD_INCOMPLETE) != 0)
                seenResolving = true;
        }
        if (Clock::now() - start >= KernelWait)
            return ArpAnswerNoAnswer;
        std::this_thread::sleep_for(KernelPoll);
    }
}

// This computer's own address: the interface holding it knows its hardware address.
std::uint32_t resolveOwnAddress(const std::array<std::uint8_t, 4>& target,
                                std::vector<std::uint8_t>& linkAddress) {
    ifaddrs* interfaces = nullptr;
    if (::getifaddrs(&interfaces) != 0)
        return WinErrorFromErrno(errno);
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
        return ArpAnswerNoAnswer;
    TFileHandle socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (socket.Get() < 0)
        return WinErrorFromErrno(errno);
    if (::ioctl(socket.Get(), SIOCGIFHWADDR, &request) != 0)
        return WinErrorFromErrno(errno);
    // The loopback interface and links without Ethernet addresses have none to give.
    if (request.ifr_hwaddr.sa_family != ARPHRD_ETHER)
        return ArpAnswerNoAnswer;
    linkAddress.assign(request.ifr_hwaddr.sa_data, request.ifr_hwaddr.sa_data + 6);
    return ArpAnswerOK;
}

std::array<std::uint8_t, 4> octetsOf(TIPAddr address) {
    return {static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
            static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
}

} // namespace

std::uint32_t ResolveLinkAddress(const std::array<std::uint8_t, 4>& target,
                                 std::vector<std::uint8_t>& linkAddress, TArpMechanism mechanism) {
    linkAddress.clear();
    TRouteAnswer route;
    if (const int error = LookupRoute(target, route)) {
        if (error == ENETUNREACH || error == EHOSTUNREACH || error == EINVAL)
            return ArpAnswerNoAnswer;
        // Without rtnetlink neither mechanism can tell where the target is.
        return permissionDenied(error) ? ArpAnswerNotSupported : WinErrorFromErrno(error);
    }
    if (route.Type == RTN_LOCAL)
        return resolveOwnAddress(target, linkAddress);
    if (route.Type != RTN_UNICAST || route.HasGateway || route.OutIfIndex == 0)
        return ArpAnswerNoAnswer;
    if (mechanism != TArpMechanism::Kernel) {
        const std::uint32_t answer = resolveByPacketSocket(target, route, linkAddress);
        if (answer != Unavailable || mechanism == TArpMechanism::PacketSocket)
            return answer;
    }
    return resolveByKernel(target, route, linkAddress);
}

// The source address is not used: the route to the destination chooses it.
std::uint32_t SystemSendARP(std::uint32_t destination, std::uint32_t, std::uint8_t* address,
                            std::uint32_t& addressLength) {
    if (address == nullptr && addressLength != 0)
        return WinErrorFromErrno(EINVAL);
    std::vector<std::uint8_t> linkAddress;
    const std::uint32_t answer = ResolveLinkAddress(octetsOf(SwapIP(destination)), linkAddress);
    if (answer != ArpAnswerOK)
        return answer;
    std::copy_n(linkAddress.begin(), std::min<std::size_t>(linkAddress.size(), addressLength),
                address);
    addressLength = static_cast<std::uint32_t>(linkAddress.size());
    return ArpAnswerOK;
}
