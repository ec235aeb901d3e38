// ICMP echo for Ping: the request this program sends, the checks a received
// echo reply must pass, and the match of the request an ICMP error quotes to
// the request out. Pure functions over octets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

constexpr std::size_t IcmpHeaderSize = 8;

// Where the octets come from. A ping socket hands over the ICMP message
// alone, having checked its checksum and put its own identifier in our
// request; a raw socket hands over the IPv4 header too, and every echo reply
// that reaches this computer.
enum class EchoSocketKind : std::uint8_t { Ping, Raw };

// The request out, as its answer must name it.
struct EchoRequest {
    std::uint16_t identifier = 0;
    std::uint16_t sequence = 0;
    std::uint16_t dataSize = 0; // data octets after the ICMP header
};

// The Internet checksum: the ones' complement of the ones' complement sum of
// the octets taken as big-endian words, an odd last octet padded with zero.
// Over a message that holds its own checksum it is zero.
std::uint16_t internetChecksum(std::span<const std::uint8_t> octets);

// The echo request: type 8, code 0, checksum, identifier, sequence number,
// then dataSize data octets of a fixed pattern that the reply must carry back.
std::vector<std::uint8_t> buildEchoRequest(const EchoRequest& request);

struct EchoReply {
    std::uint16_t dataSize = 0; // data octets in the reply
    int ttl = -1;               // from the IPv4 header on a raw socket, else -1
};

// The reply to request in one datagram received, or nothing for any other
// message: not an echo reply, another program's (raw socket only), the late
// answer to an earlier request, a damaged one (raw socket only: a ping
// socket checks the checksum itself), one whose data is not the request's,
// or octets that end inside a header.
std::optional<EchoReply> readEchoReply(std::span<const std::uint8_t> received, EchoSocketKind kind,
                                       const EchoRequest& request);

// Whether an ICMP error is about request, from the start of the request it
// quotes: the ICMP header on (the IPv4 header before it is left off where the
// system queues the error), possibly cut after the header.
bool quotesEchoRequest(std::span<const std::uint8_t> quote, EchoSocketKind kind,
                       const EchoRequest& request);
