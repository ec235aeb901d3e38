// The IPv4 networks a scan may ask by ARP: those this computer is on, one
// per address of an interface that can broadcast.
#pragma once

#include "core/Addresses.h"
#include "core/DatagramSocket.h"
#include "core/Ipv4Network.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// The network's hosts are the addresses asked (Ipv4Network's firstHost to
// lastHost): the whole network of an interface, or a part of it that was
// asked for. Its address has the host bits cleared.
struct ScanRange : Ipv4Network {
    unsigned interfaceIndex = 0; // the kernel's interface index
    QString interfaceName;
    Ipv4Address ownAddress = 0; // this computer's address on it, host order
};

// Prefixes shorter than this are refused: a scan asks every address.
constexpr int ShortestScanPrefix = 16;

// Why a network asked for is not scanned (its prefix is shorter than
// ShortestScanPrefix); empty when it may be.
QString tooLargeToScan(const ScanRange& requested);

// "ADDRESS/PREFIX" (a dotted quad and 0..32), the address's host bits
// cleared; nothing when the text is not that.
std::optional<ScanRange> parseScanRange(const QString& text);

// The networks to scan, from the interfaces that can broadcast:
// - with no requested network, each network of each interface (of the
//   named one alone, when interfaceName is not empty);
// - with one, the network of an interface that holds it whole.
// An error (usage or a routed network) leaves networks empty; networks too
// large to scan are skipped with a notice each.
struct ScanPlan {
    QList<ScanRange> networks;
    QString error;
    QStringList notices;
    int addressCount() const;
};
ScanPlan planScan(const QList<BroadcastInterface>& interfaces,
                  const std::optional<ScanRange>& requested, const QString& interfaceName);
