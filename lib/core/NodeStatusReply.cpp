#include "core/NodeStatusReply.h"

#include "core/ForeignText.h"
#include "core/NetBiosNameService.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QStringDecoder>

#include <algorithm>

namespace {

// A NODE_NAME entry: 15 octets of name, the suffix, then NAME_FLAGS, whose
// first bit is G (group).
constexpr std::size_t NodeNameEntrySize = 18;
constexpr std::size_t NodeNameLength = 15;
constexpr std::uint8_t NodeNameGroupBit = 0x80;
// The code page of DOS and of Windows's NetBIOS names in Western Europe; Qt
// decodes it through ICU.
constexpr char OemCodePage[] = "IBM850";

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

const char* const StatisticsFailure =
    QT_TRANSLATE_NOOP("NodeStatusReply", "Error decoding STATISTICS");

// A reply read as both its readers read it: the header and the answer's
// record checked, the name table and STATISTICS within the datagram.
struct NodeStatusReading {
    // The first failed check's text; nullptr when the reply reads to its end.
    const char* failure = nullptr;
    // NUM_NAMES entries of NodeNameEntrySize octets.
    std::string_view nameTable;
    NodeStatistics statistics;
};

NodeStatusReading readNodeStatus(std::string_view datagram, std::uint16_t transactionId) {
    NodeStatusReading reading;
    std::size_t cursor = 0;
    reading.failure = readToNameTable(datagram, transactionId, cursor);
    if (reading.failure != nullptr)
        return reading;
    const std::size_t tableSize = static_cast<std::uint8_t>(datagram[cursor]) * NodeNameEntrySize;
    ++cursor;
    // A table that runs past the end leaves no STATISTICS inside the datagram.
    if (datagram.size() - cursor < tableSize) {
        reading.failure = StatisticsFailure;
        return reading;
    }
    reading.nameTable = datagram.substr(cursor, tableSize);
    cursor += tableSize;
    if (!decodeNodeStatistics(datagram, cursor, reading.statistics))
        reading.failure = StatisticsFailure;
    return reading;
}

// The 15 octets of an entry's name as its owner typed them; empty when they
// name nothing.
QString typedName(std::string_view octets) {
    octets = octets.substr(0, octets.find('\0'));
    while (!octets.empty() && octets.back() == ' ')
        octets.remove_suffix(1);
    const QByteArrayView text(octets.data(), static_cast<qsizetype>(octets.size()));
    // A byte-order mark is kept as a character typed.
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString name = utf8.decode(text);
    if (utf8.hasError()) {
        // Octets that are no UTF-8 were typed on a system of the OEM code page.
        QStringDecoder oem(OemCodePage, QStringDecoder::Flag::Stateless);
        if (!oem.isValid())
            return {};
        name = oem.decode(text);
        if (oem.hasError())
            return {};
    }
    return name;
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

    const NodeStatusReading reading = readNodeStatus(datagram, transactionId);
    if (reading.failure != nullptr)
        return failed(reading.failure);
    const MacAddress& unitId = reading.statistics.unitId;
    // Some stacks (Samba among them) answer with a zero UNIT_ID: no address.
    if (std::all_of(unitId.begin(), unitId.end(), [](std::uint8_t octet) { return octet == 0; }))
        return failed(QT_TRANSLATE_NOOP("NodeStatusReply", "MAC Address not Available"));

    NodeStatusResult reply;
    reply.ok = true;
    reply.mac = unitId;
    return reply;
}

QString nodeStatusName(std::string_view datagram, std::uint16_t transactionId, bool* nameDropped) {
    if (nameDropped != nullptr)
        *nameDropped = false;
    const NodeStatusReading reading = readNodeStatus(datagram, transactionId);
    if (reading.failure != nullptr)
        return {};
    QString server;
    for (std::size_t at = 0; at < reading.nameTable.size(); at += NodeNameEntrySize) {
        const std::string_view entry = reading.nameTable.substr(at, NodeNameEntrySize);
        const auto suffix = static_cast<std::uint8_t>(entry[NodeNameLength]);
        const bool group =
            (static_cast<std::uint8_t>(entry[NodeNameLength + 1]) & NodeNameGroupBit) != 0;
        if (group || (suffix != 0x00 && suffix != 0x20) || (suffix == 0x20 && !server.isEmpty()))
            continue;
        const QString name = typedName(entry.substr(0, NodeNameLength));
        if (name.isEmpty())
            continue;
        if (!isShowableName(name)) {
            if (nameDropped != nullptr)
                *nameDropped = true;
            continue;
        }
        if (suffix == 0x00)
            return name;
        server = name;
    }
    return server;
}
