/*
 * Builds ARP requests for IPv4 over Ethernet and sorts received packets by whether they answer
 * one. The bytes start at the ARP header itself, with no Ethernet frame header before it. Received
 * packets first pass checkHeader, and only then are the address fields read, since until then they
 * may lie past the end or at other offsets. The public checks differ in how much they compare
 * after that: the sender's IP alone, the full addressing of an answer, or the sender of a request.
 */
#include "core/ArpPacket.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr quint16 HardwareEthernet = 1;
constexpr quint16 ProtocolIPv4 = 0x0800;
constexpr quint8 EthernetLength = 6;
constexpr quint8 IPv4Length = 4;
constexpr quint16 OperationRequest = 1;
constexpr quint16 OperationReply = 2;

// Where each field starts. The fixed header's eight octets say how long the
// addresses after them are; only with Ethernet and IPv4 lengths do they
// start where these offsets say.
enum Offset : std::size_t {
    HardwareTypeAt = 0,
    ProtocolTypeAt = 2,
    HardwareLengthAt = 4,
    ProtocolLengthAt = 5,
    OperationAt = 6,
    FixedHeaderSize = 8,
    // Each offset is the one before plus its field's length: 8 + 6 = 14, 14 + 4 = 18, 18 + 6 = 24.
    SenderMACAt = 8,
    SenderIPAt = 14,
    TargetMACAt = 18,
    TargetIPAt = 24,
};

} // namespace

ArpPacket buildArpRequest(const MacAddress& senderMac, Ipv4Address senderIp, Ipv4Address targetIp) {
    ArpPacket packet{};
    qToBigEndian<quint16>(HardwareEthernet, packet.data() + HardwareTypeAt);
    qToBigEndian<quint16>(ProtocolIPv4, packet.data() + ProtocolTypeAt);
    packet[HardwareLengthAt] = EthernetLength;
    packet[ProtocolLengthAt] = IPv4Length;
    qToBigEndian<quint16>(OperationRequest, packet.data() + OperationAt);
    std::copy(senderMac.begin(), senderMac.end(), packet.begin() + SenderMACAt);
    // Offset 14 is no multiple of 4; Qt's endian functions accept unaligned pointers, where a
    // direct 32-bit store would not be portable.
    qToBigEndian<quint32>(senderIp, packet.data() + SenderIPAt);
    // The hardware address asked for, at TargetMACAt, stays zero.
    qToBigEndian<quint32>(targetIp, packet.data() + TargetIPAt);
    return packet;
}

namespace {

// The checks of the fixed header for operation, then the whole packet's
// length: Reply when it passed them all.
ArpCheck checkHeader(std::span<const std::uint8_t> packet, quint16 operation) {
    // Guards the reads of the fixed header below; the addresses need the longer check at the end.
    if (packet.size() < FixedHeaderSize)
        return ArpCheck::TooShort;
    const std::uint8_t* data = packet.data();
    if (qFromBigEndian<quint16>(data + HardwareTypeAt) != HardwareEthernet ||
        data[HardwareLengthAt] != EthernetLength)
        return ArpCheck::NotEthernet;
    if (qFromBigEndian<quint16>(data + ProtocolTypeAt) != ProtocolIPv4 ||
        data[ProtocolLengthAt] != IPv4Length)
        return ArpCheck::NotIPv4;
    if (qFromBigEndian<quint16>(data + OperationAt) != operation)
        return ArpCheck::NotReply;
    // Tested last, so a truncated packet of another kind is reported by its kind, and TooShort
    // here means a matching header with its addresses cut off.
    if (packet.size() < ArpPacketSize)
        return ArpCheck::TooShort;
    return ArpCheck::Reply;
}

// The checks of the fixed header, then the whole packet's length.
ArpReply checkAnyArpReply(std::span<const std::uint8_t> packet) {
    ArpReply reply;
    reply.check = checkHeader(packet, OperationReply);
    // After a failed check the addresses are not read, as the packet may not contain them.
    if (reply.check != ArpCheck::Reply)
        return reply;
    const std::uint8_t* data = packet.data();
    reply.senderIp = qFromBigEndian<quint32>(data + SenderIPAt);
    std::copy_n(data + SenderMACAt, reply.senderMac.size(), reply.senderMac.begin());
    return reply;
}

// A fresh result carries the reason alone, so the sender's addresses of a refused packet do not
// reach the caller.
ArpReply rejected(ArpCheck check) {
    ArpReply reply;
    reply.check = check;
    return reply;
}

} // namespace

// Compares only the sender's IP address; whom the reply was sent to and whether its MAC suits an
// adapter are left to checkArpAnswer.
ArpReply checkArpReply(std::span<const std::uint8_t> packet, Ipv4Address targetIp) {
    const ArpReply reply = checkAnyArpReply(packet);
    if (reply.check == ArpCheck::Reply && reply.senderIp != targetIp)
        return rejected(ArpCheck::OtherSender);
    return reply;
}

ArpReply checkArpAnswer(std::span<const std::uint8_t> packet, Ipv4Address askerIp,
                        const MacAddress& askerMac) {
    const ArpReply reply = checkAnyArpReply(packet);
    if (reply.check != ArpCheck::Reply)
        return reply;
    const std::uint8_t* data = packet.data();
    const Ipv4Address targetIp = qFromBigEndian<quint32>(data + TargetIPAt);
    // The order decides the reason given: a packet with the asker's address as both sender and
    // target is Gratuitous, not ClaimsAsker.
    if (reply.senderIp == targetIp)
        return rejected(ArpCheck::Gratuitous);
    // Comes before the test of the target, so a reply claiming the asker's address is reported as
    // such even when it was sent to another computer.
    if (reply.senderIp == askerIp)
        return rejected(ArpCheck::ClaimsAsker);
    if (targetIp != askerIp || !std::equal(askerMac.begin(), askerMac.end(), data + TargetMACAt))
        return rejected(ArpCheck::NotForUs);
    if (!isAdapterMac(reply.senderMac))
        return rejected(ArpCheck::NoAdapterSender);
    return reply;
}

std::optional<Ipv4Address> arpRequestTarget(std::span<const std::uint8_t> packet,
                                            Ipv4Address askerIp, const MacAddress& askerMac) {
    // Reply here means only that the header passed, in this case as a request.
    if (checkHeader(packet, OperationRequest) != ArpCheck::Reply)
        return std::nullopt;
    const std::uint8_t* data = packet.data();
    // Both sender addresses must be the asker's, so a request from another computer, or one
    // sharing just the IP address, gives no target.
    if (qFromBigEndian<quint32>(data + SenderIPAt) != askerIp ||
        !std::equal(askerMac.begin(), askerMac.end(), data + SenderMACAt))
        return std::nullopt;
    return qFromBigEndian<quint32>(data + TargetIPAt);
}
