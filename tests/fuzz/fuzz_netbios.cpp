// The NetBIOS name-service decoders, each at a cursor the input chooses, and
// the encoders that must give back what the decoders read.
// Input: one octet choosing the start position, then the message.
#include "FuzzCheck.h"
#include "core/NetBiosNameService.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

// Reads two octets with the high one first: 0x12 0x34 gives 0x1234. There is no bounds check here,
// so callers must know that at + 1 lies inside the message.
std::uint16_t wordAt(std::string_view message, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(message[at]) << 8 |
                                      static_cast<std::uint8_t>(message[at + 1]));
}

// The octets remaining from cursor, or 0 when it stands at or past the end. Without the test the
// unsigned subtraction would wrap: size 5 with cursor 7 would look like a huge remainder.
std::size_t left(std::string_view message, std::size_t cursor) {
    return cursor < message.size() ? message.size() - cursor : 0;
}

// Success must depend only on two octets being left, and a failed read must leave the cursor where
// it was. The value is compared only after success, because substr throws when start is beyond the
// end.
void checkWord(std::string_view message, std::size_t start) {
    std::size_t cursor = start;
    std::uint16_t value = 0;
    const bool ok = decodeWord(message, cursor, value);
    FUZZ_CHECK(ok == (left(message, start) >= 2));
    FUZZ_CHECK(cursor == (ok ? start + 2 : start));
    if (ok) {
        FUZZ_CHECK(value == wordAt(message, start));
        FUZZ_CHECK(encodeWord(value) == message.substr(start, 2));
    }
}

void checkHeader(std::string_view message, std::size_t start) {
    std::size_t cursor = start;
    NameServiceHeader header;
    const bool ok = decodeHeader(message, cursor, header);
    FUZZ_CHECK(ok == (left(message, start) >= NameServiceHeaderSize));
    FUZZ_CHECK(cursor == (ok ? start + NameServiceHeaderSize : start));
    if (ok)
        FUZZ_CHECK(encodeHeader(header) == message.substr(start, NameServiceHeaderSize));
}

// Offsets 20, 22 and 44 count from the start of the statistics block, not of the message.
void checkStatistics(std::string_view message, std::size_t start) {
    std::size_t cursor = start;
    NodeStatistics statistics;
    const bool ok = decodeNodeStatistics(message, cursor, statistics);
    FUZZ_CHECK(ok == (left(message, start) >= NodeStatisticsSize));
    FUZZ_CHECK(cursor == (ok ? start + NodeStatisticsSize : start));
    if (!ok)
        return;
    // UNIT_ID is held as it was sent.
    for (std::size_t i = 0; i < 6; ++i)
        FUZZ_CHECK(statistics.unitId[i] == static_cast<std::uint8_t>(message[start + i]));
    FUZZ_CHECK(statistics.sessionDataPacketSize == wordAt(message, start + 44));
    // A 32-bit counter travels as two words, high word first: 0x0001 then 0x0002 is 0x00010002.
    FUZZ_CHECK(statistics.goodSends ==
               (std::uint32_t{wordAt(message, start + 20)} << 16 | wordAt(message, start + 22)));
}

// The name as an independent reading sees it: 0x20, 32 octets, then labels
// (length octet, low six bits counting) up to a zero octet.
bool expectedName(std::string_view message, std::size_t start, std::string& name,
                  std::size_t& end) {
    // 34 is the shortest possible name: the length octet, 32 letters and the closing zero octet.
    if (left(message, start) < 34 || message[start] != 0x20)
        return false;
    name.assign(message.substr(start + 1, 32));
    std::size_t at = start + 33;
    for (;;) {
        if (at >= message.size())
            return false;
        const auto length = static_cast<std::uint8_t>(message[at]);
        if (length == 0)
            break;
        // The top two bits are dropped, so 0x43 announces three octets, and 0xC0 is an empty label
        // that adds just a dot, not a pointer to follow.
        const std::size_t labelLength = length & 0x3F;
        name += '.';
        ++at;
        for (std::size_t i = 0; i < labelLength; ++i, ++at) {
            if (at >= message.size() || message[at] == '\0')
                return false;
            name += message[at];
        }
    }
    // The end lies one past the zero octet, where the next field would begin.
    end = at + 1;
    return true;
}

