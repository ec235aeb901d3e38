// The lines of the IEEE registries' text lists (oui.txt, mam.txt, oui36.txt,
// iab.txt), read one at a time. Inline: the vendor table's load runs them
// for every line of every list.
#pragma once

#include "core/Addresses.h"

#include <cstdint>
#include <cstring>
#include <string_view>

// Blanks are every octet up to the space, as the lists use them.
inline bool isVendorListBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

namespace vendor_list_detail {

// A run of eight spaces, or of eight TABs, as the lists pad their lines with.
inline bool eightPadding(const char* at) {
    std::uint64_t octets;
    std::memcpy(&octets, at, sizeof octets);
    return octets == 0x2020202020202020ull || octets == 0x0909090909090909ull;
}

// Six hexadecimal digits from line[at]; false unless all six are there.
inline bool parseHex24(std::string_view line, std::size_t at, std::uint32_t& value) {
    value = 0;
    for (std::size_t end = at + 6; at < end; ++at) {
        const int digit =
            at < line.size() ? hexDigitValue(static_cast<unsigned char>(line[at])) : -1;
        if (digit < 0)
            return false;
        value = value * 16 + std::uint32_t(digit);
    }
    return true;
}

} // namespace vendor_list_detail

// The text without the blanks around it.
inline std::string_view trimVendorListBlanks(std::string_view text) {
    while (text.size() >= 8 && vendor_list_detail::eightPadding(text.data()))
        text.remove_prefix(8);
    while (text.size() >= 8 && vendor_list_detail::eightPadding(text.data() + text.size() - 8))
        text.remove_suffix(8);
    while (!text.empty() && isVendorListBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isVendorListBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An entry header line: "AC-DE-48   (hex)\t\tEXAMPLE NETWORKS LTD." gives the
// OUI and the organization (which may come out empty). False when the line is
// no header line.
inline bool parseVendorListHeader(std::string_view line, std::int32_t& oui,
                                  std::string_view& organization) {
    if (line.size() < 11)
        return false;
    std::size_t cursor = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;
    if (!parseHexByte(line, cursor, first) || line[2] != '-')
        return false;
    cursor = 3;
    if (!parseHexByte(line, cursor, second) || line[5] != '-')
        return false;
    cursor = 6;
    if (!parseHexByte(line, cursor, third) || !isVendorListBlank(line[8]))
        return false;
    oui = first * 65536 + second * 256 + third;
    // Skip the blanks, the word "(hex)" and the blanks after it.
    cursor = 8;
    while (cursor < line.size() && isVendorListBlank(line[cursor]))
        ++cursor;
    while (cursor < line.size() && !isVendorListBlank(line[cursor]))
        ++cursor;
    organization = trimVendorListBlanks(line.substr(cursor));
    return true;
}

// A block's range line: "D00000-DFFFFF     (base 16)\t\tNAME", the last three
// octets of the block's first and last address. A range of 2^20 addresses
// from a multiple of it is a 28-bit block, one of 2^12 a 36-bit block. False
// for any other line.
inline bool parseVendorListRange(std::string_view line, int& bits, std::uint16_t& block) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (line.size() < 14 || line[6] != '-' || !isVendorListBlank(line[13]) ||
        !vendor_list_detail::parseHex24(line, 0, first) ||
        !vendor_list_detail::parseHex24(line, 7, last) || last < first)
        return false;
    const std::uint32_t size = last - first + 1;
    if (size == 0x100000 && (first & 0xFFFFF) == 0) {
        bits = 28;
        block = std::uint16_t(first >> 20);
        return true;
    }
    if (size == 0x1000 && (first & 0xFFF) == 0) {
        bits = 36;
        block = std::uint16_t(first >> 12);
        return true;
    }
    return false;
}
