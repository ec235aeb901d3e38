/*
 * Turns received ICMP errors into PingStatus outcomes, and outcomes into translated text. The enum
 * is the only link between the two: PingStatusOfIcmpError picks a value from the message type,
 * passing destination-unreachable codes on to a second switch, and PingStatusText accepts that
 * value or any other. The text is chosen as an English literal first and translated by Qt at the
 * moment of the call. Nothing is kept between calls, so they need no particular order.
 */
#include "platform/PingStatus.h"

#include <QCoreApplication>

namespace {

// QT_TRANSLATE_NOOP leaves the literal unchanged and only marks it for Qt's translation tools;
// PingStatusText does the lookup, with the same "PingStatus" context. Each literal is also its
// lookup key, so rewording one detaches it from existing translations. Without a default label the
// compiler can warn when a new enumerator has no text.
const char* sourceText(PingStatus status) {
    switch (status) {
    case PingStatus::Success:
        return QT_TRANSLATE_NOOP("PingStatus", "No error");
    case PingStatus::BufferTooSmall:
        return QT_TRANSLATE_NOOP("PingStatus", "Buffer too small");
    case PingStatus::DestNetUnreachable:
        return QT_TRANSLATE_NOOP("PingStatus", "Destination network unreachable");
    case PingStatus::DestHostUnreachable:
        return QT_TRANSLATE_NOOP("PingStatus", "Destination host unreachable");
    case PingStatus::DestProtocolUnreachable:
        return QT_TRANSLATE_NOOP("PingStatus", "Destination protocol unreachable");
    case PingStatus::DestPortUnreachable:
        return QT_TRANSLATE_NOOP("PingStatus", "Destination port unreachable");
    case PingStatus::NoResources:
        return QT_TRANSLATE_NOOP("PingStatus", "No resources");
    case PingStatus::BadOption:
        return QT_TRANSLATE_NOOP("PingStatus", "Bad option");
    case PingStatus::HardwareError:
        return QT_TRANSLATE_NOOP("PingStatus", "Hardware error");
    case PingStatus::PacketTooBig:
        return QT_TRANSLATE_NOOP("PingStatus", "Packet too big");
    case PingStatus::RequestTimedOut:
        return QT_TRANSLATE_NOOP("PingStatus", "Request timed out");
    case PingStatus::BadRequest:
        return QT_TRANSLATE_NOOP("PingStatus", "Bad request");
    case PingStatus::BadRoute:
        return QT_TRANSLATE_NOOP("PingStatus", "Bad route");
    case PingStatus::TTLExpiredTransit:
        return QT_TRANSLATE_NOOP("PingStatus", "TTL expired in transit");
    case PingStatus::TTLExpiredReassembly:
        return QT_TRANSLATE_NOOP("PingStatus", "TTL expired in reassembly");
    case PingStatus::ParameterProblem:
        return QT_TRANSLATE_NOOP("PingStatus", "Parameter problem");
    case PingStatus::SourceQuench:
        return QT_TRANSLATE_NOOP("PingStatus", "Source quench");
    case PingStatus::OptionTooBig:
        return QT_TRANSLATE_NOOP("PingStatus", "Option too big");
    case PingStatus::BadDestination:
        return QT_TRANSLATE_NOOP("PingStatus", "Bad Destination");
    case PingStatus::AddressDeleted:
        return QT_TRANSLATE_NOOP("PingStatus", "Address deleted");
    case PingStatus::SpecMTUChange:
        return QT_TRANSLATE_NOOP("PingStatus", "Spec MTU change");
    case PingStatus::MTUChange:
        return QT_TRANSLATE_NOOP("PingStatus", "MTU change");
    case PingStatus::GeneralFailure:
        return QT_TRANSLATE_NOOP("PingStatus", "General failure");
    case PingStatus::Pending:
        return QT_TRANSLATE_NOOP("PingStatus", "Pending");
    }
    // Reached by a value that is no enumerator, such as one cast from a number; null sends
    // PingStatusText to its numbered text.
    return nullptr;
}

} // namespace

std::string PingStatusText(PingStatus status) {
    if (const char* text = sourceText(status))
        return QCoreApplication::translate("PingStatus", text).toStdString();
    // The number goes in after translation, so one key serves every value and a translation has to
    // keep %1. Untranslated, the value 200 gives "ICMP error #200".
    return QCoreApplication::translate("PingStatus", "ICMP error #%1")
        .arg(unsigned(status))
        .toStdString();
}

namespace {

// ICMP message types (RFC 792).
constexpr std::uint8_t IcmpDestUnreachable = 3;
constexpr std::uint8_t IcmpSourceQuench = 4;
constexpr std::uint8_t IcmpTimeExceeded = 11;
constexpr std::uint8_t IcmpParameterProblem = 12;

// Destination unreachable, by code (RFC 792, RFC 1122, RFC 1812).
PingStatus unreachableStatus(std::uint8_t icmpCode) {
    // Network and host variants of one cause part here: code 9 is reported as the network, while
    // its host counterpart, 10, falls to the default.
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
    // Unassigned codes land here too, so code 200 also reads as host unreachable.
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
    // Any code but 1 counts as expired in transit, so an unexpected code still gives a
    // time-exceeded outcome.
    case IcmpTimeExceeded:
        // code 0: time to live exceeded in transit; 1: reassembly time exceeded
        return icmpCode == 1 ? PingStatus::TTLExpiredReassembly : PingStatus::TTLExpiredTransit;
    case IcmpParameterProblem:
        return PingStatus::ParameterProblem;
    // Types without a case, echo reply (0) among them, become a general failure; no path through
    // here gives Success.
    default:
        return PingStatus::GeneralFailure;
    }
}
