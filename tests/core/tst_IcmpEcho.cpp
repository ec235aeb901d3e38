// The ICMP echo request this program sends, the checks of a reply read from a
// ping socket or a raw socket, and the match of the request an ICMP error
// quotes. The request out throughout: identifier 0x1234, sequence 7, data
// "abcde"; a ping socket's kernel gave it the identifier 0xBEEF on the wire.
#include "core/IcmpEcho.h"

#include <QTest>

#include <vector>

// Qt Test passes the kind column from the _data slots to QFETCH through QMetaType, so the enum has
// to be known there. The macro specialises a Qt template and therefore stands at global scope,
// outside the unnamed namespace.
Q_DECLARE_METATYPE(EchoSocketKind)

namespace {

// The members are identifier, sequence and data size, in the order request() also fills them. Only
// the size of the data is kept: the reply must carry the five octets the pattern gives for that
// size.
const EchoRequest Out{0x1234, 7, 5};

// An exact-size copy of the octets, so that ASan sees any read past their end.
std::vector<std::uint8_t> octets(const QByteArray& hex) {
    // fromHex skips characters that are not hex digits, so a mistyped digit shortens the packet
    // instead of raising an error. Empty text gives an empty vector.
    const QByteArray bytes = QByteArray::fromHex(hex);
    // The braces pick the iterator-range constructor, as two pointers cannot become a list of
    // octets. Values from 0x80 up come through unchanged, so 0xbe stays 0xbe.
    return {bytes.begin(), bytes.end()};
}

// Hex text makes a failed QCOMPARE print both packets readably.
QByteArray toHex(const std::vector<std::uint8_t>& octets) {
    return QByteArray(reinterpret_cast<const char*>(octets.data()), qsizetype(octets.size()))
        .toHex();
}

// The replies as each kind of socket hands them over.
const QByteArray PingReply = "00001742beef00076162636465";
// The total length 0x0021 is 33: 20 octets of IPv4 header, 8 of ICMP header and 5 of data. Octet 8
// is the TTL, 0x40 or 64. The ICMP checksum c3fd is the request's bbfd plus 0x0800, because the
// type is 0 here and 8 there.
const QByteArray RawReply = "45000021000040004001aeb4c6120002c6120001"
                            "0000c3fd123400076162636465";

} // namespace

// Qt Test calls each _data slot first and then the slot of the same name once per row.
// everyTruncationIsRefused() has no table and loops over the two good replies itself. New packets
// need a fresh ICMP checksum, or they are refused for the wrong reason.
class TestIcmpEcho : public QObject {
    Q_OBJECT
private slots:
    void checksum_data();
    void checksum();
    void request_data();
    void request();
    void replies_data();
    void replies();
    void everyTruncationIsRefused();
    void quotes_data();
    void quotes();
};

void TestIcmpEcho::checksum_data() {
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<int>("expected");
    // The words 0001, f203, f4f5 and f6f7 add up to 0x2DDF0. The carry folds back in to give
    // 0xDDF2, whose complement is 0x220D.
    QTest::newRow("RFC 1071's example") << QByteArray("0001f203f4f5f6f7") << 0x220D;
    // The lone 0x63 counts as the high half of a word: 0x6162 + 0x6300 is 0xC462, and its
    // complement is 0x3B9D.
    QTest::newRow("odd length, last octet padded") << QByteArray("616263") << 0x3B9D;
    QTest::newRow("nothing") << QByteArray() << 0xFFFF;
    // A message that includes its correct checksum sums to 0xFFFF, so the complement is 0. This is
    // the property a receiver can test.
    QTest::newRow("a request holding its own checksum")
        << QByteArray("0800bbfd123400076162636465") << 0;
}

void TestIcmpEcho::checksum() {
    QFETCH(QByteArray, hex);
    QFETCH(int, expected);
    QCOMPARE(int(internetChecksum(octets(hex))), expected);
}

