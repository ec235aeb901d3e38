// Name queries to many hosts on one non-blocking UDP socket, read through a
// socket notifier. The socket is not connected: IP_RECVERR brings back the
// ICMP port unreachable of a host where nothing listens on the port asked,
// from the socket's error queue.
#pragma once

#include "core/NameQuerySocket.h"
#include "platform/FileDescriptor.h"
#include "platform/SocketWatch.h"

class LinuxNameQuerySocket final : public NameQuerySocket {
    Q_OBJECT
public:
    explicit LinuxNameQuerySocket(QObject* parent = nullptr);
    ~LinuxNameQuerySocket() override;

    QString open() override;
    int send(std::uint32_t address, std::uint16_t port, const QByteArray& datagram) override;
    void close() override;
    bool isOpen() const { return m_socket.isValid(); }

private:
    void readAll();
    // False once the error queue is empty.
    bool readError();

    FileDescriptor m_socket;
    SocketWatch m_readable; // after the socket: stopped before it closes
};
