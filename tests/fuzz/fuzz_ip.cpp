// The IPv4 dotted-quad parsers, narrow and wide. Both must give the same
// answer for the same characters.
// Input: one octet choosing the start position and the wide form, then the
// text.
#include "FuzzCheck.h"
#include "core/Addresses.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// An independent reading: blanks (spaces only), then four decimal numbers of
// at most 255 joined by full stops. Digits are taken greedily while the value
// stays within 255 plus one more digit, as the parser does.
bool expectedIp(std::string_view text, std::size_t start, Ipv4Address& ip, std::size_t& end) {
    std::size_t at = start;
    while (at < text.size() && text[at] == ' ')
        ++at;
    Ipv4Address result = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != '.')
                return false;
            ++at;
        }
        unsigned value = 0;
        std::size_t digits = 0;
        while (at < text.size() && isDigit(text[at]) && (digits == 0 || value <= 255)) {
            value = value * 10 + static_cast<unsigned>(text[at] - '0');
            ++digits;
            ++at;
        }
        if (digits == 0 || value > 255)
            return false;
        result = result << 8 | value;
    }
    ip = result;
    end = at;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t control = data[0];
    const std::string_view raw(reinterpret_cast<const char*>(data + 1), size - 1);

    // The narrow text and the same characters as wide text. With bit 7 set
    // the octets are read as UTF-16 code units, and every unit above 0xFF
    // stands as octet 0x01 (neither digit, full stop nor space) in the narrow
    // text.
    std::string narrow;
    QString wide;
    if (control & 0x80) {
        for (std::size_t i = 0; i + 1 < raw.size(); i += 2) {
            const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>(raw[i]) |
                                                        static_cast<std::uint8_t>(raw[i + 1]) << 8);
            wide += QChar(unit);
            narrow += unit > 0xFF ? '\x01' : static_cast<char>(unit);
        }
    } else {
        narrow.assign(raw);
        wide = QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
    }
    FUZZ_CHECK(static_cast<std::size_t>(wide.size()) == narrow.size());
    const std::size_t start = (control & 0x7F) < 0x70 ? 0 : (control & 0x0F);

    std::size_t narrowCursor = start;
    std::size_t wideCursor = start;
    Ipv4Address narrowIp = 0xDEADBEEF;
    Ipv4Address wideIp = 0xDEADBEEF;
    const bool narrowOk = parseIp(narrow, narrowCursor, narrowIp);
    const bool wideOk = parseIp(wide, wideCursor, wideIp);
    FUZZ_CHECK(narrowOk == wideOk);
    FUZZ_CHECK(narrowCursor == wideCursor);
    FUZZ_CHECK(narrowIp == wideIp);
    FUZZ_CHECK(narrowCursor >= start);
    FUZZ_CHECK(narrowCursor <= narrow.size() || narrowCursor == start);

    Ipv4Address expected = 0;
    std::size_t expectedEnd = 0;
    const bool expectedOk = expectedIp(narrow, start, expected, expectedEnd);
    FUZZ_CHECK(narrowOk == expectedOk);
    if (narrowOk) {
        FUZZ_CHECK(narrowIp == expected);
        FUZZ_CHECK(narrowCursor == expectedEnd);
        // The printed form reads back as the same address.
        const std::string printed = ipToText(narrowIp).toStdString();
        std::size_t again = 0;
        Ipv4Address reread = 0;
        FUZZ_CHECK(parseIp(printed, again, reread) && again == printed.size() &&
                   reread == narrowIp);
        FUZZ_CHECK(ipFromText(printed) == narrowIp);
    } else {
        FUZZ_CHECK(narrowIp == 0xDEADBEEF);
    }

    // Whole-text forms: an address only when every character was used.
    const Ipv4Address whole = ipFromText(narrow);
    FUZZ_CHECK(whole == ipFromText(wide));
    FUZZ_CHECK(isIpText(narrow) == (whole != 0));
    std::size_t fromStart = 0;
    Ipv4Address first = 0;
    const bool allUsed = expectedIp(narrow, 0, first, fromStart) && fromStart == narrow.size();
    FUZZ_CHECK(whole == (allUsed ? first : 0));

    // The single decimal octet parsers agree as well.
    narrowCursor = wideCursor = start;
    std::uint8_t narrowOctet = 0;
    std::uint8_t wideOctet = 0;
    const bool octetOk = parseDecimalByte(narrow, narrowCursor, narrowOctet);
    FUZZ_CHECK(octetOk == parseDecimalByte(wide, wideCursor, wideOctet));
    FUZZ_CHECK(narrowCursor == wideCursor);
    FUZZ_CHECK(!octetOk || narrowOctet == wideOctet);
    return 0;
}