void TestIcmpEcho::request_data() {
    QTest::addColumn<int>("identifier");
    QTest::addColumn<int>("sequence");
    QTest::addColumn<int>("dataSize");
    QTest::addColumn<QByteArray>("expected");
    // With the checksum field taken as zero the words sum to 0x14401, which folds to 0x4402; the
    // complement is bbfd. The odd fifth octet enters as 0x6500.
    QTest::newRow("five data octets")
        << 0x1234 << 7 << 5 << QByteArray("0800bbfd123400076162636465");
    QTest::newRow("no data") << 0 << 0 << 0 << QByteArray("0800f7ff00000000");
    // The pattern starts again after 'w'.
    QTest::newRow("thirty data octets")
        << 0xFFFF << 0xFFFF << 30
        << QByteArray(
               "0800b5c5ffffffff6162636465666768696a6b6c6d6e6f707172737475767761626364656667");
}

void TestIcmpEcho::request() {
    QFETCH(int, identifier);
    QFETCH(int, sequence);
    QFETCH(int, dataSize);
    QFETCH(QByteArray, expected);
    // The columns are int, and narrowing an int inside braces does not compile, hence the casts.
    // They would also cut a value above 0xFFFF silently, so rows must stay within 16 bits.
    const std::vector<std::uint8_t> built = buildEchoRequest(
        {std::uint16_t(identifier), std::uint16_t(sequence), std::uint16_t(dataSize)});
    QCOMPARE(toHex(built), expected);
}

