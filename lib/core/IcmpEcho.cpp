/*
 * Builds an echo request and recognises what comes back for it, keeping no state: the caller
 * passes the same EchoRequest to build the packet and to judge replies and quoted errors. A reply
 * must match in type, sequence number and data, and on a raw socket also in checksum and
 * identifier.
 */
#include "core/IcmpEcho.h"

#include <QtEndian>

namespace {

constexpr std::uint8_t TypeEchoReply = 0;
constexpr std::uint8_t TypeEchoRequest = 8;
constexpr std::size_t IpHeaderMinSize = 20;

// Where each field starts, in the ICMP header and in the IPv4 header.
enum Offset : std::size_t {
    TypeAt = 0,
    CodeAt = 1,
    ChecksumAt = 2,
    IdentifierAt = 4,
    SequenceAt = 6,
    IpVersionAndLengthAt = 0,
    IpTtlAt = 8,
};

// The request's data octets; a reply carries them back unchanged.
std::uint8_t requestDataOctet(std::size_t index) {
    // Runs from 'a' to 'w' and starts over: octet 22 is 'w', octet 23 is 'a' again.
    return static_cast<std::uint8_t>('a' + index % 23);
}

bool carriesRequestData(std::span<const std::uint8_t> data, std::size_t requestSize) {
    if (data.size() != requestSize)
        return false;
    for (std::size_t i = 0; i < data.size(); ++i)
        if (data[i] != requestDataOctet(i))
            return false;
    return true;
}

} // namespace

std::uint16_t internetChecksum(std::span<const std::uint8_t> octets) {
    const std::size_t length = octets.size();
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < length; i += 2)
        sum += qFromBigEndian<std::uint16_t>(octets.data() + i);
    if (length % 2 != 0)
        sum += static_cast<std::uint32_t>(octets[length - 1] << 8);
    // Folds the carries back in until none is left. One pass may not do: 0x1FFFF gives 0x10000,
    // which needs a second pass to become 1.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

std::vector<std::uint8_t> buildEchoRequest(const EchoRequest& request) {
    std::vector<std::uint8_t> packet(IcmpHeaderSize + request.dataSize);
    packet[TypeAt] = TypeEchoRequest;
    packet[CodeAt] = 0;
    // A ping socket puts its own identifier here.
    qToBigEndian<std::uint16_t>(request.identifier, packet.data() + IdentifierAt);
    qToBigEndian<std::uint16_t>(request.sequence, packet.data() + SequenceAt);
    for (std::size_t i = IcmpHeaderSize; i < packet.size(); ++i)
        packet[i] = requestDataOctet(i - IcmpHeaderSize);
    // Comes last because the sum covers the whole packet, with its own field still zero from the
    // vector's initialisation.
    qToBigEndian<std::uint16_t>(internetChecksum(packet), packet.data() + ChecksumAt);
    return packet;
}

std::optional<EchoReply> readEchoReply(std::span<const std::uint8_t> received, EchoSocketKind kind,
                                       const EchoRequest& request) {
    EchoReply reply;
    std::span<const std::uint8_t> icmp = received;
    if (kind == EchoSocketKind::Raw) {
        if (received.size() < IpHeaderMinSize)
            return std::nullopt;
        // The low four bits count 32-bit words: 0x45 gives 5 * 4 = 20 octets. Options make the
        // header longer, so the ICMP part has no fixed start.
        const std::size_t ipHeaderSize = std::size_t(received[IpVersionAndLengthAt] & 0x0F) * 4;
        // Guarantees a full ICMP header after the IPv4 one, which the subspan and the field reads
        // below rely on.
        if (ipHeaderSize < IpHeaderMinSize || received.size() < ipHeaderSize + IcmpHeaderSize)
            return std::nullopt;
        reply.ttl = received[IpTtlAt];
        icmp = received.subspan(ipHeaderSize);
        if (internetChecksum(icmp) != 0)
            return std::nullopt;
        if (qFromBigEndian<std::uint16_t>(icmp.data() + IdentifierAt) != request.identifier)
            return std::nullopt; // another program's echo
    } else if (received.size() < IcmpHeaderSize) {
        return std::nullopt;
    }
    if (icmp[TypeAt] != TypeEchoReply ||
        qFromBigEndian<std::uint16_t>(icmp.data() + SequenceAt) != request.sequence)
        return std::nullopt; // not an echo reply, or the late answer to an earlier request
    // Another host's message made to look like the answer to this request.
    const std::span<const std::uint8_t> data = icmp.subspan(IcmpHeaderSize);
    if (!carriesRequestData(data, request.dataSize))
        return std::nullopt;
    reply.dataSize = static_cast<std::uint16_t>(data.size());
    return reply;
}

bool quotesEchoRequest(std::span<const std::uint8_t> quote, EchoSocketKind kind,
                       const EchoRequest& request) {
    // Only header fields are compared, since the quote may be cut before the data.
    if (quote.size() < IcmpHeaderSize || quote[TypeAt] != TypeEchoRequest ||
        qFromBigEndian<std::uint16_t>(quote.data() + SequenceAt) != request.sequence)
        return false;
    // On a ping socket the identifier sent is the system's, not request.identifier, so comparing
    // it would turn away errors that do belong to the request.
    return kind != EchoSocketKind::Raw ||
           qFromBigEndian<std::uint16_t>(quote.data() + IdentifierAt) == request.identifier;
}
