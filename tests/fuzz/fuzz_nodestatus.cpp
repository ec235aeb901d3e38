// The whole check of one datagram received for a node-status query: a MAC
// address comes out only when every check passed, and it is the UNIT_ID the
// sender put in its STATISTICS. The computer's name read from it is the one
// its name table gives, read by fixed offsets, its octets decoded apart from
// the code under test (UTF-8 by hand, code page 850 by iconv).
// Input: the sender's IPv4 address (4 octets, big-endian), its port
// (2 octets, big-endian), then the datagram. The query went to 198.18.0.2
// with transaction id 0x1234.
#include "FuzzCheck.h"
#include "core/ForeignText.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"

#include <QString>

#include <iconv.h>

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

// The code points of strict UTF-8 (RFC 3629: no overlong form, no
// surrogate, nothing past U+10FFFF), or false.
bool decodeUtf8(std::string_view octets, std::u32string& points) {
    for (std::size_t i = 0; i < octets.size();) {
        const auto lead = static_cast<std::uint8_t>(octets[i]);
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        if (length == 0 || octets.size() - i < length)
            return false;
        char32_t point = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<std::uint8_t>(octets[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = point << 6 | (next & 0x3F);
        }
        const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < least[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        points += point;
        i += length;
    }
    return true;
}

// iconv's code page 850: each of its octets is one character.
std::u32string fromCodePage850(std::string_view octets) {
    const iconv_t convert = iconv_open("UTF-32LE", "CP850");
    FUZZ_CHECK(convert != reinterpret_cast<iconv_t>(-1));
    std::string in(octets);
    std::u32string out(octets.size(), U'\0');
    char* from = in.data();
    auto* to = reinterpret_cast<char*>(out.data());
    std::size_t fromLeft = in.size();
    std::size_t toLeft = out.size() * sizeof(char32_t);
    FUZZ_CHECK(iconv(convert, &from, &fromLeft, &to, &toLeft) == 0 && fromLeft == 0 && toLeft == 0);
    iconv_close(convert);
    return out;
}

// One entry's 15 octets: up to the first NUL, trailing blanks off, UTF-8 or
// else code page 850; empty when nothing is left. (Which names can be shown
// is fuzz_names's to check.)
QString typedName(std::string_view octets) {
    octets = octets.substr(0, octets.find('\0'));
    while (!octets.empty() && octets.back() == ' ')
        octets.remove_suffix(1);
    std::u32string points;
    if (!decodeUtf8(octets, points))
        points = fromCodePage850(octets);
    return QString::fromUcs4(points.data(), static_cast<qsizetype>(points.size()));
}

// The same fixed offsets for the name: the header and question as above,
// NUM_NAMES whole entries and STATISTICS inside the datagram, then the first
// unique entry with suffix 0x00, else 0x20, that names someone by a name
// that can be shown; dropped tells whether one that cannot was passed over.
QString expectedName(std::string_view d, bool& dropped) {
    dropped = false;
    if (d.size() < 57 || wordAt(d, 0) != TransactionId || (wordAt(d, 2) & 0xFC00) != 0x8400 ||
        wordAt(d, 4) != 0 || wordAt(d, 6) != 1 || wordAt(d, 8) != 0 || wordAt(d, 10) != 0 ||
        d[12] != 0x20 || d.substr(13, 32) != "CKAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA" || d[45] != 0 ||
        wordAt(d, 46) != 0x0021 || wordAt(d, 48) != 0x0001)
        return {};
    const std::size_t numNames = static_cast<std::uint8_t>(d[56]);
    if (57 + 18 * numNames + 46 > d.size())
        return {};
    QString server;
    for (std::size_t i = 0; i < numNames; ++i) {
        const std::string_view entry = d.substr(57 + 18 * i, 18);
        if ((static_cast<std::uint8_t>(entry[16]) & 0x80) != 0 ||
            (entry[15] != 0x00 && entry[15] != 0x20))
            continue;
        const QString name = typedName(entry.substr(0, 15));
        if (name.isEmpty() || (entry[15] == 0x20 && !server.isEmpty()))
            continue;
        if (!isShowableName(name)) {
            dropped = true;
            continue;
        }
        if (entry[15] == 0x00)
            return name;
        if (server.isEmpty())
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
    bool dropped = false;
    bool expectedDropped = false;
    FUZZ_CHECK(nodeStatusName(datagram, TransactionId, &dropped) ==
               expectedName(datagram, expectedDropped));
    FUZZ_CHECK(dropped == expectedDropped);
    FUZZ_CHECK(nodeStatusName(datagram, TransactionId) == expectedName(datagram, expectedDropped));
    return 0;
}
