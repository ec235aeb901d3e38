// This system's own ARP services behind the entry points of Definitions.h.
#pragma once

#include "platform/NeighbourProbe.h"
#include "platform/NetlinkMessages.h"

#include <array>
#include <cstdint>
#include <vector>

// The kernel's IPv4 neighbour table, in its own order.
std::uint32_t SystemGetIpNetTable(std::uint8_t* table, std::uint32_t& size, bool sorted);
// One ARP resolution of an address on a directly connected network.
std::uint32_t SystemSendARP(std::uint32_t destination, std::uint32_t source, std::uint8_t* address,
                            std::uint32_t& addressLength);

// The kernel's neighbour entries and routes, read over rtnetlink: 0, or
// the errno value of the failure.
int ReadNeighbourTable(std::vector<TNeighbourEntry>& entries);
int LookupRoute(const std::array<std::uint8_t, 4>& address, TRouteAnswer& route);

// One resolution with the steps of platform/NeighbourProbe.h, waiting in
// the call. Answers like SendARP; linkAddress receives the whole link-layer
// address.
std::uint32_t ResolveLinkAddress(const std::array<std::uint8_t, 4>& target,
                                 std::vector<std::uint8_t>& linkAddress,
                                 TArpMechanism mechanism = TArpMechanism::Automatic);
