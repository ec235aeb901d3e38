// Outcomes of one echo request and the texts the window shows for them.
#pragma once

#include <cstdint>
#include <string>

enum class PingStatus : std::uint8_t {
    Success,
    BufferTooSmall,
    DestNetUnreachable,
    DestHostUnreachable,
    DestProtocolUnreachable,
    DestPortUnreachable,
    NoResources,
    BadOption,
    HardwareError,
    PacketTooBig,
    RequestTimedOut,
    BadRequest,
    BadRoute,
    TTLExpiredTransit,
    TTLExpiredReassembly,
    ParameterProblem,
    SourceQuench,
    OptionTooBig,
    BadDestination,
    AddressDeleted,
    SpecMTUChange,
    MTUChange,
    GeneralFailure,
    Pending,
};

// The text of an outcome; "ICMP error #<value>" for a value outside the
// list above.
std::string PingStatusText(PingStatus status);

// The outcome of an ICMP error message (type and code as received) that
// answers an echo request.
PingStatus PingStatusOfIcmpError(std::uint8_t icmpType, std::uint8_t icmpCode);
