#include "core/ArpPacket.h"

#include <algorithm>

namespace {

constexpr std::uint16_t HardwareEthernet = 1;
constexpr std::uint16_t ProtocolIPv4 = 0x0800;
constexpr std::uint8_t EthernetLength = 6;
constexpr std::uint8_t IPv4Length = 4;
constexpr std::uint16_t OperationRequest = 1;
constexpr std::uint16_t OperationReply = 2;

// Reads big-endian fields in order; a read that would pass the end fails
// and leaves the cursor where it was.
class TFieldReader {
public:
    explicit TFieldReader(std::span<const std::uint8_t> data) : FData(data) {}

    bool Octet(std::uint8_t& value) {
        if (FData.size() - FCursor < 1)
            return false;
        value = FData[FCursor++];
        return true;
    }
    bool Word(std::uint16_t& value) {
        if (FData.size() - FCursor < 2)
            return false;
        value = static_cast<std::uint16_t>(FData[FCursor] << 8 | FData[FCursor + 1]);
        FCursor += 2;
        return true;
    }
    bool IPv4(TIPAddr& value) {
        if (FData.size() - FCursor < 4)
            return false;
        value = TIPAddr{FData[FCursor]} << 24 | TIPAddr{FData[FCursor + 1]} << 16 |
                TIPAddr{FData[FCursor + 2]} << 8 | TIPAddr{FData[FCursor + 3]};
        FCursor += 4;
        return true;
    }
    bool MAC(TMACAddress& value) {
        if (FData.size() - FCursor < value.size())
            return false;
        std::copy_n(FData.begin() + static_cast<std::ptrdiff_t>(FCursor), value.size(),
                    value.begin());
        FCursor += value.size();
        return true;
    }

private:
    std::span<const std::uint8_t> FData;
    std::size_t FCursor = 0;
};

void putWord(TArpPacket& packet, std::size_t at, std::uint16_t value) {
    packet[at] = static_cast<std::uint8_t>(value >> 8);
    packet[at + 1] = static_cast<std::uint8_t>(value);
}

void putIPv4(TArpPacket& packet, std::size_t at, TIPAddr value) {
    for (std::size_t i = 0; i < 4; ++i)
        packet[at + i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
}

} // namespace

TArpPacket BuildArpRequest(const TMACAddress& senderMAC, TIPAddr senderIP, TIPAddr targetIP) {
    TArpPacket packet{};
    putWord(packet, 0, HardwareEthernet);
    putWord(packet, 2, ProtocolIPv4);
    packet[4] = EthernetLength;
    packet[5] = IPv4Length;
    putWord(packet, 6, OperationRequest);
    std::copy(senderMAC.begin(), senderMAC.end(), packet.begin() + 8);
    putIPv4(packet, 14, senderIP);
    // Octets 18 to 23, the hardware address asked for, stay zero.
    putIPv4(packet, 24, targetIP);
    return packet;
}

TArpReply CheckArpReply(std::span<const std::uint8_t> packet, TIPAddr targetIP) {
    TFieldReader reader(packet);
    TArpReply reply;
    std::uint16_t hardware = 0;
    std::uint16_t protocol = 0;
    std::uint8_t hardwareLength = 0;
    std::uint8_t protocolLength = 0;
    std::uint16_t operation = 0;
    if (!reader.Word(hardware) || !reader.Word(protocol) || !reader.Octet(hardwareLength) ||
        !reader.Octet(protocolLength) || !reader.Word(operation))
        return reply;
    // Only with these lengths do the addresses sit where they are read below.
    if (hardware != HardwareEthernet || hardwareLength != EthernetLength) {
        reply.Check = TArpCheck::NotEthernet;
        return reply;
    }
    if (protocol != ProtocolIPv4 || protocolLength != IPv4Length) {
        reply.Check = TArpCheck::NotIPv4;
        return reply;
    }
    if (operation != OperationReply) {
        reply.Check = TArpCheck::NotReply;
        return reply;
    }
    TMACAddress senderMAC{};
    TIPAddr senderIP = 0;
    TMACAddress targetMAC{};
    TIPAddr repliedFor = 0;
    if (!reader.MAC(senderMAC) || !reader.IPv4(senderIP) || !reader.MAC(targetMAC) ||
        !reader.IPv4(repliedFor))
        return reply;
    if (senderIP != targetIP) {
        reply.Check = TArpCheck::OtherSender;
        return reply;
    }
    reply.Check = TArpCheck::Reply;
    reply.SenderMAC = senderMAC;
    return reply;
}
