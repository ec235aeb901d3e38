// An IPv4 network as an address and its prefix length, with the addresses
// it holds.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <cstdint>
#include <optional>

// address may keep its host bits (this computer's address on the network)
// or have them cleared; every member but address itself reads the network's.
// A /31 holds two hosts and no network or broadcast address (RFC 3021), a
// /32 one host; every shorter prefix leaves out its first and last address.
struct Ipv4Network {
    Ipv4Address address = 0; // host order
    int prefixLength = 0;    // 0..32

    // The prefix's bits set: 255.255.255.0 for a /24.
    Ipv4Address mask() const;
    // The address with its host bits cleared.
    Ipv4Address network() const;
    // All host bits set; none for a /31 or a /32.
    std::optional<Ipv4Address> broadcast() const;
    // The first and last host address, and how many there are: 254 for a
    // /24, 2 for a /31, 1 for a /32.
    Ipv4Address firstHost() const;
    Ipv4Address lastHost() const;
    std::int64_t hostCount() const;
    // Whether other is on the network at all (its network and broadcast
    // addresses too), and whether it is one of its hosts.
    bool contains(Ipv4Address other) const;
    bool holds(Ipv4Address other) const;
    // The network's address and prefix: "198.18.0.0/24".
    QString text() const;
};
