#include "core/NetBiosNameService.h"

#include <algorithm>

namespace {

constexpr std::size_t NBNameLength = 16;
constexpr std::size_t EncodedNameLength = 2 * NBNameLength;
constexpr char NameLabelLength = 0x20;

std::size_t remaining(std::string_view message, std::size_t cursor) {
    return cursor < message.size() ? message.size() - cursor : 0;
}

std::uint8_t octetAt(std::string_view message, std::size_t index) {
    return static_cast<std::uint8_t>(message[index]);
}

std::uint16_t word16At(std::string_view message, std::size_t index) {
    return static_cast<std::uint16_t>(octetAt(message, index) << 8 | octetAt(message, index + 1));
}

std::uint32_t word32At(std::string_view message, std::size_t index) {
    return std::uint32_t{word16At(message, index)} << 16 | word16At(message, index + 2);
}

char upperASCII(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char asOctet(std::size_t value) {
    return static_cast<char>(static_cast<std::uint8_t>(value));
}

} // namespace

std::string EncodeNBName(std::string_view name) {
    const std::string_view used = name.substr(0, std::min(name.size(), NBNameLength));
    std::string encoded;
    encoded.reserve(EncodedNameLength);
    for (const char c : used) {
        const auto octet = static_cast<std::uint8_t>(upperASCII(c));
        encoded += static_cast<char>('A' + (octet >> 4));
        encoded += static_cast<char>('A' + (octet & 0x0F));
    }
    encoded.append(EncodedNameLength - encoded.size(), 'A');
    return encoded;
}

std::string PackNBName(std::string_view encodedName, std::string_view scope) {
    if (encodedName.size() != EncodedNameLength)
        return {};
    std::string packed;
    packed.reserve(1 + EncodedNameLength + 1 + scope.size() + 1);
    packed += NameLabelLength;
    packed += encodedName;
    // Each full stop of the scope becomes the length octet of the label
    // after it; the octet after the letters is the first label's length.
    std::size_t placeholder = packed.size();
    packed += '\0';
    for (const char c : scope) {
        if (c == '.') {
            packed[placeholder] = asOctet(packed.size() - placeholder - 1);
            placeholder = packed.size();
        }
        packed += upperASCII(c);
    }
    packed[placeholder] = asOctet(packed.size() - placeholder - 1);
    if (packed.back() != '\0')
        packed += '\0';
    return packed;
}

std::string EncodeNSPWord(std::uint16_t value) {
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}

bool DecodeNSPWord(std::string_view message, std::size_t& cursor, std::uint16_t& value) {
    if (remaining(message, cursor) < 2)
        return false;
    value = word16At(message, cursor);
    cursor += 2;
    return true;
}

std::string EncodeNSPHeader(const TNSPHeader& header) {
    return EncodeNSPWord(header.NAME_TRN_ID) + EncodeNSPWord(header.FLAGS) +
           EncodeNSPWord(header.QDCOUNT) + EncodeNSPWord(header.ANCOUNT) +
           EncodeNSPWord(header.NSCOUNT) + EncodeNSPWord(header.ARCOUNT);
}

bool DecodeNSPHeader(std::string_view message, std::size_t& cursor, TNSPHeader& header) {
    if (remaining(message, cursor) < NSPHeaderSize)
        return false;
    header.NAME_TRN_ID = word16At(message, cursor);
    header.FLAGS = word16At(message, cursor + 2);
    header.QDCOUNT = word16At(message, cursor + 4);
    header.ANCOUNT = word16At(message, cursor + 6);
    header.NSCOUNT = word16At(message, cursor + 8);
    header.ARCOUNT = word16At(message, cursor + 10);
    cursor += NSPHeaderSize;
    return true;
}

bool DecodeRRName(std::string_view message, std::size_t& cursor, std::string& name) {
    if (remaining(message, cursor) < 1 + EncodedNameLength + 1 ||
        message[cursor] != NameLabelLength)
        return false;
    ++cursor;
    name.assign(message.substr(cursor, EncodedNameLength));
    cursor += EncodedNameLength;
    std::size_t pending = 0;
    while (cursor < message.size() && message[cursor] != '\0') {
        if (pending == 0) {
            name += '.';
            pending = octetAt(message, cursor) & 0x3F;
        } else {
            name += message[cursor];
            --pending;
        }
        ++cursor;
    }
    // A label cut short (by a zero octet or the end), or no terminating zero.
    if (pending > 0 || cursor >= message.size())
        return false;
    ++cursor;
    return true;
}

bool DecodeNBStatistics(std::string_view message, std::size_t& cursor, TNBStatistics& statistics) {
    if (remaining(message, cursor) < NBStatisticsSize)
        return false;
    const std::size_t at = cursor;
    for (std::size_t i = 0; i < statistics.UNIT_ID.size(); ++i)
        statistics.UNIT_ID[i] = octetAt(message, at + i);
    statistics.JUMPERS = octetAt(message, at + 6);
    statistics.TEST_RESULT = octetAt(message, at + 7);
    statistics.VERSION_NUMBER = word16At(message, at + 8);
    statistics.PERIOD_OF_STATISTICS = word16At(message, at + 10);
    statistics.NUMBER_OF_CRCs = word16At(message, at + 12);
    statistics.NUMBER_ALIGNMENT_ERRORS = word16At(message, at + 14);
    statistics.NUMBER_OF_COLLISIONS = word16At(message, at + 16);
    statistics.NUMBER_SEND_ABORTS = word16At(message, at + 18);
    statistics.NUMBER_GOOD_SENDS = word32At(message, at + 20);
    statistics.NUMBER_GOOD_RECEIVES = word32At(message, at + 24);
    statistics.NUMBER_RETRANSMITS = word16At(message, at + 28);
    statistics.NUMBER_NO_RESOURCE_CONDITIONS = word16At(message, at + 30);
    statistics.NUMBER_FREE_COMMAND_BLOCKS = word16At(message, at + 32);
    statistics.TOTAL_NUMBER_COMMAND_BLOCKS = word16At(message, at + 34);
    statistics.MAX_TOTAL_NUMBER_COMMAND_BLOCKS = word16At(message, at + 36);
    statistics.NUMBER_PENDING_SESSIONS = word16At(message, at + 38);
    statistics.MAX_NUMBER_PENDING_SESSIONS = word16At(message, at + 40);
    statistics.MAX_TOTAL_SESSIONS_POSSIBLE = word16At(message, at + 42);
    statistics.SESSION_DATA_PACKET_SIZE = word16At(message, at + 44);
    cursor += NBStatisticsSize;
    return true;
}

std::string NodeStatusRequest(std::uint16_t transactionId) {
    TNSPHeader header;
    header.NAME_TRN_ID = transactionId;
    header.FLAGS = NSPRequest | NSPOpcodeQuery | NSPFlagBroadcast;
    header.QDCOUNT = 1;
    return EncodeNSPHeader(header) + PackNBName(EncodeNBName("*"), {}) +
           EncodeNSPWord(NSPTypeNBSTAT) + EncodeNSPWord(NSPClassIN);
}
