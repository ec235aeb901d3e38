// Address values and their text forms.
#include "core/Addresses.h"
#include "core/WakeUpDatagram.h"

#include <QTest>

#include <algorithm>
#include <cstring>

// Checks how MAC and IPv4 addresses are read from text and printed back, for narrow and wide
// strings alike. Qt Test runs the private slots in order and takes a slot ending in _data as the
// table for the test of the same name, so column names and types must agree between the two. The
// cursor tests pin how far a parser moves, also when it fails, because its caller goes on from
// there. The whole-text tests have no cursor: there 0 stands for a text that is no address.
class TestAddresses : public QObject {
    Q_OBJECT
private slots:
    void parseMac_data();
    void parseMac();
    void parseMacCursorStopsAfterSixthOctet();
    void parseHexByteCursor_data();
    void parseHexByteCursor();
    void macTextAndWire();
    void adapterMac_data();
    void adapterMac();
    void wholeTextIsOneAddress_data();
    void wholeTextIsOneAddress();
    void parseDecimalByteCursor_data();
    void parseDecimalByteCursor();
    void ipText();
    void nameThatReadsAsAnAddress_data();
    void nameThatReadsAsAnAddress();
};

void TestAddresses::parseMac_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("printed");
    const QByteArray expected = "00-1A-2B-3C-4D-5E";
    QTest::newRow("mixed case") << QByteArray("00-1a-2B-3c-4D-5e") << true << expected;
    QTest::newRow("mixed separators") << QByteArray("00:1A-2B 3C:4D-5E") << true << expected;
    // Reading ends with the sixth octet, so what follows is left to the caller. A caller that
    // needs the whole text to be one address must check the cursor itself.
    QTest::newRow("seventh octet ignored")
        << QByteArray("00-1A-2B-3C-4D-5E-6F") << true << expected;
    QTest::newRow("trailing junk ignored")
        << QByteArray("00-1A-2B-3C-4D-5EXYZ") << true << expected;
    // An octet is exactly two digits and is parted from the next by exactly one '-', ':' or blank.
    QTest::newRow("no separators") << QByteArray("001A2B3C4D5E") << false << QByteArray();
    QTest::newRow("one-digit octet") << QByteArray("0-1A-2B-3C-4D-5E") << false << QByteArray();
    QTest::newRow("two separators") << QByteArray("00--1A-2B-3C-4D-5E") << false << QByteArray();
    QTest::newRow("full stops") << QByteArray("00.1A.2B.3C.4D.5E") << false << QByteArray();
    QTest::newRow("five octets") << QByteArray("00-1A-2B-3C-4D") << false << QByteArray();
    QTest::newRow("trailing separator") << QByteArray("00-1A-2B-3C-4D-") << false << QByteArray();
    QTest::newRow("leading blank") << QByteArray(" 00-1A-2B-3C-4D-5E") << false << QByteArray();
    QTest::newRow("empty") << QByteArray() << false << QByteArray();
    // The last octet's second digit is the byte 0xEF, the start of a full-width 1 in UTF-8. Bytes
    // above 0x7F must not pass for digits, whether char is signed or not.
    QTest::newRow("non-ascii") << QByteArray("00-1A-2B-3C-4D-5\xEF\xBC\x91") << false
                               << QByteArray();
}

void TestAddresses::parseMac() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(QByteArray, printed);
    MacAddress mac{};
    std::size_t cursor = 0;
    QCOMPARE(parseMacAddress(text.toStdString(), cursor, mac), ok);
    // Checked for the failing rows too: wherever reading stopped, the cursor may reach the end of
    // the text but not pass it.
    QVERIFY(cursor <= static_cast<std::size_t>(text.size()));
    if (ok)
        QCOMPARE(QByteArray::fromStdString(macToText(mac)), printed);
}

void TestAddresses::parseMacCursorStopsAfterSixthOctet() {
    MacAddress mac{};
    std::size_t cursor = 0;
    QVERIFY(parseMacAddress("00-1A-2B-3C-4D-5E-6F", cursor, mac));
    // Six octets of two digits and five separators make 17, the index of the '-' before 6F.
    QCOMPARE(cursor, std::size_t(17));
    // Held in transmission order, first printed octet first.
    QCOMPARE(mac, (MacAddress{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}));
}

