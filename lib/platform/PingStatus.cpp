#include "platform/PingStatus.h"

std::string PingStatusText(PingStatus status) {
    switch (status) {
    case PingStatus::Success:
        return "No error";
    case PingStatus::BufferTooSmall:
        return "Buffer too small";
    case PingStatus::DestNetUnreachable:
        return "Destination network unreachable";
    case PingStatus::DestHostUnreachable:
        return "Destination host unreachable";
    case PingStatus::DestProtocolUnreachable:
        return "Destination protocol unreachable";
    case PingStatus::DestPortUnreachable:
        return "Destination port unreachable";
    case PingStatus::NoResources:
        return "No resources";
    case PingStatus::BadOption:
        return "Bad option";
    case PingStatus::HardwareError:
        return "Hardware error";
    case PingStatus::PacketTooBig:
        return "Packet too big";
    case PingStatus::RequestTimedOut:
        return "Request timed out";
    case PingStatus::BadRequest:
        return "Bad request";
    case PingStatus::BadRoute:
        return "Bad route";
    case PingStatus::TTLExpiredTransit:
        return "TTL expired in transit";
    case PingStatus::TTLExpiredReassembly:
        return "TTL expired in reassembly";
    case PingStatus::ParameterProblem:
        return "Parameter problem";
    case PingStatus::SourceQuench:
        return "Source quench";
    case PingStatus::OptionTooBig:
        return "Option too big";
    case PingStatus::BadDestination:
        return "Bad Destination";
    case PingStatus::AddressDeleted:
        return "Address deleted";
    case PingStatus::SpecMTUChange:
        return "Spec MTU change";
    case PingStatus::MTUChange:
        return "MTU change";
    case PingStatus::GeneralFailure:
        return "General failure";
    case PingStatus::Pending:
        return "Pending";
    }
    return "ICMP error #" + std::to_string(unsigned(status));
}

namespace {

// ICMP message types (RFC 792).
constexpr std::uint8_t IcmpDestUnreachable = 3;
constexpr std::uint8_t IcmpSourceQuench = 4;
constexpr std::uint8_t IcmpTimeExceeded = 11;
constexpr std::uint8_t IcmpParameterProblem = 12;

// Destination unreachable, by code (RFC 792, RFC 1122, RFC 1812).
PingStatus unreachableStatus(std::uint8_t icmpCode) {
    switch (icmpCode) {
    case 0:  // network unreachable
    case 6:  // destination network unknown
    case 9:  // network administratively prohibited
    case 11: // network unreachable for the type of service
        return PingStatus::DestNetUnreachable;
    case 2:
        return PingStatus::DestProtocolUnreachable;
    case 3:
        return PingStatus::DestPortUnreachable;
    case 4: // fragmentation needed and don't-fragment set
        return PingStatus::PacketTooBig;
    case 5: // source route failed
        return PingStatus::BadRoute;
    default: // host unreachable, unknown, isolated, prohibited (1, 7, 8, 10, 12, 13, ...)
        return PingStatus::DestHostUnreachable;
    }
}

} // namespace

PingStatus PingStatusOfIcmpError(std::uint8_t icmpType, std::uint8_t icmpCode) {
    switch (icmpType) {
    case IcmpDestUnreachable:
        return unreachableStatus(icmpCode);
    case IcmpSourceQuench:
        return PingStatus::SourceQuench;
    case IcmpTimeExceeded:
        // code 0: time to live exceeded in transit; 1: reassembly time exceeded
        return icmpCode == 1 ? PingStatus::TTLExpiredReassembly : PingStatus::TTLExpiredTransit;
    case IcmpParameterProblem:
        return PingStatus::ParameterProblem;
    default:
        return PingStatus::GeneralFailure;
    }
}
