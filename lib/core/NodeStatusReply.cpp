#include "core/NodeStatusReply.h"

#include "core/NetBiosNameService.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

constexpr std::uint16_t NameServicePort = 137;
constexpr std::size_t NodeNameEntrySize = 18;

TNodeStatusReply failed(const char* message, const std::string& detail = std::string()) {
    QString text = QCoreApplication::translate("NodeStatusReply", message);
    if (!detail.empty())
        text = text.arg(QString::fromStdString(detail));
    TNodeStatusReply reply;
    reply.Failure = text.toStdString();
    return reply;
}

bool headerAnswersQuery(const TNSPHeader& header, std::uint16_t transactionId) {
    return header.NAME_TRN_ID == transactionId && (header.FLAGS & NSPResponseMask) == NSPResponse &&
           (header.FLAGS & NSPOpcodeMask) == NSPOpcodeQuery &&
           (header.FLAGS & NSPFlagAuthoritative) != 0 && header.QDCOUNT == 0 &&
           header.ANCOUNT == 1 && header.NSCOUNT == 0 && header.ARCOUNT == 0;
}

} // namespace

TNodeStatusReply CheckNodeStatusReply(std::string_view datagram, TIPAddr sourceIP,
                                      std::uint16_t sourcePort, std::uint16_t transactionId,
                                      TIPAddr targetIP) {
    if (sourcePort != NameServicePort)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Port: %1"),
                      PortToText(sourcePort));
    if (sourceIP != targetIP)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Replaying Address: %1"),
                      IPToText(sourceIP));

    std::size_t cursor = 0;
    TNSPHeader header;
    if (!DecodeNSPHeader(datagram, cursor, header))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding NSP Header"));
    if (!headerAnswersQuery(header, transactionId))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Invalid NSP Header"));

    std::string name;
    if (!DecodeRRName(datagram, cursor, name))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding RR_NAME"));
    if (name != EncodeNBName("*"))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect RR_NAME"));

    std::uint16_t word = 0;
    if (!DecodeNSPWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Type"));
    if (word != NSPTypeNBSTAT)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Type"));
    if (!DecodeNSPWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error Decoding Question Class"));
    if (word != NSPClassIN)
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Incorrect Question Class"));
    // TTL, two words, and RDLENGTH: read and ignored.
    for (int half = 0; half < 2; ++half)
        if (!DecodeNSPWord(datagram, cursor, word))
            return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding $00000000"));
    if (!DecodeNSPWord(datagram, cursor, word))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding RDLENGTH"));

    if (cursor >= datagram.size())
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding NUM_NAMES"));
    const std::size_t numNames = static_cast<std::uint8_t>(datagram[cursor]);
    ++cursor;
    // The name entries are skipped unread; they may reach past the end,
    // so the statistics then start nowhere inside the datagram.
    cursor = std::min(cursor + numNames * NodeNameEntrySize, datagram.size());

    TNBStatistics statistics;
    if (!DecodeNBStatistics(datagram, cursor, statistics))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding STATISTICS"));
    // Some stacks (Samba among them) answer with a zero UNIT_ID: no address.
    if (std::all_of(statistics.UNIT_ID.begin(), statistics.UNIT_ID.end(),
                    [](std::uint8_t octet) { return octet == 0; }))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "MAC Address not Available"));

    TNodeStatusReply reply;
    reply.Ok = true;
    reply.MAC = statistics.UNIT_ID;
    return reply;
}
