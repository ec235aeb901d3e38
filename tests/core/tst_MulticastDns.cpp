// The reverse-name query of multicast DNS and the name read from its answer,
// on answers built here and one captured from Avahi (tests/fixtures/mdns).
#include "core/MulticastDns.h"

#include <QFile>
#include <QTest>

#include <initializer_list>

namespace {

// The two octets differ, so an ID written in the wrong byte order would show. The captured answer
// carries the same ID, and query() checks that.
constexpr std::uint16_t Id = 0x1234;
// The address Avahi answered for in the fixture.
const Ipv4Address Host = ipFromText("198.18.0.10");

// The directory macro must be a string literal from the build, because the compiler joins it to
// "/mdns/".
QByteArray fixture(const QString& name) {
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/mdns/") + name);
    // QVERIFY returns without a value and so cannot be used in a function that returns data.
    // qFatal ends the whole run instead, so a missing file does not pass for an empty datagram.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// DNS sends the high octet first: 0x8400 becomes 84 00.
QByteArray word(std::uint16_t value) {
    QByteArray octets(2, '\0');
    octets[0] = static_cast<char>(value >> 8);
    octets[1] = static_cast<char>(value & 0xFF);
    return octets;
}

// Builds the 12 octets that open a DNS message; the authority count is always 0. The counts are
// taken as given and not worked out from the records, so that a test can announce more records
// than it appends.
QByteArray header(std::uint16_t flags, std::uint16_t questions, std::uint16_t answers,
                  std::uint16_t additionals = 0, std::uint16_t id = Id) {
    return word(id) + word(flags) + word(questions) + word(answers) + word(0) + word(additionals);
}

// A name in wire form: each label after its length, then the zero octet.
QByteArray name(std::initializer_list<QByteArray> labels) {
    // Label lengths are not checked here. Above 63 the length octet would run into the two top
    // bits that mark pointers and reserved types, so callers keep labels to 63 octets.
    QByteArray wire;
    for (const QByteArray& label : labels)
        wire += static_cast<char>(label.size()) + label;
    // An empty list leaves just the zero octet, which is the root name.
    return wire + '\0';
}

// The octets of Host in reverse order, as reverse lookup names are written. The two constants must
// change together. The wire form takes 26 octets, with the label "18" at offset 5, which a pointer
// row below relies on.
const QByteArray Owner = name({"10", "0", "18", "198", "in-addr", "arpa"});

// The two top bits mark a compression pointer and the other 14 hold an offset from the start of
// the message, so 12 gives c0 0c. An offset above 0x3FFF would spill into the marker bits.
QByteArray pointerTo(int offset) {
    return word(static_cast<std::uint16_t>(0xC000 | offset));
}

// The defaults are type PTR and class IN. word(0) and word(120) together form the 32-bit TTL of
// 120 seconds. The data length is the target's real size, so rows that need a wrong one cut the
// finished datagram.
QByteArray record(const QByteArray& owner, const QByteArray& target, std::uint16_t type = 12,
                  std::uint16_t recordClass = 1) {
    return owner + word(type) + word(recordClass) + word(0) + word(120) +
           word(static_cast<std::uint16_t>(target.size())) + target;
}

// Placed right after the header, its name starts at offset 12, the value that pointerTo(12) refers
// to.
QByteArray question() {
    return Owner + word(12) + word(1);
}

// A plain answer: no question, one PTR record naming target.
QByteArray answer(const QByteArray& target) {
    return header(0x8400, 0, 1) + record(Owner, target);
}

} // namespace

// The private helpers build datagrams octet by octet and the slots feed them to
// reverseNameFromReply(). Refusal shows as an empty name, so each refusal table is backed by a
// case that does produce a name.
class TestMulticastDns : public QObject {
    Q_OBJECT
private slots:
    void query();
    void reply_data();
    void reply();
    void truncatedNamesNobody_data();
    void truncatedNamesNobody();
    void hiddenCharactersDropTheName_data();
    void hiddenCharactersDropTheName();
};

void TestMulticastDns::query() {
    // fromHex ignores the spaces, which only set the fields and labels apart. The last two words
    // are type PTR and class IN, and the whole query takes 12 + 26 + 4 = 42 octets.
    const QByteArray expected = QByteArray::fromHex("1234 0000 0001 0000 0000 0000"
                                                    "02 3130 01 30 02 3138 03 313938"
                                                    "07 696e2d61646472 04 61727061 00"
                                                    "000c 0001");
    QCOMPARE(reverseNameQuery(Host, Id).toHex(' '), expected.toHex(' '));
    // Avahi's answer repeats it: ID, then (flags and counts aside) the question.
    const QByteArray avahi = fixture(QStringLiteral("avahi_ptr_reply.bin"));
    QCOMPARE(avahi.first(2), expected.first(2));
    // Starting at 12 passes over the header, whose flags and counts differ between query and
    // answer. The 30 octets compared are the name, the type and the class.
    QCOMPARE(avahi.sliced(12, expected.size() - 12), expected.sliced(12));
}

void TestMulticastDns::reply_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("name");
    // True when a final "local" label was removed from the name, so the caller can tell studio
    // from studio.local apart from a name in another domain.
    QTest::addColumn<bool>("local");
    const QByteArray studio = name({"studio", "local"});
    // The limit of 255 covers the length octets and the final zero: 3 × 64 + 62 + 1 = 255. One
    // more letter in the last label makes 256.
    const QByteArray longest =
        name({QByteArray(63, 'a'), QByteArray(63, 'b'), QByteArray(63, 'c'), QByteArray(61, 'd')});
    const QByteArray tooLong =
        name({QByteArray(63, 'a'), QByteArray(63, 'b'), QByteArray(63, 'c'), QByteArray(62, 'd')});
    QCOMPARE(longest.size(), 255);
    QCOMPARE(tooLong.size(), 256);

