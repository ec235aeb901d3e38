/*
 * Opens a routing netlink socket, sends requests to the kernel and takes its datagrams one at a
 * time without blocking. The other calls work on the descriptor that open stores, so open must
 * succeed first.
 */
#include "platform/NetlinkSocket.h"

#include <cerrno>

#include <linux/netlink.h>
#include <sys/socket.h>

int NetlinkSocket::open() {
    m_socket.reset(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (!m_socket)
        return errno;
    // The port id stays 0, which lets the kernel assign a unique one, and no multicast group is
    // joined yet.
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(m_socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return errno;
    return 0;
}

int NetlinkSocket::subscribe(std::uint32_t group) {
    if (::setsockopt(m_socket.get(), SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) !=
        0)
        return errno;
    return 0;
}

void NetlinkSocket::enlargeReceiveBuffer(int bytes) {
    // SO_RCVBUFFORCE may pass the system's limit but needs a privilege; without it the plain
    // option gets what the limit allows.
    if (::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(m_socket.get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
}

int NetlinkSocket::send(const std::vector<std::uint8_t>& request) {
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    const ssize_t sent = ::sendto(m_socket.get(), request.data(), request.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&kernel), sizeof kernel);
    if (sent < 0)
        return errno;
    return static_cast<std::size_t>(sent) == request.size() ? 0 : EMSGSIZE;
}

int NetlinkSocket::receive(std::vector<std::uint8_t>& datagram) {
    // Ask for the datagram's size first so that it is never cut short.
    const ssize_t size = ::recv(m_socket.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
    if (size < 0)
        return errno;
    datagram.resize(static_cast<std::size_t>(size));
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    const ssize_t received =
        ::recvfrom(m_socket.get(), datagram.data(), datagram.size(), MSG_DONTWAIT,
                   reinterpret_cast<sockaddr*>(&from), &fromLength);
    if (received < 0)
        return errno;
    datagram.resize(static_cast<std::size_t>(received));
    // A datagram from another process is consumed but handed on empty with a result of 0, so
    // callers must accept an empty datagram.
    if (from.nl_pid != 0) // only the kernel speaks to this socket
        datagram.clear();
    return 0;
}
