// The ARP request this program sends and the checks of what comes back, on
// golden packets from tests/fixtures/arp (see its README.md).
#include "core/ArpPacket.h"

#include <QFile>
#include <QTest>

#include <vector>

Q_DECLARE_METATYPE(ArpCheck)

namespace {

const Ipv4Address Client = ipFromText("198.18.0.1");
const Ipv4Address Target = ipFromText("198.18.0.2");
const MacAddress ClientMAC{0x02, 0x00, 0x5E, 0x00, 0x00, 0x01};
const MacAddress TargetMAC{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};

QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/arp/") + name + QStringLiteral(".bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Checks a copy of exactly the packet's size, so that ASan sees any read past its end.
ArpReply check(const QByteArray& packet) {
    const std::vector<std::uint8_t> exact(packet.begin(), packet.end());
    return checkArpReply(exact, Target);
}

} // namespace

class TestArpPacket : public QObject {
    Q_OBJECT
private slots:
    void request();
    void replies_data();
    void replies();
    void answers_data();
    void answers();
    void requests_data();
    void requests();
    void everyTruncationIsTooShort();
};

void TestArpPacket::request() {
    const ArpPacket built = buildArpRequest(ClientMAC, Client, Target);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(built.data()), built.size()),
             fixture(QStringLiteral("request")));
    // With no address of its own the sender says 0.0.0.0.
    const ArpPacket unnumbered = buildArpRequest(ClientMAC, 0, Target);
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(unnumbered.data()) + 14, 4),
             QByteArray(4, '\0'));
}

void TestArpPacket::replies_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<ArpCheck>("expected");
    QTest::addColumn<QString>("sender"); // the MAC address of a reply when not the target's
    const struct {
        const char* row;
        const char* file;
        ArpCheck expected;
        const char* sender = "";
    } rows[] = {
        {"the target's reply", "reply_ok", ArpCheck::Reply},
        {"Ethernet padding ignored", "reply_padded", ArpCheck::Reply},
        {"gratuitous reply of the target", "gratuitous_reply", ArpCheck::Reply},
        {"one octet short", "reply_short", ArpCheck::TooShort},
        {"header only", "header_only", ArpCheck::TooShort},
        {"header cut", "header_cut", ArpCheck::TooShort},
        {"IEEE 802 hardware", "hardware_ieee802", ArpCheck::NotEthernet},
        {"hardware length 8", "hardware_length8", ArpCheck::NotEthernet},
        {"IPv6 protocol", "protocol_ipv6", ArpCheck::NotIPv4},
        {"protocol length 6", "protocol_length6", ArpCheck::NotIPv4},
        {"request from the target", "request_from_target", ArpCheck::NotReply},
        {"our own request", "request", ArpCheck::NotReply},
        {"reverse ARP reply", "rarp_reply", ArpCheck::NotReply},
        {"reply from another host", "reply_other_sender", ArpCheck::OtherSender},
        {"reply to the broadcast address", "reply_broadcast", ArpCheck::Reply},
        {"reply to another host", "reply_to_other_host", ArpCheck::Reply},
        {"reply to another MAC address", "reply_to_other_mac", ArpCheck::Reply},
        {"reply to another address", "reply_to_other_ip", ArpCheck::Reply},
        {"reply claiming the client's address", "reply_claims_client", ArpCheck::OtherSender},
        // Get MAC shows what its one target answers, whatever it is.
        {"broadcast sender MAC", "reply_broadcast_sender", ArpCheck::Reply, "FF-FF-FF-FF-FF-FF"},
        {"multicast sender MAC", "reply_multicast_sender", ArpCheck::Reply, "01-00-5E-00-00-FB"},
        {"zero sender MAC", "reply_zero_sender", ArpCheck::Reply, "00-00-00-00-00-00"},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.expected
                               << QString::fromLatin1(row.sender);
}

void TestArpPacket::replies() {
    QFETCH(QString, file);
    QFETCH(ArpCheck, expected);
    QFETCH(QString, sender);
    const ArpReply reply = check(fixture(file));
    QCOMPARE(reply.check, expected);
    const MacAddress mac = sender.isEmpty() ? TargetMAC : *macFromText(sender);
    QCOMPARE(reply.senderMac, expected == ArpCheck::Reply ? mac : MacAddress{});
}