    QTest::newRow("Avahi") << fixture(QStringLiteral("avahi_ptr_reply.bin"))
                           << QStringLiteral("studio") << true;
    QTest::newRow("plain") << answer(studio) << QStringLiteral("studio") << true;
    // The owner is c0 0c, which leads back to the question's name at offset 12, so the comparison
    // with our name has to follow pointers.
    QTest::newRow("question, owner a pointer to it")
        << header(0x8400, 1, 1) + question() + record(pointerTo(12), studio)
        << QStringLiteral("studio") << true;
    // Offset 17 is the label "18" inside the question's name. The target therefore reads studio,
    // then 18.198.in-addr.arpa, and with no local at the end nothing is removed.
    QTest::newRow("target's suffix a pointer into the question")
        << header(0x8400, 1, 1) + question() +
               record(pointerTo(12), QByteArray("\x06studio") + pointerTo(12 + 5))
        << QStringLiteral("studio.18.198.in-addr.arpa") << false;
    // Multicast DNS uses the top bit of the class as the cache-flush flag. 0x8001 is still class
    // IN, so that bit has to be masked off before comparing.
    QTest::newRow("cache-flush class") << header(0x8400, 0, 1) + record(Owner, studio, 12, 0x8001)
                                       << QStringLiteral("studio") << true;
    // DNS names compare without regard to ASCII case.
    QTest::newRow("owner in capitals")
        << header(0x8400, 0, 1) + record(name({"10", "0", "18", "198", "IN-ADDR", "ARPA"}), studio)
        << QStringLiteral("studio") << true;
    QTest::newRow("wrong ID") << header(0x8400, 0, 1, 0, Id + 1) + record(Owner, studio)
                              << QString() << false;
    // 0x8400 is the response bit with the authoritative bit; 0x0400 lacks the response bit and so
    // marks a query. The next rows each add one field to 0x8400: 0x0800 is opcode 1, 3 in the low
    // four bits is the RCODE, and 0x0200 is the truncation flag.
    QTest::newRow("not a response")
        << header(0x0400, 0, 1) + record(Owner, studio) << QString() << false;
    QTest::newRow("opcode 1") << header(0x8C00, 0, 1) + record(Owner, studio) << QString() << false;
    QTest::newRow("RCODE 3") << header(0x8403, 0, 1) + record(Owner, studio) << QString() << false;
    QTest::newRow("truncated flag")
        << header(0x8600, 0, 1) + record(Owner, studio) << QString() << false;
    // The reader must pass over the first record by its data length to reach the second, and must
    // not take the first PTR it meets.
    QTest::newRow("PTR for another name ignored")
        << header(0x8400, 0, 2) +
               record(name({"11", "0", "18", "198", "in-addr", "arpa"}),
                      name({"atelier", "local"})) +
               record(Owner, studio)
        << QStringLiteral("studio") << true;
    QTest::newRow("only another name's PTR")
        << header(0x8400, 0, 1) +
               record(name({"11", "0", "18", "198", "in-addr", "arpa"}), name({"atelier", "local"}))
        << QString() << false;
    // The match lies behind the answer section, so the additional records have to be read too. The
    // A record has the right owner and fails on its type alone.
    QTest::newRow("A record first, PTR in the additional section")
        << header(0x8400, 0, 1, 1) + record(Owner, QByteArray(4, '\0'), 1) + record(Owner, studio)
        << QStringLiteral("studio") << true;
    QTest::newRow("class CHAOS ignored")
        << header(0x8400, 0, 1) + record(Owner, studio, 12, 3) << QString() << false;
    // The one record present would match, yet the name is refused: a message that ends before its
    // announced records counts as damaged as a whole.
    QTest::newRow("one record fewer than ANCOUNT")
        << header(0x8400, 0, 2) + record(Owner, studio) << QString() << false;
    // The record announces 14 octets of data and only 13 are left.
    QTest::newRow("data length past the end")
        << (header(0x8400, 0, 1) + record(Owner, studio)).chopped(1) << QString() << false;
    // The owner itself starts at offset 12, so the pointer leads to its own first octet. Without a
    // limit on pointers the reader would not finish.
    QTest::newRow("pointer to itself")
        << header(0x8400, 0, 1) + record(pointerTo(12), studio) << QString() << false;
    // Each round reads "ab" and jumps back to 12, so the name would grow without end. The literal
    // is split because a and b are hex digits and would otherwise be taken into the \x02 escape.
    QTest::newRow("pointer loop through a label")
        << header(0x8400, 0, 1) + record(QByteArray("\x02") + "ab" + pointerTo(12), studio)
        << QString() << false;
    // To the copy of our name after the record: the header, 12 octets of
    // fields and the target's 14.
    QTest::newRow("forward pointer")
        << header(0x8400, 0, 1) + record(pointerTo(12 + 12 + 14), studio) + Owner << QString()
        << false;
    // The top bits 01 are neither a plain length (00) nor a pointer (11). The explicit size of 8
    // keeps the final zero, at which a constructor taking only the literal would stop.
    QTest::newRow("reserved label type 0x40")
        << header(0x8400, 0, 1) + record(Owner, QByteArray("\x46studio\x00", 8)) << QString()
        << false;
    QTest::newRow("name of 255 octets")
        << answer(longest)
        << QString(63, QLatin1Char('a')) + '.' + QString(63, QLatin1Char('b')) + '.' +
               QString(63, QLatin1Char('c')) + '.' + QString(61, QLatin1Char('d'))
        << false;
    QTest::newRow("name of 256 octets") << answer(tooLong) << QString() << false;
    // The suffix is recognised in any case, while the rest of the name keeps its own capitals.
    QTest::newRow(".LOCAL stripped")
        << answer(name({"Studio", "LOCAL"})) << QStringLiteral("Studio") << true;
    QTest::newRow("other domain kept") << answer(name({"printer", "example", "org"}))
                                       << QStringLiteral("printer.example.org") << false;
    // The suffix is removed only after another label; otherwise this name would end up empty.
    QTest::newRow("local alone kept")
        << answer(name({"local"})) << QStringLiteral("local") << false;
    QTest::newRow("root") << answer(name({})) << QString() << false;
    QTest::newRow("UTF-8 kept") << answer(name({"Küche", "local"})) << QStringLiteral("Küche")
                                << true;
    // 0xfc is u-umlaut in Latin-1 but cannot occur in UTF-8. The name is refused rather than shown
    // with a replacement character.
    QTest::newRow("no UTF-8") << answer(name({"K\xfc", "local"})) << QString() << false;
    QTest::newRow("control character")
        << answer(name({"studio\x07", "local"})) << QString() << false;
    QTest::newRow("DEL") << answer(name({"studio\x7f", "local"})) << QString() << false;
    // c2 85 is valid UTF-8 for U+0085, so a control check on the raw octets would miss it; it must
    // look at decoded characters.
    QTest::newRow("C1 control in UTF-8")
        << answer(name({"studio\xc2\x85", "local"})) << QString() << false;
    // In text, this label would look the same as the two labels stu and dio.
    QTest::newRow("full stop in a label")
        << answer(name({"stu.dio", "local"})) << QString() << false;
}

