// ARP for IPv4 over Ethernet: the request this program broadcasts, and the
// checks a received packet must pass before its sender's hardware address
// is taken as the target's. Pure functions over octets; the Ethernet header
// is not part of the packet.
#pragma once

#include "core/Addresses.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

constexpr std::size_t ArpPacketSize = 28;
using ArpPacket = std::array<std::uint8_t, ArpPacketSize>;

// A request from senderMac at senderIp for targetIp (IPv4 addresses in host
// order); the target hardware address stays zero.
ArpPacket buildArpRequest(const MacAddress& senderMac, Ipv4Address senderIp, Ipv4Address targetIp);

// The verdict on a received packet, from the first check it failed.
enum class ArpCheck : std::uint8_t {
    Reply,       // a reply from the target: SenderMAC is its hardware address
    TooShort,    // the packet ends inside a field
    NotEthernet, // hardware type other than Ethernet, or its length other than 6
    NotIPv4,     // protocol other than IPv4, or its length other than 4
    NotReply,    // an operation other than reply
    OtherSender, // a reply for another address
    Gratuitous,  // a reply that announces its sender (sender and target IP the same)
    ClaimsAsker, // a reply that claims the asking side's own address
    NotForUs,    // a reply to another host, or to the broadcast address
    // a reply whose sender hardware address no adapter holds: a group
    // (multicast, broadcast) or all-zero address (isAdapterMac)
    NoAdapterSender,
};

struct ArpReply {
    ArpCheck check = ArpCheck::TooShort;
    MacAddress senderMac{};   // zero unless Check is Reply
    Ipv4Address senderIp = 0; // host order; zero unless Check is Reply
};

// Checks the fixed header first, then the addresses. Octets after the 28 of
// the packet (an Ethernet frame's padding) are ignored.
ArpReply checkArpReply(std::span<const std::uint8_t> packet, Ipv4Address targetIp);
// The same checks for a reply from any sender to a request from askerMac at
// askerIp (a sweep asks many at once), then that it answers that request:
// not gratuitous, not for the asker's own address, and sent to the asker's
// addresses, from an address an adapter can hold. senderIp tells who
// answered.
ArpReply checkArpAnswer(std::span<const std::uint8_t> packet, Ipv4Address askerIp,
                        const MacAddress& askerMac);
// The address (host order) a request from askerMac at askerIp asks for, or
// nothing when the packet is no such request: the fixed header's checks,
// then the sender's addresses.
std::optional<Ipv4Address> arpRequestTarget(std::span<const std::uint8_t> packet,
                                            Ipv4Address askerIp, const MacAddress& askerMac);
