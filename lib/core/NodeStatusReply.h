// The checks that one datagram received for a node-status query must pass
// before its UNIT_ID is taken as the target's MAC address.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

struct NodeStatusResult {
    bool ok = false;
    MacAddress mac{};
    // The status text when Ok is false.
    QString failure;
};

// datagram: the octets received; sourceIp and sourcePort: the sender, in
// host order; transactionId: the id of the query; targetIp: where the
// query went, the only sender accepted. Stops at the first failed check.
NodeStatusResult checkNodeStatusReply(std::string_view datagram, Ipv4Address sourceIp,
                                      std::uint16_t sourcePort, std::uint16_t transactionId,
                                      Ipv4Address targetIp);

// The computer's name in a node-status reply to transactionId: its first
// unique name with the workstation suffix (0x00), else with the server
// suffix (0x20), trailing blanks removed; empty when the datagram is no such
// reply or names none. Samba, which answers with no UNIT_ID, still gives it.
std::string nodeStatusName(std::string_view datagram, std::uint16_t transactionId);
