#include "core/NodeStatusReply.h"

#include "core/NetBiosNameService.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr std::size_t NodeNameEntrySize = 18;

NodeStatusResult failed(const char* message, const QString& detail = QString()) {
    NodeStatusResult reply;
    reply.failure = QCoreApplication::translate("NodeStatusReply", message);
    if (!detail.isEmpty())
        reply.failure = reply.failure.arg(detail);
    return reply;
}

bool headerAnswersQuery(const NameServiceHeader& header, std::uint16_t transactionId) {
    return header.transactionId == transactionId &&
           (header.flags & NameServiceResponseMask) == NameServiceResponse &&
           (header.flags & NameServiceOpcodeMask) == NameServiceOpcodeQuery &&
           (header.flags & NameServiceFlagAuthoritative) != 0 && header.questionCount == 0 &&
           header.answerCount == 1 && header.authorityCount == 0 && header.additionalCount == 0;
}

// Reads the answer's header and resource record up to its NUM_NAMES octet:
// the failed check's text, or nullptr with cursor at NUM_NAMES.
const char* readToNameTable(std::string_view datagram, std::uint16_t transactionId,
                            std::size_t& cursor) {
    NameServiceHeader header;
    if (!decodeHeader(datagram, cursor, header))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding NSP Header");
    if (!headerAnswersQuery(header, transactionId))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Invalid NSP Header");

    std::string name;
    if (!decodeResourceName(datagram, cursor, name))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding RR_NAME");
    if (name != encodeNetBiosName("*"))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect RR_NAME");

    std::uint16_t word = 0;
    if (!decodeWord(datagram, cursor, word))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Type");
    if (word != NameServiceTypeNodeStatus)
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Type");
    if (!decodeWord(datagram, cursor, word))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Class");
    if (word != NameServiceClassInternet)
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Class");
    // TTL, two words, and RDLENGTH: read and ignored.
    for (int half = 0; half < 2; ++half)
        if (!decodeWord(datagram, cursor, word))
            return QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding $00000000");
    if (!decodeWord(datagram, cursor, word))
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding RDLENGTH");

    if (cursor >= datagram.size())
        return QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding NUM_NAMES");
    return nullptr;
}

} // namespace

NodeStatusResult checkNodeStatusReply(std::string_view datagram, Ipv4Address sourceIp,
                                      std::uint16_t sourcePort, std::uint16_t transactionId,
                                      Ipv4Address targetIp) {
    if (sourcePort != NameServicePort)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Port: %1"),
                      QString::number(sourcePort));
    if (sourceIp != targetIp)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Address: %1"),
                      ipToText(sourceIp));

    std::size_t cursor = 0;
    if (const char* failure = readToNameTable(datagram, transactionId, cursor))
        return failed(failure);
    const std::size_t numNames = static_cast<std::uint8_t>(datagram[cursor]);
    ++cursor;
    // The name entries are skipped unread; they may reach past the end,
    // so the statistics then start nowhere inside the datagram.
    cursor = std::min(cursor + numNames * NodeNameEntrySize, datagram.size());

    NodeStatistics statistics;
    if (!decodeNodeStatistics(datagram, cursor, statistics))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding STATISTICS"));
    // Some stacks (Samba among them) answer with a zero UNIT_ID: no address.
    if (std::all_of(statistics.unitId.begin(), statistics.unitId.end(),
                    [](std::uint8_t octet) { return octet == 0; }))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "MAC Address not Available"));

    NodeStatusResult reply;
    reply.ok = true;
    reply.mac = statistics.unitId;
    return reply;
}

std::string nodeStatusName(std::string_view datagram, std::uint16_t transactionId) {
    std::size_t cursor = 0;
    if (readToNameTable(datagram, transactionId, cursor) != nullptr)
        return {};
    const std::size_t numNames = static_cast<std::uint8_t>(datagram[cursor]);
    ++cursor;
    std::string server;
    for (std::size_t i = 0; i < numNames && datagram.size() - cursor >= NodeNameEntrySize;
         ++i, cursor += NodeNameEntrySize) {
        // 15 octets of name, the suffix, then NAME_FLAGS: G (group) is its first bit.
        const std::string_view entry = datagram.substr(cursor, NodeNameEntrySize);
        const auto suffix = static_cast<std::uint8_t>(entry[15]);
        const bool group = (static_cast<std::uint8_t>(entry[16]) & 0x80) != 0;
        if (group || (suffix != 0x00 && suffix != 0x20))
            continue;
        std::string name(entry.substr(0, 15));
        name.erase(name.find_last_not_of(' ') + 1);
        if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) >= 0x20 &&
                       static_cast<unsigned char>(c) < 0x7F;
            }))
            continue;
        if (suffix == 0x00)
            return name;
        if (server.empty())
            server = name;
    }
    return server;
}
