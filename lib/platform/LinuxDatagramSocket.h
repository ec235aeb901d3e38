// UDP datagrams through a non-blocking POSIX socket read through a socket
// notifier.
#pragma once

#include "core/DatagramSocket.h"
#include "platform/FileDescriptor.h"
#include "platform/SocketWatch.h"

#include <netinet/in.h>

class LinuxDatagramSocket : public DatagramSocket {
    Q_OBJECT
public:
    explicit LinuxDatagramSocket(QObject* parent = nullptr);
    ~LinuxDatagramSocket() override;

    QString open(const QString& host, std::uint16_t port, Broadcast broadcast) override;
    QString send(const QByteArray& datagram) override;
    QString sendVia(const QByteArray& datagram, unsigned interfaceIndex) override;
    void close() override;
    QList<BroadcastInterface> broadcastInterfaces() override;
    QString routeInterface(std::uint32_t address) override;
    bool isOpen() const { return m_socket.isValid(); }

private:
    void closeSocket();
    void readDatagram();

    FileDescriptor m_socket;
    sockaddr_in m_destination{};
    SocketWatch m_readable; // after the socket: stopped before it closes
};
