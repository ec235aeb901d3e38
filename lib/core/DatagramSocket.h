// UDP datagrams to one destination and the answers that come back: what
// Wake Up, the ARP step's nudge and the NetBIOS query need from the system.
#pragma once

#include "core/Ipv4Network.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

// An up IPv4 interface that can broadcast (not loopback, not a
// point-to-point link such as a VPN's tunnel), with the networks of its
// addresses.
struct BroadcastInterface {
    unsigned index = 0; // the kernel's interface index
    QString name;
    // Each address's network, the address being this computer's on it.
    QList<Ipv4Network> networks;
};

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
    // The same datagram, out of the interface with this index whatever the
    // routes say: 255.255.255.255 leaves by one interface only otherwise.
    virtual QString sendVia(const QByteArray& datagram, unsigned interfaceIndex) = 0;
    // Harmless when closed; no signal follows a close.
    virtual void close() = 0;

    // This computer's interfaces that a limited broadcast can leave by, as
    // the system has them now; none when it cannot tell.
    virtual QList<BroadcastInterface> broadcastInterfaces() = 0;
    // The name of the interface the system routes datagrams to address
    // (host order) by, or an empty text when it cannot tell.
    virtual QString routeInterface(std::uint32_t address) = 0;

signals:
    // source and sourcePort in host order.
    void received(const QByteArray& datagram, std::uint32_t source, std::uint16_t sourcePort);
    void receiveFailed(const QString& message);
};

// Whether address is no single computer's on these networks: 255.255.255.255,
// 0.0.0.0, or the network or broadcast address of one of them.
bool isBroadcastOrNetworkAddress(std::uint32_t address,
                                 const QList<BroadcastInterface>& interfaces);
