#include "core/NodeStatusReply.h"

#include "core/NetBiosNameService.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr std::uint16_t NameServicePort = 137;
constexpr std::size_t NodeNameEntrySize = 18;

NodeStatusResult failed(const char* message, const std::string& detail = std::string()) {
    QString text = QCoreApplication::translate("NodeStatusReply", message);
    if (!detail.empty())
        text = text.arg(QString::fromStdString(detail));
    NodeStatusResult reply;
    reply.failure = text.toStdString();
    return reply;
}

bool headerAnswersQuery(const NameServiceHeader& header, std::uint16_t transactionId) {
    return header.transactionId == transactionId &&
           (header.flags & NSPResponseMask) == NSPResponse &&
           (header.flags & NSPOpcodeMask) == NSPOpcodeQuery &&
           (header.flags & NSPFlagAuthoritative) != 0 && header.questionCount == 0 &&
           header.answerCount == 1 && header.authorityCount == 0 && header.additionalCount == 0;
}

} // namespace

NodeStatusResult checkNodeStatusReply(std::string_view datagram, Ipv4Address sourceIP,
                                      std::uint16_t sourcePort, std::uint16_t transactionId,
                                      Ipv4Address targetIP) {
    if (sourcePort != NameServicePort)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Port: %1"),
                      portToText(sourcePort));
    if (sourceIP != targetIP)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Address: %1"),
                      ipToText(sourceIP));

    std::size_t cursor = 0;
    NameServiceHeader header;
    if (!decodeHeader(datagram, cursor, header))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding NSP Header"));
    if (!headerAnswersQuery(header, transactionId))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Invalid NSP Header"));

    std::string name;
    if (!decodeResourceName(datagram, cursor, name))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding RR_NAME"));
    if (name != encodeNetBiosName("*"))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect RR_NAME"));

    std::uint16_t word = 0;
    if (!decodeWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Type"));
    if (word != NSPTypeNBSTAT)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Type"));
    if (!decodeWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Class"));
    if (word != NSPClassIN)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Class"));
    // TTL, two words, and RDLENGTH: read and ignored.
    for (int half = 0; half < 2; ++half)
        if (!decodeWord(datagram, cursor, word))
            return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding $00000000"));
    if (!decodeWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding RDLENGTH"));

    if (cursor >= datagram.size())
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding NUM_NAMES"));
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