// The refused rows for identifier, sequence, type and data length carry a checksum that fits their
// altered content, so only the named check can refuse them. For example, sequence 6 instead of 7
// raises c3fd to c3fe. The damaged checksum row does the opposite and alters nothing else.
void TestIcmpEcho::replies_data() {
    QTest::addColumn<EchoSocketKind>("kind");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("ttl");
    using enum EchoSocketKind;
    // The 20 header octets of RawReply on their own, so that rows can put another ICMP message
    // behind them. Its total length of 33 suits only messages of 13 octets.
    const QByteArray ip = "45000021000040004001aeb4c6120002c6120001";
    const struct {
        const char* row;
        EchoSocketKind kind;
        QByteArray hex;
        bool accepted;
        // A ping socket hands over no IPv4 header, so an accepted reply there reports -1. For a
        // raw socket it is header octet 8, such as 0x3f for 63. Refused rows hold a 0 that
        // replies() does not compare.
        int ttl;
    } rows[] = {
        {"ping socket: the reply", Ping, PingReply, true, -1},
        {"raw socket: the reply after the IPv4 header", Raw, RawReply, true, 64},
        {"raw socket: IPv4 header with options (IHL 6)", Raw,
         "46000025000040003f01acafc6120002c612000101010100"
         "0000c3fd123400076162636465",
         true, 63},
        {"raw socket: another program's identifier", Raw, ip + "00009310432100076162636465", false,
         0},
        {"raw socket: damaged checksum", Raw, ip + "0000c3fc123400076162636465", false, 0},
        {"ping socket: an earlier sequence number", Ping, "00001743beef00066162636465", false, 0},
        {"raw socket: an earlier sequence number", Raw, ip + "0000c3fe123400066162636465", false,
         0},
        {"ping socket: altered data", Ping, "00001642beef00076162636466", false, 0},
        {"ping socket: data cut short", Ping, "00007c42beef000761626364", false, 0},
        {"ping socket: data too long", Ping, "000016dcbeef0007616263646566", false, 0},
        {"ping socket: an echo request", Ping, "08000f42beef00076162636465", false, 0},
        {"ping socket: header cut", Ping, "00001742beef00", false, 0},
        {"raw socket: IPv4 header cut", Raw, ip.left(38), false, 0},
        {"raw socket: header length below 20", Raw,
         "44000021000040004001aeb4c6120002c61200010000c3fd123400076162636465", false, 0},
        {"raw socket: header length past the end", Raw,
         "4f000021000040004001aeb4c6120002c61200010000c3fd123400076162636465", false, 0},
        {"raw socket: ICMP header cut", Raw, ip + "0000c3fd1234", false, 0},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << row.kind << row.hex << row.accepted << row.ttl;
}

void TestIcmpEcho::replies() {
    QFETCH(EchoSocketKind, kind);
    QFETCH(QByteArray, hex);
    QFETCH(bool, accepted);
    QFETCH(int, ttl);
    const std::optional<EchoReply> reply = readEchoReply(octets(hex), kind, Out);
    // A failed QCOMPARE returns from the function, so past this line a reply exists only in rows
    // that expect one.
    QCOMPARE(reply.has_value(), accepted);
    if (reply) {
        QCOMPARE(reply->dataSize, Out.dataSize);
        QCOMPARE(reply->ttl, ttl);
    }
}

// The ping reply is tried at 0 to 12 octets and the raw one at 0 to 32. The full lengths, 13 and
// 33, are left out because replies() expects those to be accepted.
void TestIcmpEcho::everyTruncationIsRefused() {
    for (const auto& [kind, hex] :
         {std::pair{EchoSocketKind::Ping, PingReply}, std::pair{EchoSocketKind::Raw, RawReply}}) {
        // The cut is made on the octets, not on the hex text, so each step removes one whole
        // octet. octets() takes hex, which is why the shortened piece is turned back before the
        // call.
        const QByteArray whole = QByteArray::fromHex(hex);
        for (qsizetype length = 0; length < whole.size(); ++length)
            QVERIFY2(!readEchoReply(octets(whole.left(length).toHex()), kind, Out),
                     qPrintable(QString::number(length)));
    }
}

// The system queues an ICMP error (destination unreachable, time exceeded,
// ...) with the quoted request from its ICMP header on; the error's own type
// and code come apart from it.
void TestIcmpEcho::quotes_data() {
    // A ping socket's kernel replaces the identifier, so its rows match on type and sequence with
    // beef in place of 0x1234. Raw rows must also match the identifier, since a raw socket can see
    // errors for other programs' requests.
    QTest::addColumn<EchoSocketKind>("kind");
    QTest::addColumn<QByteArray>("hex");
    QTest::addColumn<bool>("ours");
    using enum EchoSocketKind;
    // The quote cut after the header is accepted with 8 octets, the least an ICMP error has to
    // quote of the datagram's data. Its checksum covers data that is gone, so a matcher that
    // verified checksums would lose this error.
    const struct {
        const char* row;
        EchoSocketKind kind;
        QByteArray hex;
        bool ours;
    } rows[] = {
        {"ping socket: our request, the kernel's identifier", Ping, "08000f42beef00076162636465",
         true},
        {"raw socket: our request", Raw, "0800bbfd123400076162636465", true},
        {"raw socket: our request, quote cut after the header", Raw, "0800bbfd12340007", true},
        {"raw socket: another program's request", Raw, "08008b10432100076162636465", false},
        {"ping socket: an earlier request", Ping, "0800bbfe123400066162636465", false},
        {"raw socket: an earlier request", Raw, "0800bbfe123400066162636465", false},
        {"raw socket: an echo reply", Raw, "0000c3fd123400076162636465", false},
        {"raw socket: quote cut inside the header", Raw, "0800bbfd123400", false},
        {"ping socket: nothing quoted", Ping, "", false},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << row.kind << row.hex << row.ours;
}

void TestIcmpEcho::quotes() {
    QFETCH(EchoSocketKind, kind);
    QFETCH(QByteArray, hex);
    QFETCH(bool, ours);
    // The quote goes in without an IPv4 header for both kinds of socket, unlike a raw reply in
    // replies().
    QCOMPARE(quotesEchoRequest(octets(hex), kind, Out), ours);
}

// No application object is created; the functions under test work on octets in memory and need no
// event loop.
QTEST_APPLESS_MAIN(TestIcmpEcho)

#include "tst_IcmpEcho.moc"