// A failed decode may leave the cursor further on, but never before start. It may be past the end
// only if start already was.
void checkName(std::string_view message, std::size_t start) {
    std::size_t cursor = start;
    std::string name;
    const bool ok = decodeResourceName(message, cursor, name);
    FUZZ_CHECK(cursor >= start);
    FUZZ_CHECK(cursor <= message.size() || cursor == start);
    std::string expected;
    std::size_t end = 0;
    FUZZ_CHECK(ok == expectedName(message, start, expected, end));
    if (ok) {
        FUZZ_CHECK(name == expected);
        FUZZ_CHECK(cursor == end);
        FUZZ_CHECK(cursor <= message.size());
    }
}

// A name and scope made from the input, packed and read back.
void checkNameRoundTrip(std::string_view input) {
    // The first octet picks a name length of 0 to 19, so names longer than 16 octets are tried
    // too; 21 gives 1. The encoded form must be 32 letters whatever the length.
    const std::size_t split = input.empty() ? 0 : static_cast<std::uint8_t>(input[0]) % 20;
    const std::string_view rest = input.empty() ? input : input.substr(1);
    const std::string_view netbiosName = rest.substr(0, split);
    std::string_view scope = rest.size() > split ? rest.substr(split) : std::string_view();
    const std::string encoded = encodeNetBiosName(netbiosName);
    FUZZ_CHECK(encoded.size() == 32);
    for (const char c : encoded)
        FUZZ_CHECK(c >= 'A' && c <= 'P');
    // Only scopes the format can carry: ".label.label", labels of 1 to 63
    // octets, no zero octet inside.
    bool carried = !scope.empty() && scope.front() == '.' && scope.size() <= 200;
    // Counts the octets since the last dot.
    std::size_t label = 0;
    for (const char c : carried ? scope.substr(1) : std::string_view()) {
        if (c == '\0')
            carried = false;
        if (c == '.') {
            carried = carried && label > 0;
            label = 0;
        } else if (++label > 63) {
            carried = false;
        }
    }
    // The last label has no dot after it, so it is tested here; this turns down "." and ".ab.".
    carried = carried && label > 0;
    if (!carried)
        scope = {};
    const std::string packed = packNetBiosName(encoded, scope.empty() ? scope : scope.substr(1));
    // Each dot in scope becomes one length octet, so the scope takes as many octets packed as
    // written: ".ab.c" takes 5, and the whole name 39.
    FUZZ_CHECK(packed.size() == 1 + 32 + (scope.empty() ? 0 : scope.size()) + 1);
    std::size_t cursor = 0;
    std::string name;
    FUZZ_CHECK(decodeResourceName(packed, cursor, name));
    FUZZ_CHECK(cursor == packed.size());
    // Lower-case ASCII letters of the scope come back in upper case; every other octet must return
    // unchanged.
    std::string upperScope(scope);
    for (char& c : upperScope)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    FUZZ_CHECK(name == encoded + upperScope);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::string_view message(reinterpret_cast<const char*>(data + 1), size - 1);
    // Mostly from the start, sometimes anywhere up to a little past the end.
    const std::size_t start = data[0] < 0xC0 ? 0 : (data[0] - 0xC0) % (message.size() + 3);
    // Each check takes start by value and runs its own cursor, so none depends on another having
    // run.
    checkWord(message, start);
    checkHeader(message, start);
    checkStatistics(message, start);
    checkName(message, start);
    checkNameRoundTrip(message);

    // The request itself reads back field by field.
    const std::uint16_t id = size >= 3 ? wordAt(message, 0) : 0;
    const std::string request = nodeStatusRequest(id);
    FUZZ_CHECK(request.size() == NodeStatusRequestSize);
    // One cursor runs through all four reads, so they must stay in wire order: header, name, type,
    // class. Ending at the request's size shows that nothing follows the class.
    std::size_t cursor = 0;
    NameServiceHeader header;
    std::string name;
    std::uint16_t type = 0;
    std::uint16_t klass = 0;
    FUZZ_CHECK(decodeHeader(request, cursor, header) && header.transactionId == id &&
               header.questionCount == 1 && header.answerCount == 0);
    FUZZ_CHECK(decodeResourceName(request, cursor, name) && name == encodeNetBiosName("*"));
    FUZZ_CHECK(decodeWord(request, cursor, type) && type == NameServiceTypeNodeStatus);
    FUZZ_CHECK(decodeWord(request, cursor, klass) && klass == NameServiceClassInternet);
    FUZZ_CHECK(cursor == request.size());
    return 0;
}
