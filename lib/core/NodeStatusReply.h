// The checks that one datagram received for a node-status query must pass
// before its UNIT_ID is taken as the target's MAC address.
#pragma once

#include "core/Addresses.h"

#include <cstdint>
#include <string>
#include <string_view>

struct TNodeStatusReply {
    bool Ok = false;
    TMACAddress MAC{};
    // The status text when Ok is false.
    std::string Failure;
};

// datagram: the octets received; sourceIP and sourcePort: the sender, in
// host order; transactionId: the id of the query; targetIP: where the
// query went, the only sender accepted. Stops at the first failed check.
TNodeStatusReply CheckNodeStatusReply(std::string_view datagram, TIPAddr sourceIP,
                                      std::uint16_t sourcePort, std::uint16_t transactionId,
                                      TIPAddr targetIP);
