#include "core/DatagramSocket.h"

bool isBroadcastOrNetworkAddress(std::uint32_t address,
                                 const QList<BroadcastInterface>& interfaces) {
    if (address == 0 || address == 0xFFFFFFFFu)
        return true;
    for (const BroadcastInterface& interface : interfaces)
        for (const BroadcastInterface::Network& network : interface.networks) {
            // A /31 holds two hosts and no broadcast (RFC 3021); a /32 one host.
            if (network.prefixLength <= 0 || network.prefixLength >= 31)
                continue;
            const std::uint32_t hostBits = 0xFFFFFFFFu >> network.prefixLength;
            if ((address & ~hostBits) != (network.address & ~hostBits))
                continue;
            const std::uint32_t host = address & hostBits;
            if (host == 0 || host == hostBits)
                return true;
        }
    return false;
}
