#include "platform/LinuxDatagramSocket.h"

#include "core/Addresses.h"
#include "core/ErrorText.h"
#include "platform/KernelRouting.h"
#include "platform/NeighbourProbe.h"
#include "platform/NetworkInterfaces.h"
#include "platform/SocketMessage.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <linux/rtnetlink.h>
#include <netdb.h>
#include <sys/socket.h>

namespace {

constexpr std::size_t ReceiveBufferSize = 65535;

// The status texts of this socket's failures, all made here: the system's
// description of errno with its number, after the operation that failed.
QString failure(const char* operation, int error) {
    return QCoreApplication::translate("Socket", "%1 failed: %2")
        .arg(QString::fromLatin1(operation), socketErrorText(error));
}

QString notOpen() {
    return QCoreApplication::translate("Socket", "Send failed: the socket is not open");
}

// Whether the kernel routes datagrams to this dotted quad as a broadcast of
// one of this computer's networks.
bool isLocalBroadcast(const QString& host) {
    const std::string text = host.toStdString();
    if (!isIpText(text))
        return false;
    RouteAnswer route;
    return lookupRoute(ipv4Octets(ipFromText(text)), route) == 0 && route.type == RTN_BROADCAST;
}

// The system's own reading of a dotted quad (octal and short forms too);
// no name is looked up.
QString readAddress(const QString& host, in_addr& address) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* found = nullptr;
    const int rc = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found);
    if (rc != 0 || found == nullptr)
        return QCoreApplication::translate("Socket", "Cannot resolve %1 '%2': %3")
            .arg(QStringLiteral("address"), host, QString::fromUtf8(gai_strerror(rc)));
    address = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return {};
}

} // namespace

LinuxDatagramSocket::LinuxDatagramSocket(QObject* parent) : DatagramSocket(parent) {}

LinuxDatagramSocket::~LinuxDatagramSocket() {
    closeSocket();
}

QString LinuxDatagramSocket::open(const QString& host, std::uint16_t port, Broadcast broadcast) {
    closeSocket();
    const bool allowBroadcast = host == QLatin1String("255.255.255.255") ||
                                (broadcast == Broadcast::AlsoDirected && isLocalBroadcast(host));
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_port = htons(port);
    if (QString failed = readAddress(host, destination.sin_addr); !failed.isEmpty())
        return failed;

    FileDescriptor socket(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return failure("socket", errno);
    const int on = 1;
    if (allowBroadcast && ::setsockopt(socket.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return failure("setsockopt(SO_BROADCAST)", errno);
    sockaddr_in local{}; // any address, any port
    local.sin_family = AF_INET;
    if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return failure("bind", errno);

    m_socket = std::move(socket);
    m_destination = destination;
    m_readable.start(m_socket.get(), this, [this] { readDatagram(); });
    return {};
}

QString LinuxDatagramSocket::send(const QByteArray& datagram) {
    if (!isOpen())
        return notOpen();
    if (::sendto(m_socket.get(), datagram.constData(), static_cast<std::size_t>(datagram.size()), 0,
                 reinterpret_cast<const sockaddr*>(&m_destination), sizeof m_destination) < 0)
        return failure("Send", errno);
    return {};
}

// IP_PKTINFO names the outgoing interface of this datagram alone: the kernel
// sends a limited broadcast out of that interface without consulting the
// routes, and needs no privilege for it.
QString LinuxDatagramSocket::sendVia(const QByteArray& datagram, unsigned interfaceIndex) {
    if (!isOpen())
        return notOpen();
    iovec part{const_cast<char*>(datagram.constData()), static_cast<std::size_t>(datagram.size())};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    msghdr message = socketMessage(m_destination, part, control);
    cmsghdr* header = CMSG_FIRSTHDR(&message);
    header->cmsg_level = IPPROTO_IP;
    header->cmsg_type = IP_PKTINFO;
    header->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
    in_pktinfo info{};
    info.ipi_ifindex = static_cast<int>(interfaceIndex);
    std::memcpy(CMSG_DATA(header), &info, sizeof info);
    if (::sendmsg(m_socket.get(), &message, 0) < 0)
        return failure("Send", errno);
    return {};
}

QList<BroadcastInterface> LinuxDatagramSocket::broadcastInterfaces() {
    return readBroadcastInterfaces();
}

QString LinuxDatagramSocket::routeInterface(std::uint32_t address) {
    RouteAnswer route;
    if (lookupRoute(ipv4Octets(address), route) != 0)
        return {};
    return interfaceName(route.outIfIndex);
}

void LinuxDatagramSocket::close() {
    closeSocket();
}

void LinuxDatagramSocket::closeSocket() {
    // A close may come from the watch's own callback (the answer ends the action).
    m_readable.stop();
    m_socket.reset();
}

void LinuxDatagramSocket::readDatagram() {
    std::vector<char> buffer(ReceiveBufferSize);
    sockaddr_in source{};
    socklen_t sourceLength = sizeof source;
    const ssize_t count = ::recvfrom(m_socket.get(), buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&source), &sourceLength);
    // An empty datagram fails the read too, with no error recorded.
    if (count <= 0) {
        emit receiveFailed(socketErrorText(count < 0 ? errno : 0));
        return;
    }
    emit received(QByteArray(buffer.data(), count), ntohl(source.sin_addr.s_addr),
                  ntohs(source.sin_port));
}
