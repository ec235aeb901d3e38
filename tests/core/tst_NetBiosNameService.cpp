// NetBIOS name-service codec: names, header, words, RR_NAME, STATISTICS and
// the node-status request.
#include "core/NetBiosNameService.h"

#include <QTest>

#include <limits>

namespace {

// The conversion goes by size and not by a terminating zero, so zero octets in the message
// survive.
std::string octets(const char* hex) {
    return QByteArray::fromHex(hex).toStdString();
}

// Each octet of the 16-octet name becomes two letters, 'A' plus the high half and 'A' plus the low
// half. "*" is 0x2A, so 2 gives C and 10 gives K; the 15 zero octets of filler give thirty A.
const std::string Star = "CK" + std::string(30, 'A');

// 0x20, the 32 letters of "*", then the given octets.
QByteArray packedStar(const char* tailHex) {
    // 0x20 is the label length, 32. The head takes 33 octets, so the tail, with the scope labels
    // and the closing zero, starts at offset 33.
    return "\x20" + QByteArray::fromStdString(Star) + QByteArray::fromHex(tailHex);
}

} // namespace

// The tests go from small parts to whole messages: names, then fixed-width fields, then the
// scope-bearing name, and last the statistics block and the request. The decoders share one
// pattern: they take a message and a cursor, return whether they succeeded, and move the cursor
// past what they read.
class TestNetBiosNameService : public QObject {
    Q_OBJECT
private slots:
    void encodeNBName_data();
    void encodeNBName();
    void packNBName_data();
    void packNBName();
    void decodeFixedFields_data();
    void decodeFixedFields();
    void headerRoundTrip();
    void decodeRRName_data();
    void decodeRRName();
    void decodeNBStatistics();
    void nodeStatusRequest();
};

void TestNetBiosNameService::encodeNBName_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("encoded");
    QTest::newRow("star") << QByteArray("*") << QByteArray::fromStdString(Star);
    // P is 0x50 and gives FA, C is 0x43 and gives ED, 1 is 0x31 and gives DB. The other 13 octets
    // are zero, hence 26 times A. Lower case input is raised first, so both spellings share this
    // value.
    const QByteArray pc1 = "FAEDDB" + QByteArray(26, 'A');
    QTest::newRow("lower case") << QByteArray("pc1") << pc1;
    QTest::newRow("upper case") << QByteArray("PC1") << pc1;
    // Without any characters all 16 octets are filler, 32 letters in total.
    QTest::newRow("empty") << QByteArray() << QByteArray(32, 'A');
    // 20 characters: the first 16 only, no filler.
    QTest::newRow("long name") << QByteArray("ABCDEFGHIJKLMNOPQRST")
                               << QByteArray("EBECEDEEEFEGEHEIEJEKELEMENEOEPFA");
    // 0xE9 is not an ASCII letter and keeps its case.
    QTest::newRow("non-ascii") << QByteArray("a\xE9") << "EBOJ" + QByteArray(28, 'A');
    // A space in the name is 0x20 and gives CA, whereas the filler is the zero octet and gives AA.
    // Padding with spaces would make these two indistinguishable.
    QTest::newRow("space is not filler") << QByteArray("A ") << "EBCA" + QByteArray(28, 'A');
}

void TestNetBiosNameService::encodeNBName() {
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, encoded);
    QCOMPARE(QByteArray::fromStdString(encodeNetBiosName(name.toStdString())), encoded);
}

void TestNetBiosNameService::packNBName_data() {
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("scope");
    QTest::addColumn<QByteArray>("packed");
    const QByteArray star = QByteArray::fromStdString(Star);
    QTest::newRow("no scope") << star << QByteArray() << packedStar("00");
    // Each scope label follows its length, 03 ABC and 03 DEF, raised to upper case and closed by a
    // single zero octet.
    QTest::newRow("abc.def") << star << QByteArray("abc.def") << packedStar("034142430344454600");
    // The empty part after the full stop must not become a label: its length would be 0, which
    // already ends the name, and a second zero would follow.
    QTest::newRow("trailing full stop") << star << QByteArray("abc.") << packedStar("0341424300");
    // An encoded name has to have exactly 32 letters, as the length octet is fixed at 0x20. Other
    // sizes give an empty result.
    QTest::newRow("31 letters") << star.left(31) << QByteArray() << QByteArray();
    QTest::newRow("33 letters") << star + "A" << QByteArray() << QByteArray();
}

