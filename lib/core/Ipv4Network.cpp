/*
 * Derives a network's properties from the address and prefix length on each call; mask() is the
 * base, and a missing broadcast() marks the /31 and /32 cases.
 */
#include "core/Ipv4Network.h"

Ipv4Address Ipv4Network::mask() const {
    // Handled apart because shifting a 32-bit value by 32 is undefined.
    if (prefixLength <= 0)
        return 0;
    if (prefixLength >= 32)
        return ~Ipv4Address{0};
    return ~Ipv4Address{0} << (32 - prefixLength);
}

Ipv4Address Ipv4Network::network() const {
    return address & mask();
}

std::optional<Ipv4Address> Ipv4Network::broadcast() const {
    if (prefixLength >= 31)
        return std::nullopt;
    return network() | ~mask();
}

Ipv4Address Ipv4Network::firstHost() const {
    return broadcast() ? network() + 1 : network();
}

Ipv4Address Ipv4Network::lastHost() const {
    const std::optional<Ipv4Address> all = broadcast();
    return all ? *all - 1 : network() | ~mask();
}

std::int64_t Ipv4Network::hostCount() const {
    // Widened to 64 bits before subtracting: a /0 has 4294967294 hosts, more than a 32-bit int
    // holds.
    return std::int64_t{lastHost()} - firstHost() + 1;
}

bool Ipv4Network::contains(Ipv4Address other) const {
    return (other & mask()) == network();
}

bool Ipv4Network::holds(Ipv4Address other) const {
    return other >= firstHost() && other <= lastHost();
}

QString Ipv4Network::text() const {
    return ipToText(network()) + QLatin1Char('/') + QString::number(prefixLength);
}
