#include "core/EchoStatusText.h"

#include <QCoreApplication>

#include <cerrno>

namespace {

// The texts keep the context they have always been translated in.
QString text(const char* sourceText) {
    return QCoreApplication::translate("EchoStatus", sourceText);
}

// The texts an ICMP error and a refused send have in common.
QString netUnreachableText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "Destination network unreachable"));
}

QString hostUnreachableText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "Destination host unreachable"));
}

QString packetTooBigText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "Packet too big"));
}

QString generalFailureText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "General failure"));
}

// ICMP message types (RFC 792).
constexpr std::uint8_t IcmpDestUnreachable = 3;
constexpr std::uint8_t IcmpSourceQuench = 4;
constexpr std::uint8_t IcmpTimeExceeded = 11;
constexpr std::uint8_t IcmpParameterProblem = 12;

// Destination unreachable, by code (RFC 792, RFC 1122, RFC 1812).
QString unreachableText(std::uint8_t icmpCode) {
    switch (icmpCode) {
    case 0:  // network unreachable
    case 6:  // destination network unknown
    case 9:  // network administratively prohibited
    case 11: // network unreachable for the type of service
        return netUnreachableText();
    case 2:
        return text(QT_TRANSLATE_NOOP("EchoStatus", "Destination protocol unreachable"));
    case 3:
        return text(QT_TRANSLATE_NOOP("EchoStatus", "Destination port unreachable"));
    case 4: // fragmentation needed and don't-fragment set
        return packetTooBigText();
    case 5: // source route failed
        return text(QT_TRANSLATE_NOOP("EchoStatus", "Bad route"));
    default: // host unreachable, unknown, isolated, prohibited (1, 7, 8, 10, 12, 13, ...)
        return hostUnreachableText();
    }
}

} // namespace

QString icmpStatusText(std::uint8_t icmpType, std::uint8_t icmpCode) {
    switch (icmpType) {
    case IcmpDestUnreachable:
        return unreachableText(icmpCode);
    case IcmpSourceQuench:
        return text(QT_TRANSLATE_NOOP("EchoStatus", "Source quench"));
    case IcmpTimeExceeded:
        // code 0: time to live exceeded in transit; 1: reassembly time exceeded
        return icmpCode == 1 ? text(QT_TRANSLATE_NOOP("EchoStatus", "TTL expired in reassembly"))
                             : text(QT_TRANSLATE_NOOP("EchoStatus", "TTL expired in transit"));
    case IcmpParameterProblem:
        return text(QT_TRANSLATE_NOOP("EchoStatus", "Parameter problem"));
    default:
        return generalFailureText();
    }
}

QString sendErrorStatusText(int errnoValue) {
    switch (errnoValue) {
    case EACCES: // a broadcast address: nothing was sent
        return badDestinationStatusText();
    case ENETUNREACH: // no route to the destination's network
        return netUnreachableText();
    case EHOSTUNREACH: // an unreachable or prohibit route, or the neighbour did not answer
        return hostUnreachableText();
    case EMSGSIZE: // beyond the path MTU with don't-fragment set, or beyond 64 KiB
        return packetTooBigText();
    case ENOBUFS: // out of memory for the packet, or the send queue is full
    case ENOMEM:
    case EAGAIN:
        return text(QT_TRANSLATE_NOOP("EchoStatus", "No resources"));
    default: // EPERM: a firewall rule refused it; anything else has no better text
        return generalFailureText();
    }
}

QString badDestinationStatusText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "Bad Destination"));
}

QString timedOutStatusText() {
    return text(QT_TRANSLATE_NOOP("EchoStatus", "Request timed out"));
}
