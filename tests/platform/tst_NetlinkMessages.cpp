// The kernel's neighbour and route answers as rtnetlink delivers them, and
// what an entry tells of its neighbour; crafted datagrams only, nothing sent.
#include "core/NetlinkMessages.h"
#include "platform/NeighbourProbe.h"

#include <QTest>

#include <cerrno>
#include <cstring>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

// The data tables below have NetlinkStatus columns, and QTest stores and fetches column values
// through their metatype.
Q_DECLARE_METATYPE(NetlinkStatus)

namespace {

// message() stamps this number by default and the parsers are told to expect it. One row uses
// Sequence + 1 to play an answer to some other request.
constexpr std::uint32_t Sequence = 7;

// Netlink header fields are in host byte order, so the value's memory is copied as it stands.
// Addresses are in network order and are passed as ready octets instead.
void putU16(QByteArray& out, std::uint16_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void putU32(QByteArray& out, std::uint32_t value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Netlink aligns messages and attributes to four octets. The padding depends on the buffer's whole
// size, so it is right only for a buffer that starts at an aligned place, as those of attribute()
// and message() do.
void pad4(QByteArray& out) {
    while (out.size() % 4 != 0)
        out.append('\0');
}

// The length field counts the four header octets and the value but not the padding. A six-octet
// link address gives a length of 10 and takes up 12 octets.
QByteArray attribute(std::uint16_t type, const QByteArray& value) {
    QByteArray out;
    putU16(out, static_cast<std::uint16_t>(4 + value.size()));
    putU16(out, type);
    out += value;
    pad4(out);
    return out;
}

// Puts the 16-octet netlink header before the payload. As with attributes, the length leaves out
// the final padding: a payload of two octets is announced as 18 and occupies 20, so a parser must
// go by the length and not by the octets present.
QByteArray message(std::uint16_t type, const QByteArray& payload, std::uint16_t flags = 0,
                   std::uint32_t sequence = Sequence) {
    QByteArray out;
    putU32(out, static_cast<std::uint32_t>(16 + payload.size()));
    putU16(out, type);
    putU16(out, flags);
    putU32(out, sequence);
    // The port ID, the last field of the header.
    putU32(out, 0);
    out += payload;
    pad4(out);
    return out;
}

// Lays out the 12 octets of struct ndmsg by hand: family, three octets of padding, interface
// index, state, then flags and type as zeros. The attributes must follow directly, at offset 28 of
// the message.
QByteArray neighbour(std::uint8_t family, std::int32_t ifIndex, std::uint16_t state,
                     const QByteArray& attributes) {
    QByteArray out;
    out.append(static_cast<char>(family));
    out.append(3, '\0');
    putU32(out, static_cast<std::uint32_t>(ifIndex));
    putU16(out, state);
    out.append(2, '\0');
    return message(RTM_NEWNEIGH, out + attributes, NLM_F_MULTI);
}

// The flags are a parameter so that a row can add NLM_F_DUMP_INTR, the kernel's mark for a dump
// whose table changed while it was being read.
QByteArray done(std::uint16_t flags = NLM_F_MULTI) {
    QByteArray zero;
    putU32(zero, 0);
    return message(NLMSG_DONE, zero, flags);
}

// The kernel sends errno negated, so ENOBUFS goes out as -ENOBUFS in two's complement, while the
// tests expect the positive value back from the parser.
QByteArray error(int errnoValue) {
    QByteArray payload;
    putU32(payload, static_cast<std::uint32_t>(-errnoValue));
    payload.append(16, '\0'); // the request's header
    return message(NLMSG_ERROR, payload);
}

const QByteArray Target = QByteArray::fromHex("c6120002"); // 198.18.0.2
const QByteArray TargetMAC = QByteArray::fromHex("001a2b3c4d5e");

// With the default link address the message is 48 octets: 16 of netlink header, 12 of ndmsg, 8 for
// NDA_DST and 12 for NDA_LLADDR, which comes last. The rows that damage a length in place rely on
// this layout and order.
QByteArray targetEntry(std::uint16_t state = NUD_REACHABLE, const QByteArray& mac = TargetMAC) {
    return neighbour(AF_INET, 2, state, attribute(NDA_DST, Target) + attribute(NDA_LLADDR, mac));
}

NetlinkStatus parse(const QByteArray& datagram, std::vector<NeighbourEntry>& entries,
                    int& errorValue) {
    return parseNeighbourDump(reinterpret_cast<const std::uint8_t*>(datagram.constData()),
                              static_cast<std::size_t>(datagram.size()), Sequence, entries,
                              errorValue);
}

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which QTest then
// runs once for each row. The requests are compared with datagrams built by the helpers above, and
// the same helpers make the answers fed to the parsers.
class TestNetlinkMessages : public QObject {
    Q_OBJECT
private slots:
    void dumpRequestIsWhatTheKernelExpects();
    void completeEntry();
    void linkAddressOfEightOctets();
    void cacheInfo_data();
    void cacheInfo();
    void datagram_data();
    void datagram();
    void everyTruncationIsRejectedOrIncomplete();
    void holdsAddress_data();
    void holdsAddress();
    void route_data();
    void route();
};

void TestNetlinkMessages::dumpRequestIsWhatTheKernelExpects() {
    const std::vector<std::uint8_t> request = buildNeighbourDumpRequest(Sequence);
    // 16 octets of netlink header and 12 of ndmsg, with no attributes.
    QCOMPARE(request.size(), std::size_t{28});
    const QByteArray expected =
        message(RTM_GETNEIGH, QByteArray(1, char(AF_INET)) + QByteArray(11, '\0'),
                NLM_F_REQUEST | NLM_F_DUMP);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(request.data()), 28), expected);

    // A route request has no NLM_F_DUMP, since it asks for the route to one address and not for
    // the table. The prefix length of 32 says that all four octets of RTA_DST count, and the whole
    // request comes to 16 + 12 + 8 = 36 octets.
    const std::vector<std::uint8_t> route = buildRouteRequest(Sequence, {198, 18, 1, 2});
    QByteArray routeExpected =
        message(RTM_GETROUTE,
                QByteArray(1, char(AF_INET)) + QByteArray(1, char(32)) + QByteArray(10, '\0') +
                    attribute(RTA_DST, QByteArray::fromHex("c6120102")),
                NLM_F_REQUEST);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(route.data()),
                        static_cast<qsizetype>(route.size())),
             routeExpected);
}

