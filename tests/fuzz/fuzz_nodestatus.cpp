// The whole check of one datagram received for a node-status query: a MAC
// address comes out only when every check passed, and it is the UNIT_ID the
// sender put in its STATISTICS. The computer's name read from it is the one
// its name table gives, read by fixed offsets.
// Input: the sender's IPv4 address (4 octets, big-endian), its port
// (2 octets, big-endian), then the datagram. The query went to 198.18.0.2
// with transaction id 0x1234.
#include "FuzzCheck.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

constexpr Ipv4Address TargetIP = 0xC6120002; // 198.18.0.2
constexpr std::uint16_t TransactionId = 0x1234;

std::uint16_t wordAt(std::string_view datagram, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(datagram[at]) << 8 |
                                      static_cast<std::uint8_t>(datagram[at + 1]));
}

// An independent verdict, by fixed offsets: the answer can only be accepted
// with the name "*" and no scope, so every field sits at a known place.
bool expectedAnswer(std::string_view d, Ipv4Address sourceIp, std::uint16_t sourcePort,
                    MacAddress& mac) {
    if (sourcePort != 137 || sourceIp != TargetIP)
        return false;
    if (d.size() < 57)
        return false;
    const std::uint16_t flags = wordAt(d, 2);
    if (wordAt(d, 0) != TransactionId || (flags & 0x8000) == 0 || (flags & 0x7800) != 0 ||
        (flags & 0x0400) == 0)
        return false;
    if (wordAt(d, 4) != 0 || wordAt(d, 6) != 1 || wordAt(d, 8) != 0 || wordAt(d, 10) != 0)
        return false;
    if (d[12] != 0x20 || d.substr(13, 32) != "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" || d[45] != 0)
        return false;
    if (wordAt(d, 46) != 0x0021 || wordAt(d, 48) != 0x0001)
        return false;
    const std::size_t numNames = static_cast<std::uint8_t>(d[56]);
    const std::size_t statistics = 57 + 18 * numNames;
    if (statistics + 46 > d.size())
        return false;
    bool any = false;
    for (std::size_t i = 0; i < 6; ++i) {
        mac[i] = static_cast<std::uint8_t>(d[statistics + i]);
        any = any || mac[i] != 0;
    }
    return any;
}

// The same fixed offsets for the name: the header and question as above,
// then the first whole unique entry with suffix 0x00, else 0x20.
std::string expectedName(std::string_view d) {
    if (d.size() < 57 || wordAt(d, 0) != TransactionId || (wordAt(d, 2) & 0xFC00) != 0x8400 ||
        wordAt(d, 4) != 0 || wordAt(d, 6) != 1 || wordAt(d, 8) != 0 || wordAt(d, 10) != 0 ||
        d[12] != 0x20 || d.substr(13, 32) != "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" || d[45] != 0 ||
        wordAt(d, 46) != 0x0021 || wordAt(d, 48) != 0x0001)
        return {};
    const std::size_t numNames = static_cast<std::uint8_t>(d[56]);
    std::string server;
    for (std::size_t i = 0; i < numNames && 57 + 18 * (i + 1) <= d.size(); ++i) {
        const std::string_view entry = d.substr(57 + 18 * i, 18);
        std::string name(entry.substr(0, 15));
        while (!name.empty() && name.back() == ' ')
            name.pop_back();
        bool printable = !name.empty();
        for (const char c : name)
            printable = printable && c >= 0x20 && c < 0x7F;
        if (!printable || (static_cast<std::uint8_t>(entry[16]) & 0x80) != 0)
            continue;
        if (entry[15] == 0x00)
            return name;
        if (entry[15] == 0x20 && server.empty())
            server = name;
    }
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    const Ipv4Address sourceIp = Ipv4Address{data[0]} << 24 | Ipv4Address{data[1]} << 16 |
                                 Ipv4Address{data[2]} << 8 | Ipv4Address{data[3]};
    const auto sourcePort = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
    const std::string_view datagram(reinterpret_cast<const char*>(data + 6), size - 6);

    const NodeStatusResult reply =
        checkNodeStatusReply(datagram, sourceIp, sourcePort, TransactionId, TargetIP);
    MacAddress expected{};
    const bool expectedOk = expectedAnswer(datagram, sourceIp, sourcePort, expected);
    FUZZ_CHECK(reply.ok == expectedOk);
    if (reply.ok) {
        FUZZ_CHECK(reply.failure.isEmpty());
        FUZZ_CHECK(reply.mac == expected);
    } else {
        FUZZ_CHECK(!reply.failure.isEmpty());
        FUZZ_CHECK(reply.mac == MacAddress{});
        // The sender is judged before the datagram.
        if (sourcePort != 137)
            FUZZ_CHECK(reply.failure ==
                       QStringLiteral("Incorrect Replaying Port: %1").arg(sourcePort));
        else if (sourceIp != TargetIP)
            FUZZ_CHECK(reply.failure ==
                       QStringLiteral("Incorrect Replaying Address: ") + ipToText(sourceIp));
    }
    FUZZ_CHECK(nodeStatusName(datagram, TransactionId) == expectedName(datagram));
    return 0;
}
