#include "platform/EchoSocket.h"

#include "platform/ESocketException.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <vector>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr std::uint8_t IcmpEchoReply = 0;
constexpr std::uint8_t IcmpEchoRequest = 8;
constexpr std::size_t IcmpHeaderSize = 8;
constexpr std::size_t IpHeaderMinSize = 20;

std::int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t realtimeNanoseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Internet checksum (RFC 1071) of an octet string.
std::uint16_t internetChecksum(const std::uint8_t* data, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += static_cast<std::uint32_t>(data[i] << 8 | data[i + 1]);
    if (length % 2 != 0)
        sum += static_cast<std::uint32_t>(data[length - 1] << 8);
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

// The request's data octets; a reply carries them back unchanged.
std::uint8_t requestDataOctet(std::size_t index) {
    return static_cast<std::uint8_t>('a' + index % 23);
}

bool carriesRequestData(const std::uint8_t* data, std::size_t length, std::size_t requestSize) {
    if (length != requestSize)
        return false;
    for (std::size_t i = 0; i < length; ++i)
        if (data[i] != requestDataOctet(i))
            return false;
    return true;
}

std::uint16_t readWord(const std::uint8_t* at) {
    return static_cast<std::uint16_t>(at[0] << 8 | at[1]);
}

void putWord(std::vector<std::uint8_t>& packet, std::size_t offset, std::uint16_t value) {
    packet[offset] = static_cast<std::uint8_t>(value >> 8);
    packet[offset + 1] = static_cast<std::uint8_t>(value & 0xFF);
}

[[noreturn]] void failOpen(const char* what, int errorCode) {
    throw ESocketException(
        SocketMessage(QT_TRANSLATE_NOOP("Socket", "Cannot open the ping socket (%1): %2"),
                      {what, SocketErrorDesc(errorCode)}));
}

// Only the system's own switch is advised: a capability on the program would
// hand CAP_NET_RAW to whoever can run it.
[[noreturn]] void failNotPermitted() {
    throw ESocketException(SocketMessage(QT_TRANSLATE_NOOP(
        "Socket", "Ping not Permitted: as root, allow ping sockets with sysctl -w "
                  "net.ipv4.ping_group_range=\"0 2147483647\"")));
}

void setOption(int handle, int level, int name, int value, const char* what) {
    if (::setsockopt(handle, level, name, &value, sizeof value) != 0)
        throw ESocketException(
            SocketMessage(QT_TRANSLATE_NOOP("Socket", "Cannot set %1 on the ping socket: %2"),
                          {what, SocketErrorDesc(errno)}));
}

// The outcome of a request that the system refused to send.
PingStatus statusOfSendError(int errorCode) {
    switch (errorCode) {
    case ENETUNREACH: // no route to the destination's network
        return PingStatus::DestNetUnreachable;
    case EHOSTUNREACH: // an unreachable or prohibit route, or the neighbour did not answer
        return PingStatus::DestHostUnreachable;
    case EMSGSIZE: // beyond the path MTU with don't-fragment set, or beyond 64 KiB
        return PingStatus::PacketTooBig;
    case ENOBUFS: // out of memory for the packet, or the send queue is full
    case ENOMEM:
    case EAGAIN:
        return PingStatus::NoResources;
    default: // EPERM: a firewall rule refused it; anything else has no better code
        return PingStatus::GeneralFailure;
    }
}

} // namespace

EchoSocket::EchoSocket() {
    // A raw socket sees every echo reply that reaches this computer; the
    // identifier tells ours from those of other programs.
    FIdentifier = static_cast<std::uint16_t>(std::random_device{}());
    bool raw = false;
    int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
    if (handle < 0) {
        const int datagramError = errno;
        switch (datagramError) {
        case EACCES:          // the user's groups lie outside net.ipv4.ping_group_range
        case EPERM:           // a security policy refuses ping sockets
        case EPROTONOSUPPORT: // a kernel built without ping sockets
        case ESOCKTNOSUPPORT:
        case EAFNOSUPPORT:
            break;
        default: // out of descriptors or memory: a raw socket would fare no better
            failOpen("datagram", datagramError);
        }
        handle = ::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (handle < 0) {
            const int rawError = errno;
            if (rawError == EPERM || rawError == EACCES) // no CAP_NET_RAW either
                failNotPermitted();
            failOpen("raw", rawError);
        }
        raw = true;
    }
    try {
        // ICMP errors about our requests arrive on the error queue.
        setOption(handle, IPPROTO_IP, IP_RECVERR, 1, "IP_RECVERR");
        // The reply's time to live arrives as an IP_TTL control message.
        setOption(handle, IPPROTO_IP, IP_RECVTTL, 1, "IP_RECVTTL");
        // A request longer than the path's MTU goes out in fragments.
        setOption(handle, IPPROTO_IP, IP_MTU_DISCOVER, IP_PMTUDISC_DONT, "the don't-fragment flag");
    } catch (...) {
        ::close(handle);
        throw;
    }
    // The kernel stamps each reply as it arrives, so the round trip does not
    // count the time this process waited to be scheduled. Without the stamp
    // the time of reading stands in for it.
    const int stamp = 1;
    ::setsockopt(handle, SOL_SOCKET, SO_TIMESTAMPNS, &stamp, sizeof stamp);
    if (raw) {
        // A raw socket would queue every ICMP message that reaches this
        // computer; let only echo replies through. Errors about our requests
        // still reach the error queue.
        icmp_filter filter{};
        filter.data = ~(1U << ICMP_ECHOREPLY);
        if (::setsockopt(handle, SOL_RAW, ICMP_FILTER, &filter, sizeof filter) != 0) {
            const int error = errno;
            ::close(handle);
            throw ESocketException(
                SocketMessage(QT_TRANSLATE_NOOP("Socket", "Cannot set %1 on the ping socket: %2"),
                              {"ICMP_FILTER", SocketErrorDesc(error)}));
        }
    }
    FHandle = handle;
    FRaw = raw;
}

