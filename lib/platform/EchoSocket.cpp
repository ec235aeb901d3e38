#include "platform/EchoSocket.h"

#include "core/EchoStatusText.h"
#include "core/ErrorText.h"
#include "platform/SocketMessage.h"

#include <QCoreApplication>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <random>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <linux/icmp.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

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

QString openFailureText(const char* kind, int errnoValue) {
    return QCoreApplication::translate("Socket", "Cannot open the ping socket (%1): %2")
        .arg(QLatin1String(kind), socketErrorText(errnoValue));
}

// Only the system's own switch is advised: a capability on the program would
// hand CAP_NET_RAW to whoever can run it.
QString notPermittedText() {
    return QCoreApplication::translate(
        "Socket", "Ping not Permitted: as root, allow ping sockets with sysctl -w "
                  "net.ipv4.ping_group_range=\"0 2147483647\"");
}

QString optionFailureText(const char* what, int errnoValue) {
    return QCoreApplication::translate("Socket", "Cannot set %1 on the ping socket: %2")
        .arg(QLatin1String(what), socketErrorText(errnoValue));
}

// The errno of a setsockopt that failed; 0 once the option is set.
int setOption(int handle, int level, int name, const void* value, socklen_t size) {
    return ::setsockopt(handle, level, name, value, size) == 0 ? 0 : errno;
}

int setOption(int handle, int level, int name, int value) {
    return setOption(handle, level, name, &value, sizeof value);
}

// One message read from the socket without waiting, with the address that
// comes with it (the sender's; on the error queue, where the quoted request
// was going) and its control messages.
struct Received {
    sockaddr_in address{};
    iovec part{};
    alignas(cmsghdr) char control[512];
    msghdr header{};
    ssize_t length = -1;

    Received(int handle, void* buffer, std::size_t size, int flags)
        : part{buffer, size}, header(socketMessage(address, part, control)) {
        length = ::recvmsg(handle, &header, flags | MSG_DONTWAIT);
    }
    // The header points into the object itself.
    Received(const Received&) = delete;
    Received& operator=(const Received&) = delete;
};

} // namespace

std::unique_ptr<EchoSocket> EchoSocket::open(QString& failure) {
    // A raw socket sees every echo reply that reaches this computer; the
    // identifier tells ours from those of other programs.
    const auto identifier = static_cast<std::uint16_t>(std::random_device{}());
    bool raw = false;
    FileDescriptor socket(
        ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
    if (!socket) {
        const int datagramError = errno;
        switch (datagramError) {
        case EACCES:          // the user's groups lie outside net.ipv4.ping_group_range
        case EPERM:           // a security policy refuses ping sockets
        case EPROTONOSUPPORT: // a kernel built without ping sockets
        case ESOCKTNOSUPPORT:
        case EAFNOSUPPORT:
            break;
        default: // out of descriptors or memory: a raw socket would fare no better
            failure = openFailureText("datagram", datagramError);
            return nullptr;
        }
        socket.reset(::socket(AF_INET, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_ICMP));
        if (!socket) {
            const int rawError = errno;
            failure = rawError == EPERM || rawError == EACCES // no CAP_NET_RAW either
                          ? notPermittedText()
                          : openFailureText("raw", rawError);
            return nullptr;
        }
        raw = true;
    }
    const int handle = socket.get();
    const auto unusable = [&](const char* what, int errnoValue) {
        failure = optionFailureText(what, errnoValue);
        return nullptr;
    };
    // ICMP errors about our requests arrive on the error queue.
    if (const int error = setOption(handle, IPPROTO_IP, IP_RECVERR, 1))
        return unusable("IP_RECVERR", error);
    // The reply's time to live arrives as an IP_TTL control message.
    if (const int error = setOption(handle, IPPROTO_IP, IP_RECVTTL, 1))
        return unusable("IP_RECVTTL", error);
    // A request longer than the path's MTU goes out in fragments.
    if (const int error = setOption(handle, IPPROTO_IP, IP_MTU_DISCOVER, IP_PMTUDISC_DONT))
        return unusable("the don't-fragment flag", error);
    // The kernel stamps each reply as it arrives, so the round trip does not
    // count the time this process waited to be scheduled. Without the stamp
    // the time of reading stands in for it.
    setOption(handle, SOL_SOCKET, SO_TIMESTAMPNS, 1);
    if (raw) {
        // A raw socket would queue every ICMP message that reaches this
        // computer; let only echo replies through. Errors about our requests
        // still reach the error queue.
        icmp_filter filter{};
        filter.data = ~(1U << ICMP_ECHOREPLY);
        if (const int error = setOption(handle, SOL_RAW, ICMP_FILTER, &filter, sizeof filter))
            return unusable("ICMP_FILTER", error);
    }
    return std::unique_ptr<EchoSocket>(new EchoSocket(std::move(socket), raw, identifier));
}

EchoSocket::EchoSocket(FileDescriptor socket, bool raw, std::uint16_t identifier)
    : m_socket(std::move(socket)), m_raw(raw) {
    m_request.identifier = identifier;
}

void EchoSocket::discardPending() {
    // Late answers to earlier requests, and the errors about them.
    std::uint8_t scrap[16];
    for (const int queue : {0, int(MSG_ERRQUEUE)}) {
        while (::recv(m_socket.get(), scrap, sizeof scrap, queue | MSG_DONTWAIT | MSG_TRUNC) >= 0) {
        }
    }
    int pending = 0;
    socklen_t size = sizeof pending;
    ::getsockopt(m_socket.get(), SOL_SOCKET, SO_ERROR, &pending, &size);
}

std::optional<EchoOutcome> EchoSocket::send(std::uint32_t destination, std::uint16_t dataSize,
                                            std::uint8_t ttl) {
    discardPending();
    ++m_request.sequence;
    m_request.dataSize = dataSize;
    m_destination = destination;
    if (const int error = setOption(m_socket.get(), IPPROTO_IP, IP_TTL, ttl)) {
        EchoOutcome unusable;
        unusable.failure = optionFailureText("the time to live", error);
        unusable.cannotPing = true;
        return unusable;
    }

    return sendRequest(destination);
}

std::optional<EchoOutcome> EchoSocket::sendAgainTo(std::uint32_t destination) {
    m_destination = destination;
    return sendRequest(destination);
}

std::optional<EchoOutcome> EchoSocket::sendRequest(std::uint32_t destination) {
    const std::vector<std::uint8_t> packet = buildEchoRequest(m_request);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = destination;
    m_sentAt = monotonicNanoseconds();
    ssize_t sent;
    do {
        sent = ::sendto(m_socket.get(), packet.data(), packet.size(), 0,
                        reinterpret_cast<const sockaddr*>(&to), sizeof to);
    } while (sent < 0 && errno == EINTR);
    if (sent >= 0)
        return std::nullopt;
    EchoOutcome refused;
    refused.failure = sendErrorStatusText(errno);
    return refused;
}

std::optional<EchoOutcome> EchoSocket::readAnswer() {
    EchoOutcome answer;
    for (;;) {
        const Read error = readError(answer);
        if (error == Read::Answer)
            return answer;
        const Read reply = readReply(answer);
        if (reply == Read::Answer)
            return answer;
        if (error == Read::Empty && reply == Read::Empty)
            return std::nullopt;
    }
}

EchoSocket::Read EchoSocket::readReply(EchoOutcome& answer) {
    std::vector<std::uint8_t> buffer(65536);
    Received message(m_socket.get(), buffer.data(), buffer.size(), 0);
    // Failing here means nothing to read, or an ICMP error reported through
    // the socket's pending error, which the error queue delivers too.
    if (message.length < 0)
        return Read::Empty;
    // The real-time clock first: a preemption between the two readings then
    // lengthens the round trip, and never shortens it below the true one.
    const std::int64_t readAtRealtime = realtimeNanoseconds();
    std::int64_t arrivedAt = monotonicNanoseconds();
    const std::size_t length = static_cast<std::size_t>(message.length);

    const std::optional<EchoReply> reply =
        readEchoReply({buffer.data(), length}, kind(), m_request);
    if (!reply)
        return Read::Other;

    int ttl = reply->ttl;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message.header); item != nullptr;
         item = CMSG_NXTHDR(&message.header, item)) {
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
            if (waited > 0 && waited <= arrivedAt - m_sentAt)
                arrivedAt -= waited;
        }
    }
    answer.replied = true;
    answer.from = ntohl(message.address.sin_addr.s_addr);
    answer.roundTripMs = static_cast<std::uint32_t>((arrivedAt - m_sentAt) / 1000000);
    answer.dataSize = reply->dataSize;
    answer.ttl = ttl < 0 ? 0 : static_cast<std::uint8_t>(ttl);
    return Read::Answer;
}

