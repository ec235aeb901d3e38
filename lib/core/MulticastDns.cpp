/*
 * Builds the reverse-name query for one IPv4 address and takes the host's name out of the datagram
 * that answers it. Query and reply both get the six labels of the queried name from
 * reverseLabels(), so an answer's owner name is compared with exactly what was asked. The reply is
 * read front to back through one cursor: header, questions, then the records of all three
 * sections. Any read that fails makes the whole reply give an empty result.
 */
#include "core/MulticastDns.h"

#include "core/ForeignText.h"

#include <QList>
#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <optional>

namespace {

constexpr std::uint16_t FlagResponse = 0x8000;
constexpr std::uint16_t OpcodeMask = 0x7800;
constexpr std::uint16_t FlagTruncated = 0x0200;
constexpr std::uint16_t ResponseCodeMask = 0x000F;
constexpr std::uint16_t TypePointer = 12;
constexpr std::uint16_t ClassInternet = 1;
// In multicast DNS answers the top bit of a record's class asks caches to
// replace what they hold (RFC 6762 10.2); it is no part of the class.
constexpr std::uint16_t ClassCacheFlush = 0x8000;
// Wire form, length octets and the final zero included (RFC 1035 3.1).
constexpr qsizetype MaxNameLength = 255;
constexpr int MaxPointerHops = 128;
constexpr std::uint8_t LabelTypeMask = 0xC0;
constexpr std::uint8_t LabelPointer = 0xC0;
constexpr std::uint8_t LabelLength = 0x00;

using Labels = QList<QByteArrayView>;
using ReverseLabels = std::array<QByteArray, 6>;

ReverseLabels reverseLabels(Ipv4Address address) {
    return {QByteArray::number(address & 0xFF),
            QByteArray::number((address >> 8) & 0xFF),
            QByteArray::number((address >> 16) & 0xFF),
            QByteArray::number(address >> 24),
            QByteArrayLiteral("in-addr"),
            QByteArrayLiteral("arpa")};
}

void appendWord(QByteArray& message, std::uint16_t value) {
    message += static_cast<char>(value >> 8);
    message += static_cast<char>(value & 0xFF);
}

std::uint8_t octetAt(QByteArrayView message, qsizetype at) {
    return static_cast<std::uint8_t>(message[at]);
}

// On failure neither the cursor nor the value changes.
bool readWord(QByteArrayView message, qsizetype& cursor, std::uint16_t& value) {
    if (message.size() - cursor < 2)
        return false;
    value = qFromBigEndian<std::uint16_t>(message.data() + cursor);
    cursor += 2;
    return true;
}

bool skip(QByteArrayView message, qsizetype& cursor, qsizetype count) {
    if (message.size() - cursor < count)
        return false;
    cursor += count;
    return true;
}

// The labels of the name at cursor, pointers followed; the cursor moves past
// the name as it stands there. A pointer must lead back, before itself, so a
// chain of them ends; each turn of a loop through labels lengthens the name
// towards its limit.
bool readName(QByteArrayView message, qsizetype& cursor, Labels& labels) {
    labels.clear();
    qsizetype at = cursor;
    // Starts at 1 for the final zero octet; each label then adds its length octet and its text.
    // 10.1.168.192.in-addr.arpa comes to 1 + 6 + 20 = 27.
    qsizetype length = 1;
    int hops = 0;
    bool jumped = false;
    while (at < message.size()) {
        const std::uint8_t octet = octetAt(message, at);
        if (octet == 0) {
            // After a jump the cursor already stands behind the pointer, where the name ends in
            // the record; the zero octet found here belongs to an earlier part of the message.
            if (!jumped)
                cursor = at + 1;
            return true;
        }
        if ((octet & LabelTypeMask) == LabelPointer) {
            if (at + 1 >= message.size() || ++hops > MaxPointerHops)
                return false;
            // The low six bits and the next octet form an offset from the start of the message:
            // 0xC0 0x0C gives 12, the first octet after the header.
            const qsizetype target = (octet & ~LabelTypeMask) << 8 | octetAt(message, at + 1);
            if (target >= at)
                return false;
            if (!jumped)
                cursor = at + 2;
            jumped = true;
            at = target;
        } else if ((octet & LabelTypeMask) == LabelLength) {
            length += 1 + octet;
            if (length > MaxNameLength || message.size() - (at + 1) < octet)
                return false;
            // A view into the message, not a copy: the labels can be used only as long as the
            // datagram's octets live.
            labels.append(message.sliced(at + 1, octet));
            at += 1 + octet;
        } else {
            return false; // the label types 0x40 and 0x80 are not in use
        }
    }
    // The octets ran out before a zero octet ended the name.
    return false;
}

bool isQueryName(const Labels& labels, const ReverseLabels& query) {
    // The sizes are compared first because std::equal takes only the start of the second range and
    // would read past its six labels.
    return labels.size() == static_cast<qsizetype>(query.size()) &&
           std::equal(labels.cbegin(), labels.cend(), query.cbegin(),
                      [](QByteArrayView label, const QByteArray& expected) {
                          return label.compare(expected, Qt::CaseInsensitive) == 0;
                      });
}

// Gives one of three results: a name, an empty one when the labels make none, or an empty one
// marked dropped. The first label that fails decides which.
ReverseName hostName(const Labels& labels) {
    QStringList parts;
    for (const QByteArrayView label : labels) {
        // Stateless makes a sequence cut off at the label's end an error. ConvertInitialBom keeps
        // a leading byte order mark as a character, so isShowableName() gets to see it.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless |
                                                      QStringDecoder::Flag::ConvertInitialBom);
        const QString text = utf8.decode(label);
        // A full stop inside a label could not be told from those that join() puts between labels.
        if (utf8.hasError() || text.contains(QLatin1Char('.')))
            return {};
        if (!isShowableName(text)) {
            ReverseName dropped;
            dropped.dropped = true;
            return dropped;
        }
        parts.append(text);
    }
    ReverseName name;
    // Only a last label with others before it is taken off: "printer.local" becomes "printer",
    // while a host named just "local" keeps its name.
    if (parts.size() > 1 &&
        parts.last().compare(QLatin1String("local"), Qt::CaseInsensitive) == 0) {
        parts.removeLast();
        name.local = true;
    }
    name.name = parts.join(QLatin1Char('.'));
    // The root name has no labels and ends here.
    if (name.name.isEmpty())
        return {};
    return name;
}

} // namespace

