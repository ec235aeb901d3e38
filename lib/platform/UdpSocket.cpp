/*
 * Runs a non-blocking IPv4 datagram socket and a name lookup from the Qt event loop. Connect turns
 * the text settings into addresses, binds the socket and starts a notifier; each notification is
 * passed on as OnDataAvailable, after which the owner collects the datagram with ReceiveFrom.
 * Lookups run on detached threads that hold only a shared relay, never the socket's own lifetime.
 * Their results come back as queued calls carrying an id, and an id that is no longer current is
 * dropped.
 */
#include "platform/UdpSocket.h"

#include "platform/ESocketException.h"

#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Numeric text is settled without the resolver; inet_aton also takes short forms, so "10.1" gives
// 10.0.0.1. Other text goes to getaddrinfo, which may block the calling thread. The what text only
// names the setting in the error.
in_addr resolveIPv4(const std::string& host, const char* what) {
    in_addr address{};
    if (inet_aton(host.c_str(), &address) != 0)
        return address;
    addrinfo hints{};
    // Asking for AF_INET alone is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr)
        throw ESocketException(
            SocketMessage(QT_TRANSLATE_NOOP("Socket", "Cannot resolve %1 '%2': %3"),
                          {what, host, gai_strerror(rc)}));
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

// The first IPv4 address the system's resolver gives for an ASCII (ACE)
// name, dotted; empty when it gives none. Addresses come in the resolver's
// order of preference over both families, as any program on this system
// would see them.
std::string firstIPv4Of(const QByteArray& aceName) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* found = nullptr;
    int rc = getaddrinfo(aceName.constData(), nullptr, &hints, &found);
    // A resolver that rejects the flag is asked again without it, so the flag never makes a lookup
    // fail by itself.
    if (rc == EAI_BADFLAGS) {
        hints.ai_flags = 0;
        rc = getaddrinfo(aceName.constData(), nullptr, &hints, &found);
    }
    if (rc != 0)
        return {};
    std::string first;
    for (const addrinfo* each = found; each != nullptr && first.empty(); each = each->ai_next) {
        if (each->ai_family != AF_INET)
            continue;
        char text[INET_ADDRSTRLEN] = {};
        const auto* address = reinterpret_cast<const sockaddr_in*>(each->ai_addr);
        if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr)
            first = text;
    }
    freeaddrinfo(found);
    return first;
}

// Returns the port in host order; Connect converts it. At most five digits reach stoul, so it
// cannot overflow. "65535" is returned as a number, while "65536" fails the range check, is tried
// as a service name and normally ends in the exception.
std::uint16_t resolvePort(const std::string& port, const char* what) {
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos &&
        port.size() <= 5) {
        const unsigned long value = std::stoul(port);
        if (value <= 65535)
            return static_cast<std::uint16_t>(value);
    }
    if (const servent* service = getservbyname(port.c_str(), "udp"))
        return ntohs(static_cast<std::uint16_t>(service->s_port));
    throw ESocketException(
        SocketMessage(QT_TRANSLATE_NOOP("Socket", "Invalid %1 '%2'"), {what, port}));
}

} // namespace

// Where a lookup thread hands its result: the socket while it lives. The
// socket forgets itself here before it goes, so a result is either queued
// to a living socket or dropped.
struct UdpSocket::LookupRelay {
    // Held by a lookup thread from reading Owner until its call is queued, and by the destructor
    // while it clears Owner, so the socket cannot go in between.
    std::mutex Lock;
    UdpSocket* Owner = nullptr;
};

UdpSocket::UdpSocket(QObject* parent)
    : QObject(parent), FLookupRelay(std::make_shared<LookupRelay>()) {
    FLookupRelay->Owner = this;
}

UdpSocket::~UdpSocket() {
    {
        const std::lock_guard<std::mutex> guard(FLookupRelay->Lock);
        FLookupRelay->Owner = nullptr;
    }
    CancelDnsLookup();
    Close();
}