void TestMulticastDns::reply() {
    QFETCH(QByteArray, datagram);
    // This variable hides the helper name() for the rest of the function.
    QFETCH(QString, name);
    QFETCH(bool, local);
    const ReverseName found = reverseNameFromReply(datagram, Id, Host);
    QCOMPARE(found.name, name);
    QCOMPARE(found.local, local);
    // Asked for another address, the same answer names nobody.
    QCOMPARE(reverseNameFromReply(datagram, Id, ipFromText("198.18.0.99")).name, QString());
}

void TestMulticastDns::truncatedNamesNobody_data() {
    QTest::addColumn<QByteArray>("datagram");
    QTest::newRow("Avahi") << fixture(QStringLiteral("avahi_ptr_reply.bin"));
    // The PTR is complete well before the end, so cuts inside the trailing A record show that a
    // name already found is given up when a later record is damaged.
    QTest::newRow("PTR, then an additional record")
        << header(0x8400, 1, 1, 1) + question() + record(pointerTo(12), name({"studio", "local"})) +
               record(pointerTo(12), QByteArray(4, '\0'), 1);
}

void TestMulticastDns::truncatedNamesNobody() {
    QFETCH(QByteArray, datagram);
    // The whole datagram has to yield a name first. Otherwise the loop below would pass for input
    // that is refused at any length.
    QVERIFY(!reverseNameFromReply(datagram, Id, Host).name.isEmpty());
    for (qsizetype length = 0; length < datagram.size(); ++length) {
        // A copy of exactly that length, so a read past it is caught by ASan.
        const QByteArray cut(datagram.constData(), length);
        QVERIFY2(reverseNameFromReply(cut, Id, Host).name.isEmpty(),
                 qPrintable(QStringLiteral("cut to %1 octets").arg(length)));
    }
}

