// The checks of one datagram received for an echo request, and of the quote
// of an ICMP error: an answer comes out exactly when an independent reading
// by fixed offsets accepts it. The request built from the input's numbers
// holds them at the format's offsets, sums to a zero checksum, and its
// echo reads back as the reply to it from either kind of socket.
// Input: control octet (bit 0: a raw socket), sequence number (2 octets),
// data size (1 octet), then the datagram. The request out has identifier
// 0x1234.
#include "FuzzCheck.h"
#include "core/IcmpEcho.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

constexpr std::uint16_t Identifier = 0x1234;

std::uint16_t wordAt(const std::uint8_t* data, std::size_t at) {
    return static_cast<std::uint16_t>(data[at] << 8 | data[at + 1]);
}

// The ones' complement sum, folded, written apart from the code under test.
std::uint16_t oracleChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum += i % 2 == 0 ? std::uint64_t{data[i]} << 8 : data[i];
    while (sum > 0xFFFF)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum & 0xFFFF);
}

struct Expected {
    bool accepted = false;
    std::size_t dataSize = 0;
    int ttl = -1;
};

Expected expectedReply(const std::uint8_t* data, std::size_t size, bool raw,
                       const EchoRequest& request) {
    Expected expected;
    std::size_t at = 0;
    if (raw) {
        if (size < 20)
            return expected;
        at = std::size_t(data[0] % 16) * 4;
        if (at < 20 || size < at + 8 || oracleChecksum(data + at, size - at) != 0 ||
            wordAt(data, at + 4) != Identifier)
            return expected;
        expected.ttl = data[8];
    } else if (size < 8) {
        return expected;
    }
    if (data[at] != 0 || wordAt(data, at + 6) != request.sequence ||
        size - at - 8 != request.dataSize)
        return expected;
    for (std::size_t i = 0; i < request.dataSize; ++i)
        if (data[at + 8 + i] != 'a' + i % 23)
            return expected;
    expected.accepted = true;
    expected.dataSize = request.dataSize;
    return expected;
}

bool expectedQuote(const std::uint8_t* data, std::size_t size, bool raw,
                   const EchoRequest& request) {
    return size >= 8 && data[0] == 8 && wordAt(data, 6) == request.sequence &&
           (!raw || wordAt(data, 4) == Identifier);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4)
        return 0;
    const bool raw = (data[0] & 1) != 0;
    const EchoSocketKind kind = raw ? EchoSocketKind::Raw : EchoSocketKind::Ping;
    const EchoRequest request{Identifier, wordAt(data, 1), data[3]};
    const std::uint8_t* datagram = data + 4;
    const std::size_t length = size - 4;

    const std::optional<EchoReply> reply = readEchoReply({datagram, length}, kind, request);
    const Expected expected = expectedReply(datagram, length, raw, request);
    FUZZ_CHECK(reply.has_value() == expected.accepted);
    if (reply) {
        FUZZ_CHECK(reply->dataSize == expected.dataSize);
        FUZZ_CHECK(reply->ttl == expected.ttl);
    }
    FUZZ_CHECK(quotesEchoRequest({datagram, length}, kind, request) ==
               expectedQuote(datagram, length, raw, request));
    FUZZ_CHECK(internetChecksum({datagram, length}) == oracleChecksum(datagram, length));

    const std::vector<std::uint8_t> built = buildEchoRequest(request);
    FUZZ_CHECK(built.size() == 8 + std::size_t{request.dataSize});
    FUZZ_CHECK(built[0] == 8 && built[1] == 0);
    FUZZ_CHECK(wordAt(built.data(), 4) == Identifier &&
               wordAt(built.data(), 6) == request.sequence);
    FUZZ_CHECK(oracleChecksum(built.data(), built.size()) == 0);
    // An error quoting the request is about it, from either kind of socket.
    FUZZ_CHECK(quotesEchoRequest(built, EchoSocketKind::Raw, request));
    FUZZ_CHECK(quotesEchoRequest(built, EchoSocketKind::Ping, request));
    // A request never passes for its own reply.
    FUZZ_CHECK(!readEchoReply(built, EchoSocketKind::Ping, request));

    // The echo of the request: type 0, checksum made good again.
    std::vector<std::uint8_t> echo = built;
    echo[0] = 0;
    echo[2] = echo[3] = 0;
    const std::uint16_t sum = oracleChecksum(echo.data(), echo.size());
    echo[2] = static_cast<std::uint8_t>(sum >> 8);
    echo[3] = static_cast<std::uint8_t>(sum);
    const std::optional<EchoReply> fromPing = readEchoReply(echo, EchoSocketKind::Ping, request);
    FUZZ_CHECK(fromPing && fromPing->dataSize == request.dataSize && fromPing->ttl == -1);
    // The same behind an IPv4 header with options; the TTL comes from it.
    std::vector<std::uint8_t> packet(24, 0);
    packet[0] = 0x46;
    packet[8] = data[0];
    packet.insert(packet.end(), echo.begin(), echo.end());
    const std::optional<EchoReply> fromRaw = readEchoReply(packet, EchoSocketKind::Raw, request);
    FUZZ_CHECK(fromRaw && fromRaw->dataSize == request.dataSize && fromRaw->ttl == data[0]);
    return 0;
}
