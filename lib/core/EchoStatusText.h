// The status texts of a ping that brought no echo reply, made straight from
// what happened to the request.
#pragma once

#include <QString>

#include <cstdint>

// An ICMP error message about the request, by its type and code as received.
QString icmpStatusText(std::uint8_t icmpType, std::uint8_t icmpCode);

// A request the system would not send, by the errno of the send (EACCES: a
// broadcast address), or an error it queued while sending.
QString sendErrorStatusText(int errnoValue);

// An address no request can go to (0.0.0.0, 255.255.255.255).
QString badDestinationStatusText();

// No answer within the time allowed.
QString timedOutStatusText();
