// The ARP request this program sends and the checks of what comes back, on
// golden packets from tests/fixtures/arp (see its README.md).
#include "core/ArpPacket.h"

#include <QFile>
#include <QTest>

#include <vector>

// Lets a TArpCheck travel in a QVariant, which the "expected" column and its QFETCH need.
Q_DECLARE_METATYPE(TArpCheck)

namespace {

// These must agree with the golden packets: request() builds its packet from them, and replies()
// expects TargetMAC from the accepted ones.
const TIPAddr Client = TextToIP("198.18.0.1");
const TIPAddr Target = TextToIP("198.18.0.2");
const TMACAddress ClientMAC{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01};
const TMACAddress TargetMAC{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

// Ends the program on a missing file, because QVERIFY's bare return cannot be used in a function
// that returns a value.
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/arp/") + name + QStringLiteral(".bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Checks a copy of exactly the packet's size, so that ASan sees any read past its end.
TArpReply check(const QByteArray& packet) {
    // A QByteArray keeps a zero octet after its data, which would hide a read one past the end;
    // the vector has none.
    const std::vector<std::uint8_t> exact(packet.begin(), packet.end());
    return CheckArpReply(exact, Target);
}

} // namespace

class TestArpPacket : public QObject {
    Q_OBJECT
private slots:
    void request();
    void replies_data();
    void replies();
    void everyTruncationIsTooShort();
};

void TestArpPacket::request() {
    const TArpPacket built = BuildArpRequest(ClientMAC, Client, Target);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(built.data()), built.size()),
             fixture(QStringLiteral("request")));
    // With no address of its own the sender says 0.0.0.0.
    const TArpPacket unnumbered = BuildArpRequest(ClientMAC, 0, Target);
    // The sender's IPv4 address starts at octet 14: 8 octets of types, lengths and operation, then
    // 6 of the sender's MAC.
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(unnumbered.data()) + 14, 4),
             QByteArray(4, '\0'));
}

void TestArpPacket::replies_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<TArpCheck>("expected");
    // File names go without ".bin", which fixture() adds. Besides accepted replies, the rows reach
    // each way of refusal this test expects.
    const struct {
        const char* row;
        const char* file;
        TArpCheck expected;
    } rows[] = {
        {"the target's reply", "reply_ok", TArpCheck::Reply},
        {"Ethernet padding ignored", "reply_padded", TArpCheck::Reply},
        {"gratuitous reply of the target", "gratuitous_reply", TArpCheck::Reply},
        {"one octet short", "reply_short", TArpCheck::TooShort},
        {"header only", "header_only", TArpCheck::TooShort},
        {"header cut", "header_cut", TArpCheck::TooShort},
        {"IEEE 802 hardware", "hardware_ieee802", TArpCheck::NotEthernet},
        {"hardware length 8", "hardware_length8", TArpCheck::NotEthernet},
        {"IPv6 protocol", "protocol_ipv6", TArpCheck::NotIPv4},
        {"protocol length 6", "protocol_length6", TArpCheck::NotIPv4},
        {"request from the target", "request_from_target", TArpCheck::NotReply},
        {"our own request", "request", TArpCheck::NotReply},
        {"reverse ARP reply", "rarp_reply", TArpCheck::NotReply},
        {"reply from another host", "reply_other_sender", TArpCheck::OtherSender},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.expected;
}

void TestArpPacket::replies() {
    QFETCH(QString, file);
    QFETCH(TArpCheck, expected);
    const TArpReply reply = check(fixture(file));
    QCOMPARE(reply.Check, expected);
    // A refused packet must leave the MAC all zero, so that no caller can pick up an address from
    // it.
    QCOMPARE(reply.SenderMAC, expected == TArpCheck::Reply ? TargetMAC : TMACAddress{});
}

void TestArpPacket::everyTruncationIsTooShort() {
    const QByteArray whole = fixture(QStringLiteral("reply_ok"));
    // Pins the fixture to the exact packet size. With padding, some of the shorter copies below
    // would still be whole packets.
    QCOMPARE(whole.size(), qsizetype{ArpPacketSize});
    // Runs from the empty packet to one octet short; the full length is left out because it is a
    // valid reply.
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const TArpReply reply = check(whole.left(length));
        QVERIFY2(reply.Check == TArpCheck::TooShort, qPrintable(QString::number(length)));
        QCOMPARE(reply.SenderMAC, TMACAddress{});
    }
}

// Nothing here needs an event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestArpPacket)

#include "tst_ArpPacket.moc"
