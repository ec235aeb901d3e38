// Requests to and answers from the kernel's routing socket (rtnetlink) for
// the IPv4 neighbour table and the route to one address. Pure functions over
// octets: building never overlays a structure, parsing never reads past the
// end of what the kernel delivered.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// One IPv4 entry of the kernel's neighbour table.
struct NeighbourEntry {
    std::uint32_t ifIndex = 0;
    // The IPv4 address as the four octets of the wire, first octet first.
    std::array<std::uint8_t, 4> address{};
    std::uint16_t state = 0; // NUD_* bits
    // Link-layer address: its full length, and as many octets as fit here.
    std::uint32_t linkAddressLength = 0;
    std::array<std::uint8_t, 32> linkAddress{};
    // NDA_CACHEINFO, when the kernel sent it: how long ago the neighbour
    // last confirmed the entry and the entry last changed, in clock ticks
    // (sysconf(_SC_CLK_TCK) a second), as old when the kernel wrote them.
    bool hasCacheInfo = false;
    std::uint32_t confirmedTicksAgo = 0;
    std::uint32_t updatedTicksAgo = 0;
};

// The route the kernel would use to reach one address.
struct RouteAnswer {
    std::uint8_t type = 0; // RTN_*
    std::uint32_t outIfIndex = 0;
    bool hasGateway = false;
    bool hasPreferredSource = false;
    std::array<std::uint8_t, 4> preferredSource{};
};

enum class NetlinkStatus {
    More,        // the answer goes on in the next datagram
    Done,        // the answer is complete
    Interrupted, // the table changed during the dump: ask again
    Error,       // the kernel answered with an error (errno in error)
    Malformed    // the datagram does not hold what it claims
};

// RTM_GETNEIGH dump of every IPv4 entry.
std::vector<std::uint8_t> buildNeighbourDumpRequest(std::uint32_t sequence);
// RTM_GETROUTE for one IPv4 address, given as its four wire octets.
std::vector<std::uint8_t> buildRouteRequest(std::uint32_t sequence,
                                            const std::array<std::uint8_t, 4>& address);

// Parses one datagram of a neighbour dump answering the request with this
// sequence number, appending its IPv4 entries in order. Messages of other
// sequence numbers are skipped.
NetlinkStatus parseNeighbourDump(const std::uint8_t* data, std::size_t length,
                                 std::uint32_t sequence, std::vector<NeighbourEntry>& entries,
                                 int& error);
// Parses the answer to a route request; Done when route holds it.
NetlinkStatus parseRouteReply(const std::uint8_t* data, std::size_t length, std::uint32_t sequence,
                              RouteAnswer& route, int& error);

// Whether an entry in this state (NUD_* bits) holds the neighbour's
// link-layer address: not one still being resolved, failed, or without state.
bool neighbourHoldsAddress(std::uint16_t state);
