// One ICMP echo request and its answer: what Ping needs from the system.
// The wait runs in the event loop; the outcome arrives as a signal.
#pragma once

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>

struct EchoOutcome {
    bool replied = false;
    std::uint32_t from = 0; // the reply's source, host order
    std::uint32_t roundTripMs = 0;
    std::uint16_t dataSize = 0; // data octets in the reply
    std::uint8_t ttl = 0;
    QString failure; // the status text when no reply came
    // No request could be sent at all: the system refuses this program a
    // socket for it, and a second try would fare no better.
    bool cannotPing = false;
};
Q_DECLARE_METATYPE(EchoOutcome)

class EchoPinger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends one echo request with dataSize data octets and waits up to
    // timeoutMs for the reply or an ICMP error about it. finished() follows
    // once, never from inside this call, unless cancel() comes first; a
    // destination no request can go to, or a socket that may not be opened,
    // finishes with the reason as failure.
    virtual void ping(std::uint32_t address, std::uint16_t dataSize, std::uint8_t ttl,
                      int timeoutMs) = 0;
    // Ends the wait: no outcome follows. Harmless when none is under way.
    virtual void cancel() = 0;

signals:
    void finished(const EchoOutcome& outcome);
};
