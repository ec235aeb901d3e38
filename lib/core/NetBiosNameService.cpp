#include "core/NetBiosNameService.h"

#include <QtEndian>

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

// Reads big-endian fields one after the other from `at`, each as wide as
// its type; together they are Size octets, which the caller has checked
// remain.
template <std::size_t Size, class... Fields> void readFields(const char* at, Fields&... fields) {
    static_assert((sizeof(Fields) + ...) == Size);
    ((fields = qFromBigEndian<Fields>(at), at += sizeof(Fields)), ...);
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
    std::string word(sizeof value, '\0');
    qToBigEndian(value, word.data());
    return word;
}

bool DecodeNSPWord(std::string_view message, std::size_t& cursor, std::uint16_t& value) {
    if (remaining(message, cursor) < sizeof value)
        return false;
    readFields<sizeof value>(message.data() + cursor, value);
    cursor += sizeof value;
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
    readFields<NSPHeaderSize>(message.data() + cursor, header.NAME_TRN_ID, header.FLAGS,
                              header.QDCOUNT, header.ANCOUNT, header.NSCOUNT, header.ARCOUNT);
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
    const char* at = message.data() + cursor;
    std::copy_n(at, statistics.UNIT_ID.size(), statistics.UNIT_ID.begin());
    TNBStatistics& s = statistics;
    readFields<NBStatisticsSize - sizeof s.UNIT_ID>(
        at + s.UNIT_ID.size(), s.JUMPERS, s.TEST_RESULT, s.VERSION_NUMBER, s.PERIOD_OF_STATISTICS,
        s.NUMBER_OF_CRCs, s.NUMBER_ALIGNMENT_ERRORS, s.NUMBER_OF_COLLISIONS, s.NUMBER_SEND_ABORTS,
        s.NUMBER_GOOD_SENDS, s.NUMBER_GOOD_RECEIVES, s.NUMBER_RETRANSMITS,
        s.NUMBER_NO_RESOURCE_CONDITIONS, s.NUMBER_FREE_COMMAND_BLOCKS,
        s.TOTAL_NUMBER_COMMAND_BLOCKS, s.MAX_TOTAL_NUMBER_COMMAND_BLOCKS, s.NUMBER_PENDING_SESSIONS,
        s.MAX_NUMBER_PENDING_SESSIONS, s.MAX_TOTAL_SESSIONS_POSSIBLE, s.SESSION_DATA_PACKET_SIZE);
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