void TestNetlinkMessages::completeEntry() {
    std::vector<NeighbourEntry> entries;
    int errorValue = 0;
    // The status is Done because the closing message is in the same datagram; an entry alone would
    // give More.
    QCOMPARE(parse(targetEntry() + done(), entries, errorValue), NetlinkStatus::Done);
    // A failed QCOMPARE leaves the test function, so entries[0] below is not reached when nothing
    // was parsed.
    QCOMPARE(entries.size(), std::size_t{1});
    const NeighbourEntry& entry = entries[0];
    QCOMPARE(entry.ifIndex, 2u);
    QCOMPARE(entry.state, std::uint16_t(NUD_REACHABLE));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry.address.data()), 4), Target);
    QCOMPARE(entry.linkAddressLength, 6u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entry.linkAddress.data()), 6), TargetMAC);
}

// Link addresses are not always six octets long, so the length has to come from the attribute and
// not be assumed.
void TestNetlinkMessages::linkAddressOfEightOctets() {
    std::vector<NeighbourEntry> entries;
    int errorValue = 0;
    const QByteArray eight = QByteArray::fromHex("0102030405060708");
    QCOMPARE(parse(targetEntry(NUD_STALE, eight), entries, errorValue), NetlinkStatus::More);
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].linkAddressLength, 8u);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(entries[0].linkAddress.data()), 8), eight);
    // The entry's address is given whole: its length is for the action to judge.
    QCOMPARE(linkAddressOf(entries[0]), eight);
    // An entry without a link address yields an empty array.
    QCOMPARE(linkAddressOf(NeighbourEntry{}), QByteArray());
}