EchoSocket::~EchoSocket() {
    ::close(FHandle);
}

void EchoSocket::discardPending() {
    // Late answers to earlier requests, and the errors about them.
    std::uint8_t scrap[16];
    for (const int queue : {0, int(MSG_ERRQUEUE)}) {
        while (::recv(FHandle, scrap, sizeof scrap, queue | MSG_DONTWAIT | MSG_TRUNC) >= 0) {
        }
    }
    int pending = 0;
    socklen_t size = sizeof pending;
    ::getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &pending, &size);
}

std::optional<PingStatus> EchoSocket::send(std::uint32_t destination, std::uint16_t dataSize,
                                           std::uint8_t ttl) {
    discardPending();
    const std::uint16_t sequence = ++FSequence;
    FDestination = destination;
    FSize = dataSize;
    setOption(FHandle, IPPROTO_IP, IP_TTL, ttl, "the time to live");

    std::vector<std::uint8_t> packet(IcmpHeaderSize + dataSize);
    packet[0] = IcmpEchoRequest;
    packet[1] = 0;
    putWord(packet, 4, FIdentifier); // a ping socket puts its own identifier here
    putWord(packet, 6, sequence);
    for (std::size_t i = IcmpHeaderSize; i < packet.size(); ++i)
        packet[i] = requestDataOctet(i - IcmpHeaderSize);
    putWord(packet, 2, internetChecksum(packet.data(), packet.size()));

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    FSentAt = monotonicNanoseconds();
    ssize_t sent;
    do {
        sent = ::sendto(FHandle, packet.data(), packet.size(), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0)
        return std::nullopt;
    const int sendError = errno;
    if (sendError == EACCES) // a broadcast address: nothing was sent
        return PingStatus::BadDestination;
    return statusOfSendError(sendError);
}

std::optional<EchoAnswer> EchoSocket::readAnswer() {
    EchoAnswer answer;
    for (;;) {
        const TRead error = readError(answer);
        if (error == TRead::Answer)
            return answer;
        const TRead reply = readReply(answer);
        if (reply == TRead::Answer)
            return answer;
        if (error == TRead::Empty && reply == TRead::Empty)
            return std::nullopt;
    }
}

EchoSocket::TRead EchoSocket::readReply(EchoAnswer& answer) {
    std::vector<std::uint8_t> buffer(65536);
    alignas(cmsghdr) char control[256];
    sockaddr_in from{};
    iovec part{buffer.data(), buffer.size()};
    msghdr message{};
    message.msg_name = &from;
    message.msg_namelen = sizeof from;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t received = ::recvmsg(FHandle, &message, MSG_DONTWAIT);
    // Failing here means nothing to read, or an ICMP error reported through
    // the socket's pending error, which the error queue delivers too.
    if (received < 0)
        return TRead::Empty;
    std::int64_t arrivedAt = monotonicNanoseconds();
    const std::int64_t readAtRealtime = realtimeNanoseconds();
    const std::size_t length = static_cast<std::size_t>(received);

    std::size_t icmpOffset = 0;
    int ttl = -1;
    if (FRaw) {
        // A raw socket hands over the IP header too, and every ICMP message
        // that reaches this computer.
        if (length < IpHeaderMinSize)
            return TRead::Other;
        icmpOffset = std::size_t(buffer[0] & 0x0F) * 4;
        if (icmpOffset < IpHeaderMinSize || length < icmpOffset + IcmpHeaderSize)
            return TRead::Other;
        ttl = buffer[8];
        if (internetChecksum(buffer.data() + icmpOffset, length - icmpOffset) != 0)
            return TRead::Other;
        if (readWord(buffer.data() + icmpOffset + 4) != FIdentifier)
            return TRead::Other; // another program's echo
    } else if (length < IcmpHeaderSize) {
        return TRead::Other;
    }
    const std::uint8_t* icmp = buffer.data() + icmpOffset;
    if (icmp[0] != IcmpEchoReply || readWord(icmp + 6) != FSequence)
        return TRead::Other; // not an echo reply, or the late answer to an earlier request
    // Another host's message made to look like the answer to this request.
    if (!carriesRequestData(icmp + IcmpHeaderSize, length - icmpOffset - IcmpHeaderSize, FSize))
        return TRead::Other;

    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level == IPPROTO_IP && item->cmsg_type == IP_TTL &&
            item->cmsg_len >= CMSG_LEN(sizeof(int)))
            std::memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
        if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS &&
            item->cmsg_len >= CMSG_LEN(sizeof(timespec))) {
            timespec stamp{};
            std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
            // How long the reply waited before it was read; a clock step
            // that makes this implausible leaves the time of reading.
            const std::int64_t waited =
                readAtRealtime - (std::int64_t(stamp.tv_sec) * 1000000000 + stamp.tv_nsec);
            if (waited > 0 && waited <= arrivedAt - FSentAt)
                arrivedAt -= waited;
        }
    }
    answer.status = PingStatus::Success;
    answer.from = from.sin_addr.s_addr;
    answer.roundTripMs = static_cast<std::uint32_t>((arrivedAt - FSentAt) / 1000000);
    answer.dataSize = static_cast<std::uint16_t>(length - icmpOffset - IcmpHeaderSize);
    answer.ttl = ttl < 0 ? 0 : static_cast<std::uint8_t>(ttl);
    return TRead::Answer;
}

