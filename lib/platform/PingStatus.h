// Outcome codes of one echo request and their texts, as the ping component
// reports them. Code 0 is success; the others follow the echo service's
// numbering, 11000 and up.
#pragma once

#include <cstdint>
#include <string>

enum TPingStatus : std::uint32_t {
    psSuccess = 0,
    psBufferTooSmall = 11001,
    psDestNetUnreachable = 11002,
    psDestHostUnreachable = 11003,
    psDestProtocolUnreachable = 11004,
    psDestPortUnreachable = 11005,
    psNoResources = 11006,
    psBadOption = 11007,
    psHardwareError = 11008,
    psPacketTooBig = 11009,
    psRequestTimedOut = 11010,
    psBadRequest = 11011,
    psBadRoute = 11012,
    psTTLExpiredTransit = 11013,
    psTTLExpiredReassembly = 11014,
    psParameterProblem = 11015,
    psSourceQuench = 11016,
    psOptionTooBig = 11017,
    psBadDestination = 11018,
    psAddressDeleted = 11019,
    psSpecMTUChange = 11020,
    psMTUChange = 11021,
    psGeneralFailure = 11050,
    psPending = 11255,
};

// The text of an outcome code; "ICMP error #<code>" for a code without one.
std::string PingStatusText(std::uint32_t code);

// The outcome code of an ICMP error message (type and code as received)
// that answers an echo request.
std::uint32_t PingStatusOfIcmpError(std::uint8_t icmpType, std::uint8_t icmpCode);
