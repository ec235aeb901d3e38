// NetBIOS node-status queries to many hosts on one non-blocking UDP socket,
// read through a socket notifier. The socket is not connected: IP_RECVERR
// brings back the ICMP port unreachable of a host where nothing listens on
// port 137, from the socket's error queue.
#pragma once

#include "core/NodeStatusSocket.h"
#include "platform/FileDescriptor.h"
#include "platform/SocketWatch.h"

class LinuxNodeStatusSocket final : public NodeStatusSocket {
    Q_OBJECT
public:
    explicit LinuxNodeStatusSocket(QObject* parent = nullptr);
    ~LinuxNodeStatusSocket() override;

    QString open() override;
    int send(std::uint32_t address, const QByteArray& datagram) override;
    void close() override;
    bool isOpen() const { return m_socket.isValid(); }

private:
    void readAll();
    // False once the error queue is empty.
    bool readError();

    FileDescriptor m_socket;
    SocketWatch m_readable; // after the socket: stopped before it closes
};
