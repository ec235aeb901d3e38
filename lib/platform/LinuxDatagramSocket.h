// UDP datagrams through a POSIX socket driven by the event loop.
#pragma once

#include "core/DatagramSocket.h"

class UdpSocket;

class LinuxDatagramSocket : public DatagramSocket {
    Q_OBJECT
public:
    explicit LinuxDatagramSocket(QObject* parent = nullptr);

    QString open(const QString& host, std::uint16_t port, Broadcast broadcast) override;
    QString send(const QByteArray& datagram) override;
    QString sendVia(const QByteArray& datagram, unsigned interfaceIndex) override;
    void close() override;
    QList<BroadcastInterface> broadcastInterfaces() override;
    QString routeInterface(std::uint32_t address) override;
    bool isOpen() const;

private:
    void readDatagram(std::uint16_t errorCode);

    UdpSocket* m_socket;
};
