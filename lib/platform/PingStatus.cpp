#include "platform/PingStatus.h"

std::string PingStatusText(std::uint32_t code) {
    switch (code) {
    case psSuccess:
        return "No error";
    case psBufferTooSmall:
        return "Buffer too small";
    case psDestNetUnreachable:
        return "Destination network unreachable";
    case psDestHostUnreachable:
        return "Destination host unreachable";
    case psDestProtocolUnreachable:
        return "Destination protocol unreachable";
    case psDestPortUnreachable:
        return "Destination port unreachable";
    case psNoResources:
        return "No resources";
    case psBadOption:
        return "Bad option";
    case psHardwareError:
        return "Hardware error";
    case psPacketTooBig:
        return "Packet too big";
    case psRequestTimedOut:
        return "Request timed out";
    case psBadRequest:
        return "Bad request";
    case psBadRoute:
        return "Bad route";
    case psTTLExpiredTransit:
        return "TTL expired in transit";
    case psTTLExpiredReassembly:
        return "TTL expired in reassembly";
    case psParameterProblem:
        return "Parameter problem";
    case psSourceQuench:
        return "Source quench";
    case psOptionTooBig:
        return "Option too big";
    case psBadDestination:
        return "Bad Destination";
    case psAddressDeleted:
        return "Address deleted";
    case psSpecMTUChange:
        return "Spec MTU change";
    case psMTUChange:
        return "MTU change";
    case psGeneralFailure:
        return "General failure";
    case psPending:
        return "Pending";
    default:
        return "ICMP error #" + std::to_string(code);
    }
}

namespace {

// ICMP message types (RFC 792).
constexpr std::uint8_t IcmpDestUnreachable = 3;
constexpr std::uint8_t IcmpSourceQuench = 4;
constexpr std::uint8_t IcmpTimeExceeded = 11;
constexpr std::uint8_t IcmpParameterProblem = 12;

// Destination unreachable, by code (RFC 792, RFC 1122, RFC 1812).
std::uint32_t unreachableStatus(std::uint8_t icmpCode) {
    switch (icmpCode) {
    case 0:  // network unreachable
    case 6:  // destination network unknown
    case 9:  // network administratively prohibited
    case 11: // network unreachable for the type of service
        return psDestNetUnreachable;
    case 2:
        return psDestProtocolUnreachable;
    case 3:
        return psDestPortUnreachable;
    case 4: // fragmentation needed and don't-fragment set
        return psPacketTooBig;
    case 5: // source route failed
        return psBadRoute;
    default: // host unreachable, unknown, isolated, prohibited (1, 7, 8, 10, 12, 13, ...)
        return psDestHostUnreachable;
    }
}

} // namespace

std::uint32_t PingStatusOfIcmpError(std::uint8_t icmpType, std::uint8_t icmpCode) {
    switch (icmpType) {
    case IcmpDestUnreachable:
        return unreachableStatus(icmpCode);
    case IcmpSourceQuench:
        return psSourceQuench;
    case IcmpTimeExceeded:
        // code 0: time to live exceeded in transit; 1: reassembly time exceeded
        return icmpCode == 1 ? psTTLExpiredReassembly : psTTLExpiredTransit;
    case IcmpParameterProblem:
        return psParameterProblem;
    default:
        return psGeneralFailure;
    }
}