// NDA_CACHEINFO: ndm_confirmed, ndm_used, ndm_updated, ndm_refcnt, in clock ticks.
void TestNetlinkMessages::cacheInfo_data() {
    QTest::addColumn<QByteArray>("info");
    QTest::addColumn<NetlinkStatus>("status");
    QTest::addColumn<bool>("hasCacheInfo");
    QTest::addColumn<uint>("confirmed");
    QTest::addColumn<uint>("updated");
    // Four 32-bit values make a 16-octet attribute value. The "ages" row gives the first three
    // different numbers, so taking ndm_used (7) for ndm_updated (1200) would show.
    const auto info = [](std::uint32_t confirmed, std::uint32_t used, std::uint32_t updated) {
        QByteArray value;
        putU32(value, confirmed);
        putU32(value, used);
        putU32(value, updated);
        putU32(value, 1);
        return attribute(NDA_CACHEINFO, value);
    };
    // Both this row and "just confirmed" expect zero ages; hasCacheInfo alone tells a missing
    // attribute from a neighbour confirmed this very moment.
    QTest::newRow("none") << QByteArray() << NetlinkStatus::More << false << 0u << 0u;
    QTest::newRow("ages") << info(250, 7, 1200) << NetlinkStatus::More << true << 250u << 1200u;
    QTest::newRow("just confirmed") << info(0, 0, 0) << NetlinkStatus::More << true << 0u << 0u;
    // Twelve octets are three of the four values. Although both ages would fit in them, the
    // attribute counts as malformed.
    QTest::newRow("cut short") << attribute(NDA_CACHEINFO, QByteArray(12, '\1'))
                               << NetlinkStatus::Malformed << false << 0u << 0u;
}

void TestNetlinkMessages::cacheInfo() {
    QFETCH(QByteArray, info);
    QFETCH(NetlinkStatus, status);
    QFETCH(bool, hasCacheInfo);
    QFETCH(uint, confirmed);
    QFETCH(uint, updated);
    std::vector<NeighbourEntry> entries;
    int errorValue = 0;
    // The cache info stands between the two addresses, so the parser has to step over it by the
    // right length to find NDA_LLADDR.
    const QByteArray datagram =
        neighbour(AF_INET, 2, NUD_STALE,
                  attribute(NDA_DST, Target) + info + attribute(NDA_LLADDR, TargetMAC));
    QCOMPARE(parse(datagram, entries, errorValue), status);
    // Nothing is asked of the entries once the datagram is malformed.
    if (status == NetlinkStatus::Malformed)
        return;
    QCOMPARE(entries.size(), std::size_t{1});
    QCOMPARE(entries[0].hasCacheInfo, hasCacheInfo);
    QCOMPARE(entries[0].confirmedTicksAgo, confirmed);
    QCOMPARE(entries[0].updatedTicksAgo, updated);
    QCOMPARE(entries[0].linkAddressLength, 6u); // what follows it is read too
}