QByteArray reverseNameQuery(Ipv4Address address, std::uint16_t id) {
    QByteArray query;
    // ID, flags, then the four counts: one question and no records.
    for (const std::uint16_t word : {id, std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{0},
                                     std::uint16_t{0}, std::uint16_t{0}})
        appendWord(query, word);
    for (const QByteArray& label : reverseLabels(address)) {
        // The labels are at most seven octets long, so the two top bits of the length octet stay
        // clear and mark a plain label.
        query += static_cast<char>(label.size());
        query += label;
    }
    query += '\0';
    appendWord(query, TypePointer);
    appendWord(query, ClassInternet);
    return query;
}

ReverseName reverseNameFromReply(QByteArrayView datagram, std::uint16_t id, Ipv4Address address) {
    qsizetype cursor = 0;
    std::array<std::uint16_t, 6> header{};
    for (std::uint16_t& word : header)
        if (!readWord(datagram, cursor, word))
            return {};
    const auto [replyId, flags, questions, answers, authorities, additionals] = header;
    if (replyId != id || (flags & FlagResponse) == 0 || (flags & OpcodeMask) != 0 ||
        (flags & FlagTruncated) != 0 || (flags & ResponseCodeMask) != 0)
        return {};

    Labels labels;
    // The 4 octets after each question's name are its type and class.
    for (int i = 0; i < questions; ++i)
        if (!readName(datagram, cursor, labels) || !skip(datagram, cursor, 4))
            return {};

    // Every record is read, so that a datagram cut short names nobody.
    const ReverseLabels query = reverseLabels(address);
    std::optional<ReverseName> found;
    // The three sections share one record layout, so one loop reads them. The counts are added as
    // int and cannot wrap at 16 bits.
    for (int i = 0; i < answers + authorities + additionals; ++i) {
        std::uint16_t type = 0;
        std::uint16_t recordClass = 0;
        std::uint16_t dataLength = 0;
        // Name, type, class, 4 octets of time to live, then the data's length, which must fit in
        // what is left.
        if (!readName(datagram, cursor, labels) || !readWord(datagram, cursor, type) ||
            !readWord(datagram, cursor, recordClass) || !skip(datagram, cursor, 4) ||
            !readWord(datagram, cursor, dataLength) || datagram.size() - cursor < dataLength)
            return {};
        const qsizetype dataEnd = cursor + dataLength;
        if (!found && type == TypePointer && (recordClass & ~ClassCacheFlush) == ClassInternet &&
            isQueryName(labels, query)) {
            // The target's own labels lie within the record's data.
            qsizetype target = cursor;
            // The view is cut at the record's end but still begins at the start of the message,
            // because pointers count from there.
            if (!readName(datagram.first(dataEnd), target, labels))
                return {};
            // Set even when hostName() gives an empty name, so a later matching record does not
            // replace the first.
            found = hostName(labels);
        }
        // Moves on by the stated length, whatever the data held; this also passes over records of
        // other types.
        cursor = dataEnd;
    }
    return found.value_or(ReverseName{});
}
