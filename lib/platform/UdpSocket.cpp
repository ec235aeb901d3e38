#include "platform/UdpSocket.h"

#include "platform/ESocketException.h"

#include <QFutureWatcher>
#include <QPromise>
#include <QSocketNotifier>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

in_addr resolveIPv4(const std::string& host, const char* what) {
    in_addr address{};
    if (inet_aton(host.c_str(), &address) != 0)
        return address;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr)
        throw ESocketException(std::string("Cannot resolve ") + what + " '" + host +
                               "': " + gai_strerror(rc));
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return address;
}

std::uint16_t resolvePort(const std::string& port, const char* what) {
    if (!port.empty() && port.find_first_not_of("0123456789") == std::string::npos &&
        port.size() <= 5) {
        const unsigned long value = std::stoul(port);
        if (value <= 65535)
            return static_cast<std::uint16_t>(value);
    }
    if (const servent* service = getservbyname(port.c_str(), "udp"))
        return ntohs(static_cast<std::uint16_t>(service->s_port));
    throw ESocketException(std::string("Invalid ") + what + " '" + port + "'");
}

} // namespace

UdpSocket::UdpSocket(QObject* parent) : QObject(parent) {}

UdpSocket::~UdpSocket() {
    CancelDnsLookup();
    Close();
}

void UdpSocket::requireClosed(const char* property) const {
    if (IsOpen())
        throw ESocketException(std::string("Cannot change ") + property +
                               " while the socket is open");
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

void UdpSocket::fail(const char* operation, int errorCode) {
    FLastError = errorCode;
    throw ESocketException(std::string(operation) + " failed: " + SocketErrorDesc(errorCode));
}

void UdpSocket::Connect() {
    if (IsOpen())
        throw ESocketException("Connect failed: the socket is already open");
    if (FProto != "udp")
        throw ESocketException("Connect failed: protocol '" + FProto + "' is not supported");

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
        throw ESocketException("Send failed: the socket is not open");
    const ssize_t sent =
        ::sendto(FHandle, data, length, 0, reinterpret_cast<const sockaddr*>(&FDestination),
                 sizeof FDestination);
    if (sent < 0)
        fail("Send", errno);
    return static_cast<int>(sent);
}

void UdpSocket::Close() {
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
    // The system's resolver runs on a thread of its own, which touches only
    // the promise; the watcher brings the result back to this object's thread.
    // A lookup still running when the program ends does not delay its exit.
    QPromise<std::string> promise;
    auto* watcher = new QFutureWatcher<std::string>(this);
    watcher->setFuture(promise.future());
    promise.start();
    std::thread([promise = std::move(promise),
                 host = QUrl::toAce(QString::fromUtf8(name))]() mutable {
        promise.addResult(FirstIPv4Address(host.toStdString()));
        promise.finish();
    }).detach();
    const int id = ++FLookupCount;
    FLookupId = id;
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, id] {
        const std::string first = watcher->future().resultCount() > 0 ? watcher->result() : "";
        watcher->deleteLater();
        lookupFinished(id, !first.empty(), first);
    });
}

std::string UdpSocket::FirstIPv4Address(const std::string& host) {
    if (host.empty())
        return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
        return {};
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr, text,
              sizeof text);
    freeaddrinfo(found);
    return text;
}

void UdpSocket::lookupFinished(int id, bool ok, const std::string& firstAddress) {
    if (id != FLookupId)
        return; // abandoned
    FLookupId = -1;
    if (ok)
        FDnsResult = firstAddress;
    emit OnDnsLookupDone(ok ? 0 : 1);
}

void UdpSocket::CancelDnsLookup() {
    // The system's resolver cannot be interrupted: it is left to finish and
    // its result is ignored as stale.
    FLookupId = -1;
}
