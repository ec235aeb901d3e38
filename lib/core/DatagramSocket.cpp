/*
 * Tests an address against the two fixed special values first, then against each network of each
 * interface.
 */
#include "core/DatagramSocket.h"

bool isBroadcastOrNetworkAddress(std::uint32_t address,
                                 const QList<BroadcastInterface>& interfaces) {
    if (address == 0 || address == 0xFFFFFFFFu)
        return true;
    for (const BroadcastInterface& interface : interfaces)
        for (const Ipv4Network& network : interface.networks) {
            // A network without a broadcast address (/31, /32) has no network address either.
            const std::optional<Ipv4Address> broadcast = network.broadcast();
            if (broadcast && (address == *broadcast || address == network.network()))
                return true;
        }
    return false;
}