// The labels are valid UTF-8, so they can only be dropped for the characters they decode to. The
// table tests the dropped flag, which reply() does not look at.
void TestMulticastDns::hiddenCharactersDropTheName_data() {
    QTest::addColumn<QByteArray>("label");
    QTest::addColumn<bool>("dropped");
    QTest::newRow("plain") << QByteArray("studio") << false;
    // e followed by four U+0301, which is still accepted; the row with seven is dropped. The two
    // rows leave open where between them the limit lies.
    QTest::newRow("four combining marks")
        << QByteArray("e\xcc\x81\xcc\x81\xcc\x81\xcc\x81") << false;
    QTest::newRow("C0 control") << QByteArray("studio\x1b") << true;
    QTest::newRow("C1 control") << QByteArray("studio\xc2\x9b") << true;
    // U+202E makes the text after it display from right to left, so a name could read differently
    // from what it holds. The literal is split because the e of "exe" would continue the hex
    // escape; "dio" below is split for the same reason.
    QTest::newRow("RLO") << QByteArray("studio\xe2\x80\xae"
                                       "exe")
                         << true;
    QTest::newRow("line separator") << QByteArray("studio\xe2\x80\xa8") << true;
    QTest::newRow("zero-width space") << QByteArray("studio\xe2\x80\x8b") << true;
    QTest::newRow("byte-order mark inside") << QByteArray("stu\xef\xbb\xbf"
                                                          "dio")
                                            << true;
    QTest::newRow("seven combining marks")
        << QByteArray("e\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81") << true;
    // U+E0001 lies beyond 16 bits and becomes two units in a QString, DB40 and DC01. The check has
    // to join them into one code point to recognise it.
    QTest::newRow("tag character") << QByteArray("studio\xf3\xa0\x80\x81") << true;
}

void TestMulticastDns::hiddenCharactersDropTheName() {
    QFETCH(QByteArray, label);
    QFETCH(bool, dropped);
    const ReverseName found =
        reverseNameFromReply(answer(name({label, QByteArray("local")})), Id, Host);
    QCOMPARE(found.dropped, dropped);
    // A dropped name comes back empty, not with the offending characters taken out.
    QCOMPARE(found.name, dropped ? QString() : QString::fromUtf8(label));
    // The test appends "local" to each label, so the suffix is reported for every name kept, and
    // not for a dropped one.
    QCOMPARE(found.local, !dropped);
}

// No application object is created; the datagrams are plain byte arrays and no socket is opened.
QTEST_APPLESS_MAIN(TestMulticastDns)

#include "tst_MulticastDns.moc"