void TestAddresses::parseHexByteCursor_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("cursorAfter");
    QTest::addColumn<int>("value");
    QTest::newRow("two digits") << QByteArray("aF") << true << 2 << 0xAF;
    // The value 0x77 is what the test put in beforehand: with fewer than two characters left,
    // neither the octet nor the cursor is touched.
    QTest::newRow("one char left") << QByteArray("A") << false << 0 << 0x77;
    // Unlike the row above, a bad first digit does overwrite the octet, with 0, though the cursor
    // stays.
    QTest::newRow("bad first") << QByteArray("G1") << false << 0 << 0;
    // The 3 is taken and stored as 3 * 16 = 0x30 before the '-' fails, so the cursor stands on the
    // bad character.
    QTest::newRow("bad second keeps first*16") << QByteArray("3-") << false << 1 << 0x30;
}

void TestAddresses::parseHexByteCursor() {
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    QFETCH(int, cursorAfter);
    QFETCH(int, value);
    std::size_t cursor = 0;
    // A value that no digits in the table give, so that an untouched octet can be told from a
    // written one.
    std::uint8_t octet = 0x77;
    QCOMPARE(parseHexByte(text.toStdString(), cursor, octet), ok);
    QCOMPARE(cursor, std::size_t(cursorAfter));
    QCOMPARE(int(octet), value);
}

void TestAddresses::macTextAndWire() {
    // Zeros in the high half of some octets and the low half of others show up a dropped leading
    // zero or swapped digits.
    const MacAddress mac{0x00, 0x0A, 0xB0, 0xC0, 0x0D, 0x0E};
    QCOMPARE(macToText(mac), std::string("00-0A-B0-C0-0D-0E"));
    QCOMPARE(macAddressText(mac), QStringLiteral("00-0A-B0-C0-0D-0E"));
    // The wire carries the octets in the order they are printed.
    const auto datagram = wakeUpDatagram(mac);
    // The copies start after 6 leading octets, 6 octets apart: copy 0 at 6, copy 31 at 192. The
    // datagram must therefore hold at least 198 octets.
    for (std::size_t copy = 0; copy < 32; ++copy)
        QVERIFY(std::equal(mac.begin(), mac.end(), datagram.begin() + 6 + 6 * copy));
}

void TestAddresses::adapterMac_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("adapter");
    QTest::newRow("registered") << "00-1A-2B-3C-4D-5E" << true;
    QTest::newRow("locally administered") << "02-00-5E-00-00-01" << true;
    // Only the sixth octet is not zero, so a check for the zero address that looked at fewer
    // octets would fail here.
    QTest::newRow("last bit only") << "00-00-00-00-00-01" << true;
    QTest::newRow("zero") << "00-00-00-00-00-00" << false;
    QTest::newRow("broadcast") << "FF-FF-FF-FF-FF-FF" << false;
    // The lowest bit of the first octet marks a group address: it is set in 0x01, 0x33 and 0xFF,
    // and clear in the 0x02 of a locally administered one.
    QTest::newRow("IPv4 multicast") << "01-00-5E-00-00-FB" << false;
    QTest::newRow("IPv6 multicast") << "33-33-00-00-00-01" << false;
    QTest::newRow("group bit only") << "01-00-00-00-00-00" << false;
}

void TestAddresses::adapterMac() {
    // The result is dereferenced unchecked, so each text in the table has to be a MAC address that
    // parses.
    QFETCH(QString, text);
    QFETCH(bool, adapter);
    QCOMPARE(isAdapterMac(*macFromText(text)), adapter);
}

void TestAddresses::wholeTextIsOneAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("ip");
    QTest::newRow("plain") << "192.168.1.10" << 0xC0A8010Au;
    // A leading zero does not mean octal: 010 is ten, 0x0A, not eight.
    QTest::newRow("leading zeros") << "192.168.001.010" << 0xC0A8010Au;
    QTest::newRow("many leading zeros") << "0000000192.168.1.10" << 0xC0A8010Au;
    QTest::newRow("leading spaces") << "   10.0.0.1" << 0x0A000001u;
    QTest::newRow("all ones") << "255.255.255.255" << 0xFFFFFFFFu;
    // Blanks are skipped before the address but not after it, and a tab is not skipped at all.
    QTest::newRow("trailing space") << "10.0.0.1 " << 0u;
    QTest::newRow("octet 256") << "256.1.1.1" << 0u;
    QTest::newRow("four digits over") << "2555.1.1.1" << 0u;
    QTest::newRow("three octets") << "1.2.3" << 0u;
    QTest::newRow("five octets") << "1.2.3.4.5" << 0u;
    QTest::newRow("empty octet") << "1..2.3.4" << 0u;
    QTest::newRow("sign") << "+1.2.3.4" << 0u;
    QTest::newRow("tab") << "\t10.0.0.1" << 0u;
    QTest::newRow("empty") << "" << 0u;
    // This text is well formed, but its value is also the sign of failure, so the test expects
    // isIpText to refuse it.
    QTest::newRow("zero address") << "0.0.0.0" << 0u;
    QTest::newRow("full-width digit") << QString::fromUtf8("10.0.0.\xEF\xBC\x91") << 0u;
    // The literal is split because a hexadecimal escape takes in all the hexadecimal digits after
    // it: \xA0 would swallow the 10.
    QTest::newRow("no-break space") << QString::fromUtf8("\xC2\xA0"
                                                         "10.0.0.1")
                                    << 0u;
}

