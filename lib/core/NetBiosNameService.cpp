/*
 * Builds the node-status query and takes name-service messages apart piece by piece. The encoders
 * build on each other: a name becomes letters, the letters become a label, and nodeStatusRequest()
 * joins header, label, type and class. The decoders are run in the order the parts lie in the
 * message, with one cursor handed from call to call. Those for parts of fixed size pass the
 * checked octets to readFields() and change nothing on failure.
 */
#include "core/NetBiosNameService.h"

#include <QtEndian>

#include <algorithm>

namespace {

constexpr std::size_t NBNameLength = 16;
constexpr std::size_t EncodedNameLength = 2 * NBNameLength;
constexpr char NameLabelLength = 0x20;

std::size_t remaining(std::string_view message, std::size_t cursor) {
    // A cursor past the end gives 0; the unsigned subtraction alone would wrap to a huge count.
    return cursor < message.size() ? message.size() - cursor : 0;
}

std::uint8_t octetAt(std::string_view message, std::size_t index) {
    return static_cast<std::uint8_t>(message[index]);
}

// Reads big-endian fields one after the other from `at`, each as wide as
// its type; together they are Size octets, which the caller has checked
// remain.
template <std::size_t Size, class... Fields> void readFields(const char* at, Fields&... fields) {
    // A field left out or of the wrong width fails to compile. The comma fold runs left to right,
    // so each field is read where the one before it ended.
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

std::string encodeNetBiosName(std::string_view name) {
    const std::string_view used = name.substr(0, std::min(name.size(), NBNameLength));
    std::string encoded;
    encoded.reserve(EncodedNameLength);
    for (const char c : used) {
        // Unsigned, so that the shift gives 0 to 15 and the letter stays within A..P. '*' is 0x2A:
        // 2 gives 'C' and 10 gives 'K'.
        const auto octet = static_cast<std::uint8_t>(upperASCII(c));
        encoded += static_cast<char>('A' + (octet >> 4));
        encoded += static_cast<char>('A' + (octet & 0x0F));
    }
    // A zero octet encodes as "AA", so filling with 'A' is the same as zero-filling the name
    // first: "*" becomes "CK" and thirty 'A's.
    encoded.append(EncodedNameLength - encoded.size(), 'A');
    return encoded;
}

std::string packNetBiosName(std::string_view encodedName, std::string_view scope) {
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
            // With scope "ab.c" the first placeholder gets 2; the full stop is appended as the
            // next placeholder and gets 1 after the loop.
            packed[placeholder] = asOctet(packed.size() - placeholder - 1);
            placeholder = packed.size();
        }
        packed += upperASCII(c);
    }
    packed[placeholder] = asOctet(packed.size() - placeholder - 1);
    // With an empty scope the placeholder's length is 0 and already serves as the final zero
    // octet; the same holds after a scope that ends in a full stop.
    if (packed.back() != '\0')
        packed += '\0';
    return packed;
}

std::string encodeWord(std::uint16_t value) {
    std::string word(sizeof value, '\0');
    qToBigEndian(value, word.data());
    return word;
}

bool decodeWord(std::string_view message, std::size_t& cursor, std::uint16_t& value) {
    if (remaining(message, cursor) < sizeof value)
        return false;
    readFields<sizeof value>(message.data() + cursor, value);
    cursor += sizeof value;
    return true;
}

std::string encodeHeader(const NameServiceHeader& header) {
    return encodeWord(header.transactionId) + encodeWord(header.flags) +
           encodeWord(header.questionCount) + encodeWord(header.answerCount) +
           encodeWord(header.authorityCount) + encodeWord(header.additionalCount);
}

bool decodeHeader(std::string_view message, std::size_t& cursor, NameServiceHeader& header) {
    if (remaining(message, cursor) < NameServiceHeaderSize)
        return false;
    readFields<NameServiceHeaderSize>(message.data() + cursor, header.transactionId, header.flags,
                                      header.questionCount, header.answerCount,
                                      header.authorityCount, header.additionalCount);
    cursor += NameServiceHeaderSize;
    return true;
}

bool decodeResourceName(std::string_view message, std::size_t& cursor, std::string& name) {
    // Asks for the length octet, the 32 letters and at least one octet more, so the fixed part
    // below needs no further checks.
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
            // Zero pending means that this octet is a length, of which the low six bits count: 2,
            // 'a', 'b', 0 adds ".ab" to the name.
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
    // Past the zero octet, so the cursor stands on what follows the name.
    ++cursor;
    return true;
}

bool decodeNodeStatistics(std::string_view message, std::size_t& cursor,
                          NodeStatistics& statistics) {
    if (remaining(message, cursor) < NodeStatisticsSize)
        return false;
    const char* at = message.data() + cursor;
    // The address is a row of octets, not a number, so it is copied without any byte swapping.
    std::copy_n(at, statistics.unitId.size(), statistics.unitId.begin());
    NodeStatistics& s = statistics;
    // The other 40 octets are numbers. Their order in this list is the wire order: swapping two of
    // the same width would still compile and mix up their values.
    readFields<NodeStatisticsSize - sizeof s.unitId>(
        at + s.unitId.size(), s.jumpers, s.testResult, s.versionNumber, s.periodOfStatistics,
        s.crcErrors, s.alignmentErrors, s.collisions, s.sendAborts, s.goodSends, s.goodReceives,
        s.retransmits, s.noResourceConditions, s.freeCommandBlocks, s.totalCommandBlocks,
        s.maxTotalCommandBlocks, s.pendingSessions, s.maxPendingSessions, s.maxTotalSessions,
        s.sessionDataPacketSize);
    cursor += NodeStatisticsSize;
    return true;
}

std::string nodeStatusRequest(std::uint16_t transactionId) {
    NameServiceHeader header;
    header.transactionId = transactionId;
    header.flags = NameServiceRequest | NameServiceOpcodeQuery | NameServiceFlagBroadcast;
    header.questionCount = 1;
    // 12 octets of header, 34 of name (length octet, 32 letters, zero octet) and two words make
    // the 50.
    return encodeHeader(header) + packNetBiosName(encodeNetBiosName("*"), {}) +
           encodeWord(NameServiceTypeNodeStatus) + encodeWord(NameServiceClassInternet);
}
