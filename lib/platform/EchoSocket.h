// The ICMP socket behind Ping: sends one echo request at a time and reads the
// answer to it, from an ICMP datagram ("ping") socket where the system allows
// it, otherwise from a raw socket. It never waits: the caller watches
// handle() for readability (an ICMP error makes it readable too).
#pragma once

#include "platform/PingStatus.h"

#include <cstdint>
#include <optional>

// The answer to the request out: its echo reply, or an ICMP error about it.
struct EchoAnswer {
    PingStatus status = PingStatus::Success; // Success for the echo reply
    std::uint32_t from = 0;                  // who answered, network-order word
    std::uint32_t roundTripMs = 0;
    std::uint16_t dataSize = 0; // data octets in the reply; 0 for an error
    std::uint8_t ttl = 0;       // the answer's time to live
};

class EchoSocket {
public:
    // Opens the socket. Throws ESocketException when neither kind of socket
    // may be opened, with a message that says how to allow ping.
    EchoSocket();
    ~EchoSocket();
    EchoSocket(const EchoSocket&) = delete;
    EchoSocket& operator=(const EchoSocket&) = delete;

    int handle() const { return FHandle; }
    // True for a raw socket (no ping socket allowed).
    bool isRaw() const { return FRaw; }

    // Drops late answers to earlier requests, then sends one echo request
    // with dataSize data octets to destination (a network-order word).
    // Returns nothing once the request is out; otherwise the outcome of a
    // request the system refused: BadDestination for a broadcast address,
    // with nothing sent. Throws ESocketException when the socket's options
    // cannot be set.
    std::optional<PingStatus> send(std::uint32_t destination, std::uint16_t dataSize,
                                   std::uint8_t ttl);

    // Reads what the socket holds until the answer to the request out turns
    // up; other messages are read and dropped. Nothing when no answer is
    // queued yet.
    std::optional<EchoAnswer> readAnswer();

private:
    enum class TRead { Empty, Other, Answer };
    TRead readReply(EchoAnswer& answer);
    TRead readError(EchoAnswer& answer);
    void discardPending();

    int FHandle = -1;
    bool FRaw = false;
    std::uint16_t FIdentifier = 0;
    std::uint16_t FSequence = 0;
    std::uint16_t FSize = 0;        // data octets of the request out
    std::uint32_t FDestination = 0; // of the request out, network-order word
    std::int64_t FSentAt = 0;       // monotonic nanoseconds
};
