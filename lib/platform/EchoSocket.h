// The ICMP socket behind Ping: sends one echo request at a time and reads the
// answer to it, from an ICMP datagram ("ping") socket where the system allows
// it, otherwise from a raw socket. It never waits: the caller watches
// handle() for readability (an ICMP error makes it readable too).
#pragma once

#include "core/EchoPinger.h"
#include "core/IcmpEcho.h"
#include "platform/FileDescriptor.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

class EchoSocket {
public:
    // Opens the socket. Nothing when neither kind of socket may be opened or
    // set up, and failure says why (where ping is not permitted, how to
    // allow it).
    static std::unique_ptr<EchoSocket> open(QString& failure);

    int handle() const { return m_socket.get(); }
    // True for a raw socket (no ping socket allowed).
    bool isRaw() const { return m_raw; }

    // Drops late answers to earlier requests, then sends one echo request
    // with dataSize data octets to destination (a network-order word).
    // Returns nothing once the request is out; otherwise the outcome, with
    // nothing sent: a request the system refused ("Bad Destination" for a
    // broadcast address), or cannotPing when the socket's options cannot be
    // set.
    std::optional<EchoOutcome> send(std::uint32_t destination, std::uint16_t dataSize,
                                    std::uint8_t ttl);
    // The request out once more, to another destination, with the answers
    // queued kept: one request asks many computers, and readAnswer tells
    // their replies apart by where they come from (an ICMP error counts
    // only for the last destination). Returns as send() does.
    std::optional<EchoOutcome> sendAgainTo(std::uint32_t destination);

    // Reads what the socket holds until the answer to the request out turns
    // up: its echo reply, or an ICMP error about it. Other messages are read
    // and dropped. Nothing when no answer is queued yet.
    std::optional<EchoOutcome> readAnswer();

private:
    EchoSocket(FileDescriptor socket, bool raw, std::uint16_t identifier);

    enum class Read { Empty, Other, Answer };
    Read readReply(EchoOutcome& answer);
    Read readError(EchoOutcome& answer);
    void discardPending();
    std::optional<EchoOutcome> sendRequest(std::uint32_t destination);
    EchoSocketKind kind() const { return m_raw ? EchoSocketKind::Raw : EchoSocketKind::Ping; }

    FileDescriptor m_socket;
    bool m_raw = false;
    EchoRequest m_request; // the request out; its sequence number counts the requests sent
    std::uint32_t m_destination = 0; // of the request out, network-order word
    std::int64_t m_sentAt = 0;       // monotonic nanoseconds
};