EchoSocket::TRead EchoSocket::readError(EchoAnswer& answer) {
    // The queued error carries the start of our request: its ICMP header.
    std::uint8_t original[IcmpHeaderSize + 64];
    alignas(cmsghdr) char control[512];
    sockaddr_in target{};
    iovec part{original, sizeof original};
    msghdr message{};
    message.msg_name = &target;
    message.msg_namelen = sizeof target;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const ssize_t received = ::recvmsg(FHandle, &message, MSG_ERRQUEUE | MSG_DONTWAIT);
    if (received < 0) {
        // The queue is empty but the socket still reports an error (one the
        // system could not queue): reading SO_ERROR clears it, so the wait
        // does not spin.
        int pending = 0;
        socklen_t size = sizeof pending;
        ::getsockopt(FHandle, SOL_SOCKET, SO_ERROR, &pending, &size);
        return TRead::Empty;
    }
    const std::size_t length = static_cast<std::size_t>(received);

    sock_extended_err error{};
    sockaddr_in offender{};
    bool queued = false;
    int ttl = -1;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message); item != nullptr;
         item = CMSG_NXTHDR(&message, item)) {
        if (item->cmsg_level != IPPROTO_IP)
            continue;
        if (item->cmsg_type == IP_RECVERR &&
            item->cmsg_len >= CMSG_LEN(sizeof error + sizeof offender)) {
            // The offender's address follows the error record.
            std::memcpy(&error, CMSG_DATA(item), sizeof error);
            std::memcpy(&offender, CMSG_DATA(item) + sizeof error, sizeof offender);
            queued = true;
        } else if (item->cmsg_type == IP_TTL && item->cmsg_len >= CMSG_LEN(sizeof(int)))
            std::memcpy(&ttl, CMSG_DATA(item), sizeof ttl);
    }
    if (!queued)
        return TRead::Other;

    PingStatus status;
    if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        // Only an error about this very request counts. The error names
        // where the echo it quotes was going: an echo with the same
        // identifier and sequence number sent elsewhere is not ours.
        if (length < IcmpHeaderSize || original[0] != IcmpEchoRequest ||
            readWord(original + 6) != FSequence || target.sin_family != AF_INET ||
            target.sin_addr.s_addr != FDestination)
            return TRead::Other;
        if (FRaw && readWord(original + 4) != FIdentifier)
            return TRead::Other;
        status = PingStatusOfIcmpError(error.ee_type, error.ee_code);
    } else if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
        // Raised by this computer while sending, for the one request out.
        status = error.ee_errno == EMSGSIZE ? PingStatus::PacketTooBig
                                            : statusOfSendError(int(error.ee_errno));
    } else {
        return TRead::Other;
    }
    answer.status = status;
    answer.from = offender.sin_family == AF_INET ? offender.sin_addr.s_addr : 0;
    answer.roundTripMs = static_cast<std::uint32_t>((monotonicNanoseconds() - FSentAt) / 1000000);
    answer.dataSize = 0;
    answer.ttl = ttl < 0 ? 0 : static_cast<std::uint8_t>(ttl);
    return TRead::Answer;
}
