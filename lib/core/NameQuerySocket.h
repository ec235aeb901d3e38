// Name queries to many hosts at once on one UDP socket (NetBIOS node status
// to port 137, multicast DNS to port 5353): what a network scan needs to learn
// the names of the hosts it found.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class NameQuerySocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Opens the socket on any local port: the status text of its failure,
    // or an empty string. Harmless when it is open.
    virtual QString open() = 0;
    // Sends datagram to address:port (address in host order): 0, or the
    // errno value of the failure.
    virtual int send(std::uint32_t address, std::uint16_t port, const QByteArray& datagram) = 0;
    // Harmless when closed; no signal follows a close.
    virtual void close() = 0;

signals:
    // A datagram from source:sourcePort (host order); whoever sent it.
    void received(const QByteArray& datagram, std::uint32_t source, std::uint16_t sourcePort);
    // address told us that nothing listens on its port (an ICMP port
    // unreachable for a query sent to it).
    void refused(std::uint32_t address, std::uint16_t port);
};
