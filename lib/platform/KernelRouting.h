// The kernel's IPv4 neighbour table and its route to one address, read over
// rtnetlink. Neither waits: the kernel has queued its answer by the time it
// is read.
#pragma once

#include "core/NetlinkMessages.h"

#include <array>
#include <cstdint>
#include <vector>

// 0, or the errno value of the failure.
int readNeighbourTable(std::vector<NeighbourEntry>& entries);
int lookupRoute(const std::array<std::uint8_t, 4>& address, RouteAnswer& route);