// The same packets as answers to any request of the client's: only a reply
// sent to the client's own addresses, for an address other than its own and
// other than the one it was sent to, answers it.
void TestArpPacket::answers_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<ArpCheck>("expected");
    QTest::addColumn<QString>("sender");
    const struct {
        const char* row;
        const char* file;
        ArpCheck expected;
        const char* sender;
    } rows[] = {
        {"the target's reply", "reply_ok", ArpCheck::Reply, "198.18.0.2"},
        {"Ethernet padding ignored", "reply_padded", ArpCheck::Reply, "198.18.0.2"},
        {"another host's reply", "reply_other_sender", ArpCheck::Reply, "198.18.0.3"},
        {"gratuitous reply", "gratuitous_reply", ArpCheck::Gratuitous, ""},
        {"reply to the broadcast address", "reply_broadcast", ArpCheck::NotForUs, ""},
        {"reply to another host", "reply_to_other_host", ArpCheck::NotForUs, ""},
        {"reply to another MAC address", "reply_to_other_mac", ArpCheck::NotForUs, ""},
        // Sent to the client's MAC address but to another address.
        {"reply to another address", "reply_to_other_ip", ArpCheck::NotForUs, ""},
        {"reply claiming the client's address", "reply_claims_client", ArpCheck::ClaimsAsker, ""},
        // No adapter holds a group or zero address: no computer answers so.
        {"broadcast sender MAC", "reply_broadcast_sender", ArpCheck::NoAdapterSender, ""},
        {"multicast sender MAC", "reply_multicast_sender", ArpCheck::NoAdapterSender, ""},
        {"zero sender MAC", "reply_zero_sender", ArpCheck::NoAdapterSender, ""},
        {"our own request", "request", ArpCheck::NotReply, ""},
        {"request from the target", "request_from_target", ArpCheck::NotReply, ""},
        {"one octet short", "reply_short", ArpCheck::TooShort, ""},
        {"IEEE 802 hardware", "hardware_ieee802", ArpCheck::NotEthernet, ""},
        {"protocol length 6", "protocol_length6", ArpCheck::NotIPv4, ""},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.expected
                               << QString::fromLatin1(row.sender);
}

void TestArpPacket::answers() {
    QFETCH(QString, file);
    QFETCH(ArpCheck, expected);
    QFETCH(QString, sender);
    const QByteArray packet = fixture(file);
    const std::vector<std::uint8_t> exact(packet.begin(), packet.end());
    const ArpReply reply = checkArpAnswer(exact, Client, ClientMAC);
    QCOMPARE(reply.check, expected);
    QCOMPARE(reply.senderIp, sender.isEmpty() ? Ipv4Address{0} : ipFromText(sender));
    if (expected != ArpCheck::Reply)
        QCOMPARE(reply.senderMac, MacAddress{});
    else if (file != QLatin1String("reply_other_sender"))
        QCOMPARE(reply.senderMac, TargetMAC);
}

// The requests this computer sends are read back by their target; no other
// packet passes for one of the client's requests.
void TestArpPacket::requests_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("target");
    QTest::newRow("the client's request") << "request"
                                          << "198.18.0.2";
    QTest::newRow("a request from the target") << "request_from_target"
                                               << "";
    QTest::newRow("the target's reply") << "reply_ok"
                                        << "";
    QTest::newRow("reverse ARP reply") << "rarp_reply"
                                       << "";
    QTest::newRow("IEEE 802 hardware") << "hardware_ieee802"
                                       << "";
    QTest::newRow("header only") << "header_only"
                                 << "";
}

void TestArpPacket::requests() {
    QFETCH(QString, file);
    QFETCH(QString, target);
    const QByteArray packet = fixture(file);
    const std::vector<std::uint8_t> exact(packet.begin(), packet.end());
    const std::optional<Ipv4Address> asked = arpRequestTarget(exact, Client, ClientMAC);
    QCOMPARE(asked.has_value(), !target.isEmpty());
    if (asked)
        QCOMPARE(*asked, ipFromText(target));
    // Another asker's request is not the client's.
    QVERIFY(!arpRequestTarget(exact, Target, ClientMAC));
    // Cut short, nothing is read past its end.
    const std::vector<std::uint8_t> cut(packet.begin(), packet.end() - 1);
    QVERIFY(!arpRequestTarget(cut, Client, ClientMAC));
}

void TestArpPacket::everyTruncationIsTooShort() {
    const QByteArray whole = fixture(QStringLiteral("reply_ok"));
    QCOMPARE(whole.size(), qsizetype{ArpPacketSize});
    for (qsizetype length = 0; length < whole.size(); ++length) {
        const ArpReply reply = check(whole.left(length));
        QVERIFY2(reply.check == ArpCheck::TooShort, qPrintable(QString::number(length)));
        QCOMPARE(reply.senderMac, MacAddress{});
    }
}

QTEST_APPLESS_MAIN(TestArpPacket)

#include "tst_ArpPacket.moc"
