// The reverse-name answer of multicast DNS: a name comes out only of a
// response to the query's ID with opcode, RCODE and TC clear; it is made of
// non-empty labels that fit a name's 255 octets and can be shown;
// and written back into an answer of our own it reads back the same. The
// query built for the input's address and ID holds them where they belong.
// Input: the address asked (4 octets, big-endian), the ID (2), the datagram.
#include "FuzzCheck.h"
#include "core/ForeignText.h"
#include "core/MulticastDns.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

std::uint16_t wordAt(QByteArrayView octets, qsizetype at) {
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(octets[at]) << 8 |
                                      static_cast<std::uint8_t>(octets[at + 1]));
}

void appendWord(QByteArray& octets, std::uint16_t value) {
    octets += static_cast<char>(value >> 8);
    octets += static_cast<char>(value & 0xFF);
}

// The query's question name, read by hand: its labels, joined by dots.
QString questionName(const QByteArray& query) {
    QStringList labels;
    qsizetype at = 12;
    while (at < query.size() && query[at] != '\0') {
        const auto length = static_cast<std::uint8_t>(query[at]);
        FUZZ_CHECK(length > 0 && length < 64 && at + 1 + length < query.size());
        labels += QString::fromLatin1(query.sliced(at + 1, length));
        at += 1 + length;
    }
    FUZZ_CHECK(at + 5 == query.size());
    return labels.join(QLatin1Char('.'));
}

// An answer of our own that names name (".local" added back when it was
// taken off) for address, the owner written out in full.
QByteArray answerNaming(const ReverseName& found, Ipv4Address address, std::uint16_t id) {
    const QByteArray query = reverseNameQuery(address, id);
    QByteArray answer;
    for (const std::uint16_t word : {id, std::uint16_t{0x8400}, std::uint16_t{0}, std::uint16_t{1},
                                     std::uint16_t{0}, std::uint16_t{0}})
        appendWord(answer, word);
    answer += query.sliced(12, query.size() - 12 - 4);
    appendWord(answer, 12);
    appendWord(answer, 0x8001); // IN with the cache-flush bit
    appendWord(answer, 0);
    appendWord(answer, 10);
    QStringList labels = found.name.split(QLatin1Char('.'));
    if (found.local)
        labels += QStringLiteral("local");
    QByteArray target;
    for (const QString& label : labels) {
        const QByteArray octets = label.toUtf8();
        target += static_cast<char>(octets.size());
        target += octets;
    }
    target += '\0';
    appendWord(answer, static_cast<std::uint16_t>(target.size()));
    return answer + target;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6)
        return 0;
    const Ipv4Address address = Ipv4Address{data[0]} << 24 | Ipv4Address{data[1]} << 16 |
                                Ipv4Address{data[2]} << 8 | Ipv4Address{data[3]};
    const auto id = static_cast<std::uint16_t>(data[4] << 8 | data[5]);
    const QByteArrayView datagram(reinterpret_cast<const char*>(data + 6),
                                  static_cast<qsizetype>(size - 6));

    const QByteArray query = reverseNameQuery(address, id);
    FUZZ_CHECK(wordAt(query, 0) == id && wordAt(query, 2) == 0 && wordAt(query, 4) == 1 &&
               wordAt(query, 6) == 0 && wordAt(query, 8) == 0 && wordAt(query, 10) == 0);
    FUZZ_CHECK(wordAt(query, query.size() - 4) == 12 && wordAt(query, query.size() - 2) == 1);
    FUZZ_CHECK(questionName(query) == QStringLiteral("%1.%2.%3.%4.in-addr.arpa")
                                          .arg(address & 0xFF)
                                          .arg((address >> 8) & 0xFF)
                                          .arg((address >> 16) & 0xFF)
                                          .arg(address >> 24));

    const ReverseName found = reverseNameFromReply(datagram, id, address);
    if (found.name.isEmpty()) {
        FUZZ_CHECK(!found.local);
        return 0;
    }
    FUZZ_CHECK(!found.dropped);
    FUZZ_CHECK(datagram.size() >= 12 && wordAt(datagram, 0) == id);
    const std::uint16_t flags = wordAt(datagram, 2);
    FUZZ_CHECK((flags & 0x8000) != 0 && (flags & 0x7800) == 0 && (flags & 0x020F) == 0);
    // Wire form: each label after its length octet, then the zero octet.
    qsizetype wireLength = found.local ? 1 + 6 : 1;
    for (const QString& label : found.name.split(QLatin1Char('.'))) {
        const qsizetype octets = label.toUtf8().size();
        FUZZ_CHECK(octets > 0 && octets < 64);
        wireLength += 1 + octets;
    }
    FUZZ_CHECK(wireLength <= 255);
    FUZZ_CHECK(isShowableName(found.name));
    // Another query's ID: nobody.
    FUZZ_CHECK(
        reverseNameFromReply(datagram, static_cast<std::uint16_t>(id ^ 1), address).name.isEmpty());
    const ReverseName again = reverseNameFromReply(answerNaming(found, address, id), id, address);
    FUZZ_CHECK(again.name == found.name && again.local == found.local);
    return 0;
}