// The settings are read only by Connect, so a change on an open socket would have no effect; it is
// refused instead.
void UdpSocket::requireClosed(const char* property) const {
    if (IsOpen())
        throw ESocketException(SocketMessage(
            QT_TRANSLATE_NOOP("Socket", "Cannot change %1 while the socket is open"), {property}));
}

void UdpSocket::SetProto(const std::string& value) {
    requireClosed("Proto");
    FProto = value;
}

void UdpSocket::SetAddr(const std::string& value) {
    requireClosed("Addr");
    FAddr = value;
}

void UdpSocket::SetPort(const std::string& value) {
    requireClosed("Port");
    FPort = value;
}

void UdpSocket::SetLocalAddr(const std::string& value) {
    requireClosed("LocalAddr");
    FLocalAddr = value;
}

void UdpSocket::SetLocalPort(const std::string& value) {
    requireClosed("LocalPort");
    FLocalPort = value;
}

void UdpSocket::SetBroadcast(bool value) {
    requireClosed("Broadcast");
    FBroadcast = value;
}

// Takes the error code as an argument because errno may change before it is used. LastError holds
// the code by the time the exception is caught.
void UdpSocket::fail(const char* operation, int errorCode) {
    FLastError = errorCode;
    throw ESocketException(SocketMessage(QT_TRANSLATE_NOOP("Socket", "%1 failed: %2"),
                                         {operation, SocketErrorDesc(errorCode)}));
}

