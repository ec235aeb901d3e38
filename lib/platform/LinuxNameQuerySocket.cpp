#include "platform/LinuxNameQuerySocket.h"

#include "core/ErrorText.h"
#include "platform/SocketMessage.h"

#include <QCoreApplication>

#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <linux/errqueue.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t ReceiveBufferSize = 65535;

QString failure(const char* operation, int error) {
    return QCoreApplication::translate("Socket", "%1 failed: %2")
        .arg(QString::fromLatin1(operation), socketErrorText(error));
}

} // namespace

LinuxNameQuerySocket::LinuxNameQuerySocket(QObject* parent) : NameQuerySocket(parent) {}

LinuxNameQuerySocket::~LinuxNameQuerySocket() {
    close();
}

QString LinuxNameQuerySocket::open() {
    if (isOpen())
        return {};
    FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return failure("socket", errno);
    const int on = 1;
    if (::setsockopt(socket.get(), IPPROTO_IP, IP_RECVERR, &on, sizeof on) != 0)
        return failure("setsockopt(IP_RECVERR)", errno);
    sockaddr_in local{}; // any address, any port
    local.sin_family = AF_INET;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return failure("bind", errno);
    m_socket = std::move(socket);
    // A queued error wakes a reader as a datagram does.
    m_readable.start(m_socket.get(), this, [this] { readAll(); });
    return {};
}

int LinuxNameQuerySocket::send(std::uint32_t address, std::uint16_t port,
                               const QByteArray& datagram) {
    if (!isOpen())
        return EBADF;
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    destination.sin_addr.s_addr = htonl(address);
    // Once more after an error the socket held from before; a route that
    // refuses this very datagram fails each time.
    for (int attempt = 0;; ++attempt) {
        if (::sendto(m_socket.get(), datagram.constData(),
                     static_cast<std::size_t>(datagram.size()), 0,
                     reinterpret_cast<const sockaddr*>(&destination), sizeof destination) >= 0)
            return 0;
        // An earlier query's ICMP error (IP_RECVERR) is reported by the next
        // call on the socket, this send among them, and cleared by it: this
        // datagram has not left yet. Its error-queue entry still tells which
        // host refused.
        const bool earlierError = errno == ECONNREFUSED || errno == EHOSTUNREACH ||
                                  errno == ENETUNREACH || errno == EHOSTDOWN;
        if (errno != EINTR && (!earlierError || attempt > 0))
            return errno;
    }
}

void LinuxNameQuerySocket::close() {
    // A close may come from the watch's own callback.
    m_readable.stop();
    m_socket.reset();
}

// Everything waiting, errors first; a slot may close the socket meanwhile.
void LinuxNameQuerySocket::readAll() {
    while (isOpen() && readError()) {
    }
    std::vector<char> buffer(ReceiveBufferSize);
    while (isOpen()) {
        sockaddr_in source{};
        socklen_t sourceLength = sizeof source;
        const ssize_t count = ::recvfrom(m_socket.get(), buffer.data(), buffer.size(), MSG_DONTWAIT,
                                         reinterpret_cast<sockaddr*>(&source), &sourceLength);
        if (count < 0) {
            // The error just read from the queue is reported once more here.
            if (errno == EINTR || errno == ECONNREFUSED || errno == EHOSTUNREACH ||
                errno == ENETUNREACH)
                continue;
            return;
        }
        if (count == 0)
            continue;
        emit received(QByteArray(buffer.data(), count), ntohl(source.sin_addr.s_addr),
                      ntohs(source.sin_port));
    }
}

bool LinuxNameQuerySocket::readError() {
    // The query that failed: its destination in the name, its data in the part.
    sockaddr_in destination{};
    char quoted[64];
    iovec part{quoted, sizeof quoted};
    alignas(cmsghdr) char control[512] = {};
    msghdr message = socketMessage(destination, part, control);
    if (::recvmsg(m_socket.get(), &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0)
        return errno == EINTR;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != IPPROTO_IP || header->cmsg_type != IP_RECVERR)
            continue;
        sock_extended_err error{};
        std::memcpy(&error, CMSG_DATA(header), sizeof error);
        if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_type == ICMP_DEST_UNREACH &&
            error.ee_code == ICMP_PORT_UNREACH)
            emit refused(ntohl(destination.sin_addr.s_addr), ntohs(destination.sin_port));
    }
    return true;
}
