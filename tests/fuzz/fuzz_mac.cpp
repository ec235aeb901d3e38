// The MAC address text parser and the hexadecimal octet parser under it.
// Input: one octet choosing the start position, then the text.
#include "FuzzCheck.h"
#include "core/Addresses.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

bool isSeparator(char c) {
    return c == '-' || c == ':' || c == ' ';
}

// The six octets as written from position start, first written first, or
// false: two hex digits per group, one separator between groups.
bool expectedMac(std::string_view text, std::size_t start, MacAddress& mac) {
    if (start > text.size() || text.size() - start < 17)
        return false;
    for (std::size_t group = 0; group < 6; ++group) {
        const std::size_t at = start + 3 * group;
        if (group > 0 && !isSeparator(text[at - 1]))
            return false;
        const int high = oracleHexValue(text[at]);
        const int low = oracleHexValue(text[at + 1]);
        if (high < 0 || low < 0)
            return false;
        mac[group] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Mostly from the start, sometimes inside or just past the end.
    const std::size_t start = data[0] < 0xF0 ? 0 : data[0] - 0xF0;

    std::size_t cursor = start;
    std::uint8_t octet = 0;
    const bool octetOk = parseHexByte(text, cursor, octet);
    FUZZ_CHECK(cursor >= start);
    FUZZ_CHECK(cursor <= text.size() || cursor == start);
    if (octetOk) {
        FUZZ_CHECK(cursor == start + 2);
        FUZZ_CHECK(oracleHexValue(text[start]) * 16 + oracleHexValue(text[start + 1]) == octet);
    } else {
        FUZZ_CHECK(start + 2 > text.size() || oracleHexValue(text[start]) < 0 ||
                   oracleHexValue(text[start + 1]) < 0);
    }

    cursor = start;
    MacAddress mac{};
    const bool macOk = parseMacAddress(text, cursor, mac);
    FUZZ_CHECK(cursor >= start);
    FUZZ_CHECK(cursor <= text.size() || cursor == start);
    MacAddress expected{};
    const bool expectedOk = expectedMac(text, start, expected);
    FUZZ_CHECK(macOk == expectedOk);
    if (macOk) {
        FUZZ_CHECK(cursor == start + 17);
        FUZZ_CHECK(mac == expected);
        // The printed form reads back as the same address.
        const std::string printed = macToText(mac);
        FUZZ_CHECK(printed.size() == 17);
        std::size_t again = 0;
        MacAddress reread{};
        FUZZ_CHECK(parseMacAddress(printed, again, reread) && again == 17 && reread == mac);
        FUZZ_CHECK(macAddressText(mac) == QString::fromLatin1(printed));
    }
    return 0;
}
