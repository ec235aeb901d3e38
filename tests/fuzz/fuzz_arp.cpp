// The checks of one packet received for an ARP request to 198.18.0.2, and
// as an answer to any request of 198.18.0.1 (02:00:5e:00:00:01): a
// hardware address comes out only when every check passed, and it is the
// sender's. The request built from the input's first octets carries them
// at the fixed offsets of the format, and is read back as a request for
// its target.
// Input: the packet, without its Ethernet header.
#include "FuzzCheck.h"
#include "core/ArpPacket.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

constexpr Ipv4Address TargetIP = 0xC6120002; // 198.18.0.2
constexpr Ipv4Address AskerIP = 0xC6120001;  // 198.18.0.1
constexpr MacAddress AskerMAC{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01};

std::uint16_t wordAt(const std::uint8_t* data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

Ipv4Address addressAt(const std::uint8_t* data, std::size_t at) {
    return Ipv4Address{data[at]} << 24 | Ipv4Address{data[at + 1]} << 16 |
           Ipv4Address{data[at + 2]} << 8 | Ipv4Address{data[at + 3]};
}

// An independent verdict by fixed offsets, in the order of the fields.
ArpCheck expectedCheck(const std::uint8_t* data, std::size_t size) {
    if (size < 8)
        return ArpCheck::TooShort;
    if (wordAt(data, 0) != 1 || data[4] != 6)
        return ArpCheck::NotEthernet;
    if (wordAt(data, 2) != 0x0800 || data[5] != 4)
        return ArpCheck::NotIPv4;
    if (wordAt(data, 6) != 2)
        return ArpCheck::NotReply;
    if (size < 28)
        return ArpCheck::TooShort;
    if (addressAt(data, 14) != TargetIP)
        return ArpCheck::OtherSender;
    return ArpCheck::Reply;
}

// The same for an answer to any request of the asker's.
ArpCheck expectedAnswer(const std::uint8_t* data, std::size_t size) {
    const ArpCheck header = expectedCheck(data, size);
    if (header != ArpCheck::Reply && header != ArpCheck::OtherSender)
        return header;
    if (addressAt(data, 14) == addressAt(data, 24))
        return ArpCheck::Gratuitous;
    if (addressAt(data, 14) == AskerIP)
        return ArpCheck::ClaimsAsker;
    if (addressAt(data, 24) != AskerIP || !std::equal(AskerMAC.begin(), AskerMAC.end(), data + 18))
        return ArpCheck::NotForUs;
    // A group address has the first octet's lowest bit; zero has no bit.
    if ((data[8] & 1) != 0 ||
        std::all_of(data + 8, data + 14, [](std::uint8_t o) { return o == 0; }))
        return ArpCheck::NoAdapterSender;
    return ArpCheck::Reply;
}

// Whether the packet is a request of the asker's, by fixed offsets.
bool expectedRequest(const std::uint8_t* data, std::size_t size) {
    return size >= 28 && wordAt(data, 0) == 1 && data[4] == 6 && wordAt(data, 2) == 0x0800 &&
           data[5] == 4 && wordAt(data, 6) == 1 && addressAt(data, 14) == AskerIP &&
           std::equal(AskerMAC.begin(), AskerMAC.end(), data + 8);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const ArpReply reply = checkArpReply({data, size}, TargetIP);
    FUZZ_CHECK(reply.check == expectedCheck(data, size));
    if (reply.check == ArpCheck::Reply)
        FUZZ_CHECK(std::equal(reply.senderMac.begin(), reply.senderMac.end(), data + 8));
    else
        FUZZ_CHECK(reply.senderMac == MacAddress{});

    const ArpReply answer = checkArpAnswer({data, size}, AskerIP, AskerMAC);
    FUZZ_CHECK(answer.check == expectedAnswer(data, size));
    if (answer.check == ArpCheck::Reply)
        FUZZ_CHECK(std::equal(answer.senderMac.begin(), answer.senderMac.end(), data + 8) &&
                   answer.senderIp == addressAt(data, 14));
    else
        FUZZ_CHECK(answer.senderMac == MacAddress{} && answer.senderIp == 0);

    const std::optional<Ipv4Address> asked = arpRequestTarget({data, size}, AskerIP, AskerMAC);
    FUZZ_CHECK(asked.has_value() == expectedRequest(data, size));
    FUZZ_CHECK(!asked || *asked == addressAt(data, 24));

    if (size >= 14) {
        MacAddress mac{};
        std::copy_n(data, mac.size(), mac.begin());
        const Ipv4Address sender = addressAt(data, 6);
        const Ipv4Address target = addressAt(data, 10);
        const ArpPacket request = buildArpRequest(mac, sender, target);
        FUZZ_CHECK(wordAt(request.data(), 0) == 1 && wordAt(request.data(), 2) == 0x0800);
        FUZZ_CHECK(request[4] == 6 && request[5] == 4 && wordAt(request.data(), 6) == 1);
        FUZZ_CHECK(std::equal(mac.begin(), mac.end(), request.begin() + 8));
        FUZZ_CHECK(addressAt(request.data(), 14) == sender);
        FUZZ_CHECK(std::all_of(request.begin() + 18, request.begin() + 24,
                               [](std::uint8_t octet) { return octet == 0; }));
        FUZZ_CHECK(addressAt(request.data(), 24) == target);
        // A request never passes for the reply it asks for.
        FUZZ_CHECK(checkArpReply(request, target).check == ArpCheck::NotReply);
        FUZZ_CHECK(arpRequestTarget(request, sender, mac) == target);
    }
    return 0;
}
