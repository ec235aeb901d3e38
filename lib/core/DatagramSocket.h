// UDP datagrams to one destination and the answers that come back: what
// Wake Up, the ARP step's nudge and the NetBIOS query need from the system.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>

class DatagramSocket : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Which destinations get broadcast permission.
    enum class Broadcast : std::uint8_t {
        Limited,     // 255.255.255.255 only
        AlsoDirected // also the broadcast address of one of this computer's networks
    };

    // Each returns the status text of its failure, or an empty string.
    // open() binds a socket to any local port for datagrams to host:port
    // (a dotted quad); broadcast permission is asked for as broadcast says.
    virtual QString open(const QString& host, std::uint16_t port, Broadcast broadcast) = 0;
    virtual QString send(const QByteArray& datagram) = 0;
    // Harmless when closed; no signal follows a close.
    virtual void close() = 0;

signals:
    // source and sourcePort in host order.
    void received(const QByteArray& datagram, std::uint32_t source, std::uint16_t sourcePort);
    void receiveFailed(const QString& message);
};