void TestNetBiosNameService::packNBName() {
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, scope);
    QFETCH(QByteArray, packed);
    QCOMPARE(QByteArray::fromStdString(packNetBiosName(encoded.toStdString(), scope.toStdString())),
             packed);
}

// The fixed-width decoders: enough octets from the cursor on, or nothing
// changes.
void TestNetBiosNameService::decodeFixedFields_data() {
    // Selects the branch in decodeFixedFields(). Text other than "header" or "word" falls through
    // to the statistics decoder, so a misspelt entry would test that one.
    QTest::addColumn<QString>("decoder");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("start");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("cursorAfter");
    // 13 octets less the 2 before the cursor leaves 11, one short of a header. The exact-fit rows
    // beside these show that the bound is not too strict either.
    QTest::newRow("header, 11 left") << "header" << 13 << 2 << false << 2;
    QTest::newRow("header, exactly 12") << "header" << 14 << 2 << true << 14;
    QTest::newRow("word, 1 left") << "word" << 5 << 4 << false << 4;
    QTest::newRow("word, exactly 2") << "word" << 5 << 3 << true << 5;
    // The cursor is unsigned, so computing the octets left as 5 - 9 would wrap to a huge number
    // and seem to be enough. The cursor must be compared with the size before subtracting.
    QTest::newRow("word, cursor past end") << "word" << 5 << 9 << false << 9;
    QTest::newRow("statistics, 45 left") << "statistics" << 46 << 1 << false << 1;
    QTest::newRow("statistics, exactly 46") << "statistics" << 47 << 1 << true << 47;
    // The largest value the int column can hold. Adding the 46 octets to it in an int would
    // overflow.
    QTest::newRow("statistics, huge cursor")
        << "statistics" << 46 << std::numeric_limits<int>::max() << false
        << std::numeric_limits<int>::max();
}

void TestNetBiosNameService::decodeFixedFields() {
    QFETCH(QString, decoder);
    QFETCH(int, size);
    QFETCH(int, start);
    QFETCH(bool, ok);
    QFETCH(int, cursorAfter);
    // With each octet 0x5A, a decoded word is 0x5A5A wherever it is read from. This test therefore
    // covers only bounds and the cursor; field offsets are the concern of headerRoundTrip() and
    // decodeNBStatistics().
    const std::string message(static_cast<std::size_t>(size), '\x5A');
    std::size_t cursor = static_cast<std::size_t>(start);
    bool result = false;
    if (decoder == QLatin1String("header")) {
        // The starting values are known, so a decoder that wrote some fields before finding the
        // message too short would be caught. The first and the last field stand for the rest.
        NameServiceHeader header{1, 2, 3, 4, 5, 6};
        result = decodeHeader(message, cursor, header);
        QCOMPARE(header.transactionId, std::uint16_t(ok ? 0x5A5A : 1));
        QCOMPARE(header.additionalCount, std::uint16_t(ok ? 0x5A5A : 6));
    } else if (decoder == QLatin1String("word")) {
        std::uint16_t value = 7;
        result = decodeWord(message, cursor, value);
        QCOMPARE(value, std::uint16_t(ok ? 0x5A5A : 7));
    } else {
        NodeStatistics statistics;
        // This is the last field of the block, so it receives its value only if the full 46 octets
        // were read.
        statistics.sessionDataPacketSize = 9;
        result = decodeNodeStatistics(message, cursor, statistics);
        QCOMPARE(statistics.sessionDataPacketSize, std::uint16_t(ok ? 0x5A5A : 9));
    }
    QCOMPARE(result, ok);
    // On failure the cursor must stay where it was, so a caller can rely on its position.
    QCOMPARE(cursor, static_cast<std::size_t>(cursorAfter));
}