EchoSocket::Read EchoSocket::readError(EchoOutcome& answer) {
    // The queued error carries the start of our request: its ICMP header.
    std::uint8_t original[IcmpHeaderSize + 64];
    Received message(m_socket.get(), original, sizeof original, MSG_ERRQUEUE);
    if (message.length < 0) {
        // The queue is empty but the socket still reports an error (one the
        // system could not queue): reading SO_ERROR clears it, so the wait
        // does not spin.
        int pending = 0;
        socklen_t size = sizeof pending;
        ::getsockopt(m_socket.get(), SOL_SOCKET, SO_ERROR, &pending, &size);
        return Read::Empty;
    }
    const std::size_t length = static_cast<std::size_t>(message.length);

    sock_extended_err error{};
    sockaddr_in offender{};
    bool queued = false;
    int ttl = -1;
    for (cmsghdr* item = CMSG_FIRSTHDR(&message.header); item != nullptr;
         item = CMSG_NXTHDR(&message.header, item)) {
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
        return Read::Other;

    QString failure;
    if (error.ee_origin == SO_EE_ORIGIN_ICMP) {
        // Only an error about this very request counts. The error names
        // where the echo it quotes was going: an echo with the same
        // identifier and sequence number sent elsewhere is not ours.
        const sockaddr_in& target = message.address;
        if (!quotesEchoRequest({original, length}, kind(), m_request) ||
            target.sin_family != AF_INET || target.sin_addr.s_addr != m_destination)
            return Read::Other;
        failure = icmpStatusText(error.ee_type, error.ee_code);
    } else if (error.ee_origin == SO_EE_ORIGIN_LOCAL) {
        // Raised by this computer while sending, for the one request out
        // (a packet beyond the path's MTU).
        failure = sendErrorStatusText(int(error.ee_errno));
    } else {
        return Read::Other;
    }
    answer.replied = false;
    answer.failure = failure;
    answer.from = offender.sin_family == AF_INET ? ntohl(offender.sin_addr.s_addr) : 0;
    answer.roundTripMs = static_cast<std::uint32_t>((monotonicNanoseconds() - m_sentAt) / 1000000);
    answer.dataSize = 0;
    answer.ttl = ttl < 0 ? 0 : static_cast<std::uint8_t>(ttl);
    return Read::Answer;
}
