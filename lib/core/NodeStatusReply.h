// The checks that one datagram received for a node-status query must pass
// before its UNIT_ID is taken as the target's MAC address, and the
// computer's name in it.
#pragma once

#include "core/Addresses.h"

#include <QString>

#include <cstdint>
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
// suffix (0x20); empty when the datagram is no reply checkNodeStatusReply
// reads to its end, or names none. Samba, which answers with no UNIT_ID,
// still gives it. The name is read as its owner typed it: up to its first
// NUL, trailing blanks removed, as UTF-8 where its octets are, else in the
// OEM code page 850; an entry whose name is not isShowableName() (a control
// character, a direction control, ...) names nobody, and *nameDropped, when
// asked for, tells whether one was passed over so.
QString nodeStatusName(std::string_view datagram, std::uint16_t transactionId,
                       bool* nameDropped = nullptr);