void TestNetlinkMessages::datagram_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<NetlinkStatus>("status");
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("errorValue");

    const QByteArray entry = targetEntry();
    // The same entry twice gives two results: the parser does not merge duplicates.
    QTest::newRow("two entries, more to come") << entry + entry << NetlinkStatus::More << 2 << 0;
    // No octets at all is not an error, but neither does it end the dump.
    QTest::newRow("empty datagram") << QByteArray() << NetlinkStatus::More << 0 << 0;
    QTest::newRow("done at once") << done() << NetlinkStatus::Done << 0 << 0;
    // The entry read before the interrupted end is still handed over; the status is what tells the
    // caller that the list may be inconsistent.
    QTest::newRow("dump interrupted")
        << entry + done(NLM_F_MULTI | NLM_F_DUMP_INTR) << NetlinkStatus::Interrupted << 1 << 0;
    QTest::newRow("kernel error") << error(ENOBUFS) << NetlinkStatus::Error << 0 << ENOBUFS;
    // The message announces 18 octets, two short of an error code; the padding after it must not
    // be read as the rest.
    QTest::newRow("error without its code")
        << message(NLMSG_ERROR, QByteArray(2, '\0')) << NetlinkStatus::Malformed << 0 << 0;
    // The foreign message is a NLMSG_DONE on purpose: if it were heeded, the status would be Done.
    // The entry behind it must still be found.
    QTest::newRow("other sequence skipped")
        << message(NLMSG_DONE, QByteArray(4, '\0'), 0, Sequence + 1) + entry << NetlinkStatus::More
        << 1 << 0;
    // A 16-octet address is right for IPv6, so the entry is passed over by its family and not
    // judged malformed.
    QTest::newRow("IPv6 entry skipped")
        << neighbour(AF_INET6, 2, NUD_REACHABLE, attribute(NDA_DST, QByteArray(16, '\x20')))
        << NetlinkStatus::More << 0 << 0;
    QTest::newRow("entry without address skipped")
        << neighbour(AF_INET, 2, NUD_REACHABLE, attribute(NDA_LLADDR, TargetMAC))
        << NetlinkStatus::More << 0 << 0;
    // A neighbour still being resolved has no link address yet, and it is reported all the same.
    QTest::newRow("entry without link address")
        << neighbour(AF_INET, 2, NUD_INCOMPLETE, attribute(NDA_DST, Target)) << NetlinkStatus::More
        << 1 << 0;
    // Unlike a missing address, one of the wrong length condemns the datagram.
    QTest::newRow("address of three octets")
        << neighbour(AF_INET, 2, NUD_REACHABLE, attribute(NDA_DST, Target.left(3)))
        << NetlinkStatus::Malformed << 0 << 0;
    // Eight of the twelve octets of ndmsg.
    QTest::newRow("neighbour header cut short")
        << message(RTM_NEWNEIGH, QByteArray(8, '\x02')) << NetlinkStatus::Malformed << 0 << 0;

    QByteArray longAttribute = targetEntry();
    // NDA_LLADDR claims 4 octets more than its message holds.
    const qsizetype at = longAttribute.size() - 12;
    // The true length is 10. The attribute starts at offset 36 of 48, so a length of 14 would end
    // it at 50.
    const std::uint16_t claimed = 14;
    std::memcpy(longAttribute.data() + at, &claimed, sizeof claimed);
    QTest::newRow("attribute past its message")
        << longAttribute << NetlinkStatus::Malformed << 0 << 0;

    QByteArray shortAttribute = targetEntry();
    // An attribute's length includes its own four-octet header, so 2 cannot be right.
    const std::uint16_t tiny = 2;
    std::memcpy(shortAttribute.data() + at, &tiny, sizeof tiny);
    QTest::newRow("attribute shorter than its header")
        << shortAttribute << NetlinkStatus::Malformed << 0 << 0;

    QByteArray longMessage = entry;
    // The header claims 52 octets where the datagram has 48.
    const std::uint32_t tooLong = static_cast<std::uint32_t>(entry.size() + 4);
    std::memcpy(longMessage.data(), &tooLong, sizeof tooLong);
    QTest::newRow("message past the datagram") << longMessage << NetlinkStatus::Malformed << 0 << 0;

    QByteArray shortMessage = entry;
    // Less than the 16 octets of the netlink header itself.
    const std::uint32_t tooShort = 8;
    std::memcpy(shortMessage.data(), &tooShort, sizeof tooShort);
    QTest::newRow("message shorter than its header")
        << shortMessage << NetlinkStatus::Malformed << 0 << 0;

    // Three octets cannot hold another header. The entry before them has already been stored,
    // hence a count of 1 beside Malformed.
    QTest::newRow("trailing octets")
        << entry + QByteArray(3, '\0') << NetlinkStatus::Malformed << 1 << 0;
}

void TestNetlinkMessages::datagram() {
    QFETCH(QByteArray, datagram);
    QFETCH(NetlinkStatus, status);
    QFETCH(int, entries);
    QFETCH(int, errorValue);
    std::vector<NeighbourEntry> found;
    int reported = 0;
    // A copy of exactly the datagram's size, so that any over-read shows.
    std::vector<std::uint8_t> exact(datagram.begin(), datagram.end());
    // For the empty row the vector's data() may be null, with a size of zero.
    QCOMPARE(parseNeighbourDump(exact.data(), exact.size(), Sequence, found, reported), status);
    QCOMPARE(static_cast<int>(found.size()), entries);
    if (status == NetlinkStatus::Error)
        QCOMPARE(reported, errorValue);
}

void TestNetlinkMessages::everyTruncationIsRejectedOrIncomplete() {
    // The messages take 48, 48 and 20 octets, 116 in all. Cuts at 0, 48 and 96 fall between
    // messages; the others go through one. The loop stops at 115, where the closing message lacks
    // its last octet, so Done must not appear at any length.
    const QByteArray whole =
        targetEntry(NUD_STALE, QByteArray::fromHex("0102030405060708")) + targetEntry() + done();
    for (qsizetype length = 0; length < whole.size(); ++length) {
        std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + length);
        std::vector<NeighbourEntry> entries;
        int errorValue = 0;
        const NetlinkStatus status =
            parseNeighbourDump(cut.data(), cut.size(), Sequence, entries, errorValue);
        QVERIFY2(status == NetlinkStatus::Malformed || status == NetlinkStatus::More,
                 qPrintable(QStringLiteral("length %1").arg(length)));
        // A cut may leave fewer entries but must not invent any.
        QVERIFY(entries.size() <= 2);
    }
}

