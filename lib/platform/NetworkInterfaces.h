// This computer's network interfaces as the kernel has them now.
#pragma once

#include "core/DatagramSocket.h"
#include "core/Ipv4Network.h"

#include <QByteArray>
#include <QList>
#include <QString>

// One interface with its IPv4 addresses. An address with a label ("eth0:1")
// belongs to the interface before the colon.
struct NetworkInterface {
    unsigned index = 0; // the kernel's interface index
    QByteArray name;    // as the kernel has it, without a label
    unsigned flags = 0; // IFF_UP, IFF_BROADCAST, ...
    // Each address's network, the address being this computer's on it, in
    // the kernel's order.
    QList<Ipv4Network> networks;
};

// The interfaces with an IPv4 address, in the kernel's order. 0, or the
// errno value of the failure.
int readNetworkInterfaces(QList<NetworkInterface>& interfaces);

// The up interfaces with an IPv4 address that can broadcast: neither
// loopback nor point-to-point, in the kernel's order. None when the
// interfaces cannot be read.
QList<BroadcastInterface> readBroadcastInterfaces();

// The name of the interface with this index, or an empty text.
QString interfaceName(unsigned index);