void TestNetBiosNameService::headerRoundTrip() {
    // The octet pairs differ within each word, so swapped octets or swapped fields change the wire
    // text. Comparing the wire form as well catches an encoder and a decoder that share the same
    // mistake.
    const NameServiceHeader header{0xBEEF, 0x8400, 0x0102, 0x0001, 0xFF00, 0x00FF};
    const std::string wire = encodeHeader(header);
    QCOMPARE(QByteArray::fromStdString(wire).toHex(), QByteArray("beef840001020001ff0000ff"));
    NameServiceHeader decoded;
    std::size_t cursor = 0;
    QVERIFY(decodeHeader(wire, cursor, decoded));
    QCOMPARE(decoded.transactionId, header.transactionId);
    QCOMPARE(decoded.flags, header.flags);
    QCOMPARE(decoded.questionCount, header.questionCount);
    QCOMPARE(decoded.answerCount, header.answerCount);
    QCOMPARE(decoded.authorityCount, header.authorityCount);
    QCOMPARE(decoded.additionalCount, header.additionalCount);
    // The size is given because the first octet is zero, at which a plain literal would end.
    QCOMPARE(QByteArray::fromStdString(encodeWord(0x0021)), QByteArray("\x00\x21", 2));
}

void TestNetBiosNameService::decodeRRName_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QByteArray>("name");
    // On success this is the offset just past the closing zero. -1 means the position is not
    // checked, which applies when the failure comes inside the scope labels; earlier failures must
    // leave the cursor at 0.
    QTest::addColumn<int>("cursorAfter");
    const QByteArray letters = QByteArray::fromStdString(Star);
    QTest::newRow("no scope") << packedStar("00") << true << letters << 34;
    QTest::newRow("no scope, more after") << packedStar("000021") << true << letters << 34;
    // The length octet and the letters are there but not the closing zero: 34 octets is the
    // shortest name.
    QTest::newRow("33 octets") << packedStar("") << false << QByteArray() << 0;
    QTest::newRow("0x1F length") << "\x1F" + letters + QByteArray(1, '\0') << false << QByteArray()
                                 << 0;
    // The label announces three octets and only two are left.
    QTest::newRow("label cut by end") << packedStar("034142") << false << QByteArray() << -1;
    QTest::newRow("label cut by zero") << packedStar("034100") << false << QByteArray() << -1;
    QTest::newRow("label cut by zero, more after")
        << packedStar("0341004200") << false << QByteArray() << -1;
    // The label is complete, but the message ends before the zero that closes the name.
    QTest::newRow("no terminating zero") << packedStar("0141") << false << QByteArray() << -1;
    QTest::newRow("one label") << packedStar("014100") << true << letters + ".A" << 36;
    // The scope comes back in text form behind the letters, with full stops between the labels.
    // The cursor is 33 + 4 + 4 + 1 = 42.
    QTest::newRow("two labels") << packedStar("034142430344454600") << true << letters + ".ABC.DEF"
                                << 42;
    // Pointers are not followed: 0xC1 is a label of length 1.
    QTest::newRow("pointer octet") << packedStar("c15a00") << true << letters + ".Z" << 36;
    // Letters are taken as they stand.
    QTest::newRow("letters unchecked") << "\x20" + QByteArray(32, '\x01') + QByteArray(1, '\0')
                                       << true << QByteArray(32, '\x01') << 34;
}

void TestNetBiosNameService::decodeRRName() {
    QFETCH(QByteArray, message);
    QFETCH(bool, ok);
    QFETCH(QByteArray, name);
    QFETCH(int, cursorAfter);
    const std::string wire = message.toStdString();
    std::size_t cursor = 0;
    std::string decoded;
    QCOMPARE(decodeResourceName(wire, cursor, decoded), ok);
    // This holds for failures too, including the rows whose exact position is left unchecked.
    QVERIFY(cursor <= wire.size());
    // What the output string contains after a failure is not specified here.
    if (ok)
        QCOMPARE(QByteArray::fromStdString(decoded), name);
    if (cursorAfter >= 0)
        QCOMPARE(cursor, static_cast<std::size_t>(cursorAfter));
}