void TestAddresses::wholeTextIsOneAddress() {
    QFETCH(QString, text);
    QFETCH(uint, ip);
    QCOMPARE(ipFromText(text), Ipv4Address(ip));
    // The narrow flavour accepts the same grammar.
    QCOMPARE(ipFromText(text.toStdString()), Ipv4Address(ip));
    QCOMPARE(isIpText(text.toStdString()), ip != 0);
}

void TestAddresses::parseDecimalByteCursor_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("cursorAfter");
    QTest::newRow("255") << "255x" << true << 3;
    QTest::newRow("leading zeros") << "0000000255" << true << 10;
    // The digit that takes the value over 255 is consumed before the failure. So 256 ends at 3,
    // and 25559 ends at 4 with its 9 unread.
    QTest::newRow("256 consumed") << "256" << false << 3;
    QTest::newRow("2555 stops after fourth") << "25559" << false << 4;
    QTest::newRow("no digit") << "x1" << false << 0;
}

void TestAddresses::parseDecimalByteCursor() {
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, cursorAfter);
    std::size_t wideCursor = 0;
    std::size_t narrowCursor = 0;
    std::uint8_t wide = 7;
    std::uint8_t narrow = 7;
    QCOMPARE(parseDecimalByte(text, wideCursor, wide), ok);
    QCOMPARE(parseDecimalByte(text.toStdString(), narrowCursor, narrow), ok);
    QCOMPARE(wideCursor, std::size_t(cursorAfter));
    QCOMPARE(narrowCursor, std::size_t(cursorAfter));
    if (!ok)
        QCOMPARE(int(wide), 7); // output untouched on failure
}

void TestAddresses::ipText() {
    // Printed from the highest octet down, the reverse of the reading above: 0x0A becomes 10 and
    // comes first.
    QCOMPARE(ipToText(0x0A000001), QStringLiteral("10.0.0.1"));
    QCOMPARE(ipToText(0xFFFFFFFF), QStringLiteral("255.255.255.255"));
    QCOMPARE(ipToText(0), QStringLiteral("0.0.0.0"));
}

// readsAsAddress takes more than ipFromText does: the zero address, a tab after the text and
// full-width digits count here, as do MAC addresses. A name that merely contains an address does
// not.
void TestAddresses::nameThatReadsAsAnAddress_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("address");
    QTest::newRow("a dotted quad") << "198.18.0.11" << true;
    QTest::newRow("the zero address") << "0.0.0.0" << true;
    QTest::newRow("leading zeros") << "198.018.000.011" << true;
    QTest::newRow("blanks around") << " 198.18.0.11\t" << true;
    QTest::newRow("full-width digits") << QString::fromUtf8("\xEF\xBC\x91\xEF\xBC\x99\xEF\xBC\x98"
                                                            ".18.0.11")
                                       << true;
    QTest::newRow("a MAC address") << "00-1A-2B-3C-4D-5E" << true;
    QTest::newRow("a MAC address with colons") << "00:1a:2b:3c:4d:5e" << true;
    QTest::newRow("a host name") << "nas" << false;
    QTest::newRow("three numbers") << "10.0.1" << false;
    QTest::newRow("a dotted quad and more") << "198.18.0.11-2" << false;
    QTest::newRow("a name ending in a number") << "pc-10" << false;
    QTest::newRow("twelve hexadecimal digits") << "001A2B3C4D5E" << false;
    QTest::newRow("empty") << "" << false;
}

void TestAddresses::nameThatReadsAsAnAddress() {
    QFETCH(QString, name);
    QFETCH(bool, address);
    QCOMPARE(readsAsAddress(name), address);
}

QTEST_APPLESS_MAIN(TestAddresses)
#include "tst_Addresses.moc"