// The state is a set of bits and not an enumeration. The last row sets two of them: a failed
// neighbour holds no usable address even if another bit speaks for one.
void TestNetlinkMessages::holdsAddress_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("holds");
    QTest::newRow("incomplete") << int(NUD_INCOMPLETE) << false;
    QTest::newRow("failed") << int(NUD_FAILED) << false;
    QTest::newRow("no state") << int(NUD_NONE) << false;
    QTest::newRow("permanent") << int(NUD_PERMANENT) << true;
    QTest::newRow("reachable") << int(NUD_REACHABLE) << true;
    QTest::newRow("stale") << int(NUD_STALE) << true;
    QTest::newRow("delay") << int(NUD_DELAY) << true;
    QTest::newRow("probe") << int(NUD_PROBE) << true;
    QTest::newRow("no ARP") << int(NUD_NOARP) << true;
    QTest::newRow("stale, failed too") << int(NUD_STALE | NUD_FAILED) << false;
}

void TestNetlinkMessages::holdsAddress() {
    QFETCH(int, state);
    QFETCH(bool, holds);
    QCOMPARE(neighbourHoldsAddress(static_cast<std::uint16_t>(state)), holds);
}

void TestNetlinkMessages::route_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<NetlinkStatus>("status");
    QTest::addColumn<bool>("gateway");
    QTest::addColumn<int>("outIf");

    // Builds the 12 octets of struct rtmsg, of which three are set: the family at 0, the
    // destination prefix length at 1 and the route type at 7. The message has no NLM_F_MULTI, as a
    // single route is answered by a single message.
    auto route = [](std::uint8_t type, const QByteArray& attributes) {
        QByteArray header(12, '\0');
        header[0] = char(AF_INET);
        header[1] = char(32);
        header[7] = char(type);
        return message(RTM_NEWROUTE, header + attributes);
    };
    QByteArray oif;
    putU32(oif, 3);
    const QByteArray onLink = attribute(RTA_DST, Target) + attribute(RTA_OIF, oif) +
                              attribute(RTA_PREFSRC, QByteArray::fromHex("c6120001"));
    // Done is expected without any NLMSG_DONE, because the one route message is the whole answer.
    QTest::newRow("on-link") << route(RTN_UNICAST, onLink) << NetlinkStatus::Done << false << 3;
    QTest::newRow("via a gateway")
        << route(RTN_UNICAST, onLink + attribute(RTA_GATEWAY, QByteArray::fromHex("c61200fe")))
        << NetlinkStatus::Done << true << 3;
    // The kernel reports a missing route as an error message carrying ENETUNREACH, not as an empty
    // reply.
    QTest::newRow("no route") << error(ENETUNREACH) << NetlinkStatus::Error << false << 0;
    // An interface index takes four octets; two are given.
    QTest::newRow("interface index cut short")
        << route(RTN_UNICAST, attribute(RTA_OIF, QByteArray(2, '\0'))) << NetlinkStatus::Malformed
        << false << 0;
    QTest::newRow("route header cut short")
        << message(RTM_NEWROUTE, QByteArray(4, '\0')) << NetlinkStatus::Malformed << false << 0;
}

void TestNetlinkMessages::route() {
    QFETCH(QByteArray, datagram);
    QFETCH(NetlinkStatus, status);
    QFETCH(bool, gateway);
    QFETCH(int, outIf);
    std::vector<std::uint8_t> exact(datagram.begin(), datagram.end());
    RouteAnswer answer;
    int errorValue = 0;
    QCOMPARE(parseRouteReply(exact.data(), exact.size(), Sequence, answer, errorValue), status);
    // The answer is examined only after success; the other rows fill the gateway and interface
    // columns merely to complete the table.
    if (status == NetlinkStatus::Done) {
        QCOMPARE(answer.type, std::uint8_t(RTN_UNICAST));
        QCOMPARE(answer.hasGateway, gateway);
        QCOMPARE(answer.outIfIndex, std::uint32_t(outIf));
        QVERIFY(answer.hasPreferredSource);
        // The RTA_PREFSRC octets c6 12 00 01 that the Done rows share.
        QCOMPARE(answer.preferredSource, (std::array<std::uint8_t, 4>{198, 18, 0, 1}));
    }
    if (status == NetlinkStatus::Error)
        QCOMPARE(errorValue, ENETUNREACH);
}

// Needs no application object: the tests work on memory alone.
QTEST_APPLESS_MAIN(TestNetlinkMessages)
#include "tst_NetlinkMessages.moc"