void TestNetBiosNameService::decodeNBStatistics() {
    // Each field its own value, so an offset or width slip shows.
    const std::string wire = octets("001a2b3c4d5e"
                                    "a1"
                                    "b2"
                                    "0102"
                                    "0304"
                                    "0506"
                                    "0708"
                                    "090a"
                                    "0b0c"
                                    "00000100"
                                    "0d0e0f10"
                                    "1112"
                                    "1314"
                                    "1516"
                                    "1718"
                                    "191a"
                                    "1b1c"
                                    "1d1e"
                                    "1f20"
                                    "2122"
                                    "ff");
    // 46 octets of statistics and one extra ff, which must remain unread.
    QCOMPARE(wire.size(), std::size_t(47));
    std::size_t cursor = 0;
    NodeStatistics s;
    QVERIFY(decodeNodeStatistics(wire, cursor, s));
    QCOMPARE(cursor, std::size_t(46));
    QCOMPARE(QByteArray::fromStdString(macToText(s.unitId)), QByteArray("00-1A-2B-3C-4D-5E"));
    QCOMPARE(s.jumpers, std::uint8_t(0xA1));
    QCOMPARE(s.testResult, std::uint8_t(0xB2));
    QCOMPARE(s.versionNumber, std::uint16_t(0x0102));
    QCOMPARE(s.periodOfStatistics, std::uint16_t(0x0304));
    QCOMPARE(s.crcErrors, std::uint16_t(0x0506));
    QCOMPARE(s.alignmentErrors, std::uint16_t(0x0708));
    QCOMPARE(s.collisions, std::uint16_t(0x090A));
    QCOMPARE(s.sendAborts, std::uint16_t(0x0B0C));
    // The octets 00 00 01 00 are 256 with the high octet first; the reverse order would give
    // 65536.
    QCOMPARE(s.goodSends, std::uint32_t(256));
    QCOMPARE(s.goodReceives, std::uint32_t(0x0D0E0F10));
    QCOMPARE(s.retransmits, std::uint16_t(0x1112));
    QCOMPARE(s.noResourceConditions, std::uint16_t(0x1314));
    QCOMPARE(s.freeCommandBlocks, std::uint16_t(0x1516));
    QCOMPARE(s.totalCommandBlocks, std::uint16_t(0x1718));
    QCOMPARE(s.maxTotalCommandBlocks, std::uint16_t(0x191A));
    QCOMPARE(s.pendingSessions, std::uint16_t(0x1B1C));
    QCOMPARE(s.maxPendingSessions, std::uint16_t(0x1D1E));
    QCOMPARE(s.maxTotalSessions, std::uint16_t(0x1F20));
    // The last field ends at offset 46, so an error in any earlier width would move it and show
    // here as well.
    QCOMPARE(s.sessionDataPacketSize, std::uint16_t(0x2122));
}

void TestNetBiosNameService::nodeStatusRequest() {
    // Header, then 0x20, the letters C K and thirty A, 0x00, NBSTAT, IN.
    const QByteArray expected = QByteArray::fromHex("beef0010000100000000"
                                                    "0000"
                                                    "20"
                                                    "434b" +
                                                    QByteArray("41").repeated(30) +
                                                    "00"
                                                    "0021"
                                                    "0001");
    // 12 octets of header, 34 of name, and 2 each for type and class make 50.
    QCOMPARE(expected.size(), 50);
    // The leading colons are needed: inside this member function the bare name would mean the test
    // slot itself, which takes no argument.
    QCOMPARE(QByteArray::fromStdString(::nodeStatusRequest(0xBEEF)), expected);
    QCOMPARE(::nodeStatusRequest(0).size(), NodeStatusRequestSize);
    // The high octet of the ID goes first. Both are non-zero, so the plain literal holds them in
    // full.
    QCOMPARE(QByteArray::fromStdString(::nodeStatusRequest(0x0102)).left(2),
             QByteArray("\x01\x02"));
}

// The codec works on strings in memory, so the test runs without an application object.
QTEST_APPLESS_MAIN(TestNetBiosNameService)
#include "tst_NetBiosNameService.moc"