// FProto starts as "tcp", so SetProto("udp") must come first. The members change only after every
// step that can fail here has succeeded: a throw leaves the socket closed and its descriptor
// released.
void UdpSocket::Connect() {
    if (IsOpen())
        throw ESocketException(SocketMessage(
            QT_TRANSLATE_NOOP("Socket", "Connect failed: the socket is already open")));
    if (FProto != "udp")
        throw ESocketException(SocketMessage(
            QT_TRANSLATE_NOOP("Socket", "Connect failed: protocol '%1' is not supported"),
            {FProto}));

    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr = resolveIPv4(FAddr, "address");
    destination.sin_port = htons(resolvePort(FPort, "port"));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr = resolveIPv4(FLocalAddr, "local address");
    local.sin_port = htons(resolvePort(FLocalPort, "local port"));

    const int handle = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (handle < 0)
        fail("socket", errno);
    if (FBroadcast || FAddr == "255.255.255.255") {
        const int on = 1;
        if (::setsockopt(handle, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
            // Saved first, as close may overwrite errno.
            const int error = errno;
            ::close(handle);
            fail("setsockopt(SO_BROADCAST)", error);
        }
    }
    if (::bind(handle, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        const int error = errno;
        ::close(handle);
        fail("bind", error);
    }
    FHandle = handle;
    FDestination = destination;
    FLastError = 0;
    FNotifier = new QSocketNotifier(static_cast<qintptr>(handle), QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &UdpSocket::readyRead);
}

int UdpSocket::Send(const void* data, std::size_t length) {
    if (!IsOpen())
        throw ESocketException(
            SocketMessage(QT_TRANSLATE_NOOP("Socket", "Send failed: the socket is not open")));
    // The socket does not block: when the kernel cannot take the datagram at once, the call fails
    // and fail throws.
    const ssize_t sent =
        ::sendto(FHandle, data, length, 0, reinterpret_cast<const sockaddr*>(&FDestination),
                 sizeof FDestination);
    if (sent < 0)
        fail("Send", errno);
    return static_cast<int>(sent);
}

// IP_PKTINFO names the outgoing interface of this datagram alone: the kernel
// sends a limited broadcast out of that interface without consulting the
// routes, and needs no privilege for it.
int UdpSocket::SendVia(const void* data, std::size_t length, unsigned interfaceIndex) {
    if (!IsOpen())
        throw ESocketException(
            SocketMessage(QT_TRANSLATE_NOOP("Socket", "Send failed: the socket is not open")));
    iovec part{const_cast<void*>(data), length};
    // CMSG_SPACE counts the trailing padding, CMSG_LEN does not: on 64-bit Linux the 12 octets of
    // in_pktinfo give 32 and 28. The buffer needs the first, the header the second.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message{};
    message.msg_name = &FDestination;
    message.msg_namelen = sizeof FDestination;
    message.msg_iov = &part;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interfaceIndex);
    // Copied by memcpy because CMSG_DATA need not be aligned for the structure.
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    const ssize_t sent = ::sendmsg(FHandle, &message, 0);
    if (sent < 0)
        fail("Send", errno);
    return static_cast<int>(sent);
}

void UdpSocket::Close() {
    // Disabled before the descriptor closes: the system may hand the same number out again, and
    // the event loop must not watch it.
    if (FNotifier != nullptr) {
        // Close may run inside the notifier's own signal: delete it later.
        FNotifier->setEnabled(false);
        FNotifier->deleteLater();
        FNotifier = nullptr;
    }
    if (FHandle >= 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

// The caller sets fromLength to the size of from before each call, as recvfrom overwrites it. With
// nothing waiting the result is -1 and LastError is EAGAIN; 0 is an empty datagram. Success leaves
// LastError as it was.
int UdpSocket::ReceiveFrom(void* buffer, std::size_t length, sockaddr_in& from,
                           socklen_t& fromLength) {
    if (!IsOpen()) {
        FLastError = EBADF;
        return -1;
    }
    const ssize_t count =
        ::recvfrom(FHandle, buffer, length, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (count < 0) {
        FLastError = errno;
        return -1;
    }
    return static_cast<int>(count);
}

void UdpSocket::readyRead() {
    emit OnDataAvailable(0);
}

void UdpSocket::DnsLookup(const std::string& name) {
    CancelDnsLookup();
    in_addr literal{};
    if (inet_aton(name.c_str(), &literal) != 0) {
        FDnsResult = inet_ntoa(literal);
        emit OnDnsLookupDone(0);
        return;
    }
    // Ids stay at 0 or above, because -1 in FLookupId means that no lookup is pending; after the
    // largest int they start again at 0.
    FLastLookupId = FLastLookupId == std::numeric_limits<int>::max() ? 0 : FLastLookupId + 1;
    const int id = FLastLookupId;
    FLookupId = id;
    // Internationalized names go to the resolver in their ASCII form; a
    // name that has none cannot be found.
    const QByteArray aceName = QUrl::toAce(QString::fromUtf8(name));
    // Queued, so this failure arrives after DnsLookup returns and can still be cancelled like any
    // other.
    if (aceName.isEmpty()) {
        QMetaObject::invokeMethod(
            this, [this, id] { lookupFinished(id, false, {}); }, Qt::QueuedConnection);
        return;
    }
    // The resolver may wait for seconds: it runs on a thread of its own,
    // which outlives an abandoned lookup and is never waited for.
    std::thread([relay = FLookupRelay, aceName, id] {
        // Resolved before the lock is taken; otherwise the destructor would wait for the resolver.
        const std::string first = firstIPv4Of(aceName);
        const std::lock_guard<std::mutex> guard(relay->Lock);
        if (UdpSocket* owner = relay->Owner)
            QMetaObject::invokeMethod(
                owner, [owner, id, first] { owner->lookupFinished(id, !first.empty(), first); },
                Qt::QueuedConnection);
    }).detach();
}

void UdpSocket::lookupFinished(int id, bool ok, const std::string& firstAddress) {
    if (id != FLookupId)
        return; // abandoned
    // Cleared before the signal, so a slot may start the next lookup without its id being wiped
    // afterwards.
    FLookupId = -1;
    // A failed lookup keeps the previous address in FDnsResult.
    if (ok)
        FDnsResult = firstAddress;
    emit OnDnsLookupDone(ok ? 0 : 1);
}

void UdpSocket::CancelDnsLookup() {
    // The resolver cannot be interrupted: it is left to finish and its
    // result is ignored as stale.
    FLookupId = -1;
}
