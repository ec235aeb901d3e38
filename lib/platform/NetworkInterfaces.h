// This computer's network interfaces as the kernel has them now.
#pragma once

#include "core/DatagramSocket.h"

#include <QList>
#include <QString>

// The up interfaces with an IPv4 address that can broadcast: neither
// loopback nor point-to-point, in the kernel's order.
QList<BroadcastInterface> readBroadcastInterfaces();

// The name of the interface with this index, or an empty text.
QString interfaceName(unsigned index);
