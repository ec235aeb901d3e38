#include "platform/LinuxDatagramSocket.h"

#include "core/Addresses.h"
#include "platform/ESocketException.h"
#include "platform/KernelRouting.h"
#include "platform/NeighbourProbe.h"
#include "platform/NetworkInterfaces.h"
#include "platform/UdpSocket.h"

#include <vector>

#include <arpa/inet.h>
#include <linux/rtnetlink.h>

namespace {

constexpr std::size_t ReceiveBufferSize = 65535;

// Whether the kernel routes datagrams to this dotted quad as a broadcast of
// one of this computer's networks.
bool isLocalBroadcast(const QString& host) {
    const std::string text = host.toStdString();
    if (!IsIPText(text))
        return false;
    TRouteAnswer route;
    return LookupRoute(IPv4Octets(TextToIP(text)), route) == 0 && route.Type == RTN_BROADCAST;
}

} // namespace

LinuxDatagramSocket::LinuxDatagramSocket(QObject* parent)
    : DatagramSocket(parent), m_socket(new UdpSocket(this)) {
    m_socket->setObjectName(QStringLiteral("socWuUDP"));
    connect(m_socket, &UdpSocket::OnDataAvailable, this, &LinuxDatagramSocket::readDatagram);
}

QString LinuxDatagramSocket::open(const QString& host, std::uint16_t port, Broadcast broadcast) {
    try {
        m_socket->Close();
        m_socket->SetBroadcast(broadcast == Broadcast::AlsoDirected && isLocalBroadcast(host));
        m_socket->SetProto("udp");
        m_socket->SetAddr(host.toStdString());
        m_socket->SetPort(PortToText(port));
        m_socket->SetLocalAddr("0.0.0.0");
        m_socket->SetLocalPort("0");
        m_socket->Connect();
        return {};
    } catch (const Exception& error) {
        return error.Message();
    }
}

QString LinuxDatagramSocket::send(const QByteArray& datagram) {
    try {
        m_socket->Send(datagram.constData(), static_cast<std::size_t>(datagram.size()));
        return {};
    } catch (const Exception& error) {
        return error.Message();
    }
}

QString LinuxDatagramSocket::sendVia(const QByteArray& datagram, unsigned interfaceIndex) {
    try {
        m_socket->SendVia(datagram.constData(), static_cast<std::size_t>(datagram.size()),
                          interfaceIndex);
        return {};
    } catch (const Exception& error) {
        return error.Message();
    }
}

QList<BroadcastInterface> LinuxDatagramSocket::broadcastInterfaces() {
    return ReadBroadcastInterfaces();
}

QString LinuxDatagramSocket::routeInterface(std::uint32_t address) {
    TRouteAnswer route;
    if (LookupRoute(IPv4Octets(address), route) != 0)
        return {};
    return InterfaceName(route.OutIfIndex);
}

void LinuxDatagramSocket::close() {
    m_socket->Close();
}

bool LinuxDatagramSocket::isOpen() const {
    return m_socket->IsOpen();
}

void LinuxDatagramSocket::readDatagram(std::uint16_t errorCode) {
    if (errorCode != 0) {
        emit receiveFailed(QString::fromStdString(SocketErrorDesc(m_socket->LastError())));
        return;
    }
    std::vector<char> buffer(ReceiveBufferSize);
    sockaddr_in source{};
    socklen_t sourceLength = sizeof source;
    const int count = m_socket->ReceiveFrom(buffer.data(), buffer.size(), source, sourceLength);
    if (count <= 0) {
        emit receiveFailed(QString::fromStdString(SocketErrorDesc(m_socket->LastError())));
        return;
    }
    emit received(QByteArray(buffer.data(), count), SwapIP(source.sin_addr.s_addr),
                  ntohs(source.sin_port));
}
