// The checks of one datagram received for a node-status query, on golden
// datagrams from tests/fixtures/netbios (see its README.md).
#include "core/NodeStatusReply.h"

#include <QFile>
#include <QTest>

namespace {

// Every call into the checked code is given this transaction id, so a fixture has to carry it to
// get past the header. The wrong_id fixture does not, and comes back as "Invalid NSP Header".
constexpr std::uint16_t FixtureId = 0x1234;
// The address the query is taken to have gone to. check() passes it as the expected address and,
// by default, as the source too, so the address check fails only for rows that name Other.
const Ipv4Address Target = ipFromText("198.18.0.2");
const Ipv4Address Other = ipFromText("198.18.0.3");

// A file that cannot be opened ends the whole run. Returning an empty array instead would look
// like a datagram of no octets, which has its own expected message in truncatedAnswer.
QByteArray fixture(const QString& name) {
    // LANROUSE_FIXTURES is joined to the text by literal concatenation, so it has to be defined as
    // a string literal, not as an expression.
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/netbios/") + name + QStringLiteral(".bin"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

// Only the source and port vary between calls; the id and the address asked are fixed. The view
// borrows the array's octets without a terminator, so the datagram must live until the call
// returns.
NodeStatusResult check(const QByteArray& datagram, Ipv4Address source = Target,
                       std::uint16_t port = 137) {
    return checkNodeStatusReply(std::string_view(datagram.constData(), datagram.size()), source,
                                port, FixtureId, Target);
}

// Folds success and failure into one string, so a single QCOMPARE checks both that a reply passed
// and, where it did not, the exact message.
QString status(const NodeStatusResult& reply) {
    return reply.ok ? QStringLiteral("OK") : reply.failure;
}

} // namespace

// Qt Test pairs each slot with the one of the same name ending in _data and runs it once per row.
// The slots share no state: each loads its fixture afresh, so changing octets in one cannot reach
// another. The first four and the sweep over NUM_NAMES exercise checkNodeStatusReply; the name
// slots set nodeStatusName beside it on the same octets.
class TestNodeStatusReply : public QObject {
    Q_OBJECT
private slots:
    void fixtures_data();
    void fixtures();
    void truncatedAnswer_data();
    void truncatedAnswer();
    void numNamesNeverReadsPastTheEnd();
    void computerName_data();
    void computerName();
    void typedName_data();
    void typedName();
};

void TestNodeStatusReply::fixtures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<Ipv4Address>("source");
    // Held as int in the table and narrowed to 16 bits in fixtures(), so a row must stay within 0
    // to 65535.
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("mac");
    const QString ok = QStringLiteral("OK");
    const QString mac = QStringLiteral("00-1A-2B-3C-4D-5E");
    const QString invalid = QStringLiteral("Invalid NSP Header");
    // Sizes decide the STATISTICS rows. The fields up to NUM_NAMES take 57 octets, each name 18
    // and STATISTICS at least 46. No names therefore need 57 + 46 = 103 octets and 102 is one
    // short, 3 names need 157, 9 need 265 and 255 need 4693. The row with both a wrong port and a
    // wrong address pins the order of those two checks, as only the port is reported.
    const struct {
        const char* row;
        const char* file;
        Ipv4Address source;
        int port;
        QString expected;
    } rows[] = {
        {"real UNIT_ID, 3 names", "names3_ok", Target, 137, ok},
        {"from port 138", "names3_ok", Target, 138,
         QStringLiteral("Incorrect Replaying Port: 138")},
        {"from another host", "names3_ok", Other, 137,
         QStringLiteral("Incorrect Replaying Address: 198.18.0.3")},
        {"port checked before address", "names3_ok", Other, 53,
         QStringLiteral("Incorrect Replaying Port: 53")},
        {"103 octets", "names0_103_ok", Target, 137, ok},
        {"102 octets", "names0_102_short", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
        {"RCODE, TTL, RDLENGTH, trailer ignored", "lenient_ok", Target, 137, ok},
        {"wrong id", "wrong_id", Target, 137, invalid},
        {"AA clear", "aa_clear", Target, 137, invalid},
        {"ANCOUNT 2", "ancount2", Target, 137, invalid},
        {"query reflected", "request_reflected", Target, 137, invalid},
        {"RR_NAME length 0x1F", "rr_name_bad_length", Target, 137,
         QStringLiteral("Error Decoding RR_NAME")},
        {"scope in RR_NAME", "rr_name_scope", Target, 137, QStringLiteral("Incorrect RR_NAME")},
        {"RR_TYPE 0x0020", "rr_type_0020", Target, 137, QStringLiteral("Incorrect Question Type")},
        {"RR_CLASS 3", "rr_class_0003", Target, 137, QStringLiteral("Incorrect Question Class")},
        {"zero UNIT_ID", "zero_unit_id", Target, 137, QStringLiteral("MAC Address not Available")},
        {"NUM_NAMES 255, 103 octets", "names255_short", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
        {"3 names, STATISTICS cut", "names3_statistics_cut", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
        {"NUM_NAMES 9, 3 names and STATISTICS", "names9_past_end", Target, 137,
         QStringLiteral("Error decoding STATISTICS")},
        {"UTF-8 name", "name_utf8", Target, 137, ok},
        {"code page 850 name", "name_cp850", Target, 137, ok},
    };
    // Every accepted fixture carries the same MAC address, so it is filled in from the expected
    // status. A row that expects another address would need a column of its own.
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.source << row.port
                               << row.expected << (row.expected == ok ? mac : QString());
}

void TestNodeStatusReply::fixtures() {
    QFETCH(QString, file);
    QFETCH(Ipv4Address, source);
    QFETCH(int, port);
    QFETCH(QString, expected);
    QFETCH(QString, mac);
    const NodeStatusResult reply = check(fixture(file), source, static_cast<std::uint16_t>(port));
    QCOMPARE(status(reply), expected);
    // After a failure the MAC address is left unchecked; the row holds a null string there.
    if (reply.ok)
        QCOMPARE(QString::fromStdString(macToText(reply.mac)), mac);
}

void TestNodeStatusReply::truncatedAnswer_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    // Where each field of names3_ok.bin ends, and the message when the
    // datagram stops before that end.
    const struct {
        int end;
        const char* message;
    } fields[] = {
        {12, "Error Decoding NSP Header"},    {46, "Error Decoding RR_NAME"},
        {48, "Error Decoding Question Type"}, {50, "Error Decoding Question Class"},
        {54, "Error decoding $00000000"},     {56, "Error decoding RDLENGTH"},
        {57, "Error decoding NUM_NAMES"},     {157, "Error decoding STATISTICS"},
    };
    // Declared outside the loops because each field goes on where the one before ended: lengths 0
    // to 11 expect the NSP header message, 12 to 45 the RR_NAME one, and 57 to 156 the STATISTICS
    // one, which covers the name table as well.
    int length = 0;
    for (const auto& field : fields)
        for (; length < field.end; ++length)
            QTest::addRow("%d octets", length) << length << QString::fromLatin1(field.message);
    // The loops leave length at 157, the whole answer, which gives the one row that passes.
    QTest::addRow("%d octets", length) << length << QStringLiteral("OK");
}

void TestNodeStatusReply::truncatedAnswer() {
    QFETCH(int, length);
    QFETCH(QString, expected);
    const QByteArray whole = fixture(QStringLiteral("names3_ok"));
    // The offsets in the table hold only for an answer of this size. If the fixture is ever
    // regenerated with other contents, this fails first and points at the cause.
    QCOMPARE(whole.size(), 157);
    // A copy of exactly that length, so a read past it is caught by ASan.
    const QByteArray cut(whole.constData(), length);
    QCOMPARE(status(check(cut)), expected);
}

void TestNodeStatusReply::numNamesNeverReadsPastTheEnd() {
    // Every NUM_NAMES in a 157-octet answer: STATISTICS fits only while
    // 57 + 18 * n + 46 <= 157.
    const QByteArray whole = fixture(QStringLiteral("names3_ok"));
    for (int numNames = 0; numNames <= 255; ++numNames) {
        QByteArray datagram = whole;
        // NUM_NAMES is the single octet that ends at offset 57, hence index 56. The cast keeps the
        // bit pattern, so 255 is stored as 0xFF even where char is signed.
        datagram[56] = static_cast<char>(numNames);
        // True for 0 to 3 names: 3 give 57 + 54 + 46 = 157, while 4 would need 175.
        const bool fits = 57 + 18 * numNames + 46 <= datagram.size();
        const QString result = status(check(datagram));
        // Holds when exactly one side is true: the STATISTICS error appears if, and only if, the
        // block does not fit. OK is not demanded for the counts that fit, because with fewer than
        // 3 names STATISTICS is taken from octets that belong to the fixture's name entries.
        QVERIFY2((result == QLatin1String("Error decoding STATISTICS")) != fits,
                 qPrintable(QStringLiteral("NUM_NAMES %1: %2").arg(numNames).arg(result)));
    }
}

void TestNodeStatusReply::computerName_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString ok = QStringLiteral("OK");
    const QString statistics = QStringLiteral("Error decoding STATISTICS");
    // The two expectations are independent. An answer with no UNIT_ID still yields a name though
    // it has no MAC address, and one with no usable name is still OK for the MAC address. Where
    // the datagram itself is refused, no name may come out either.
    const struct {
        const char* row;
        const char* file;
        QString name;
        QString expected;
    } rows[] = {
        {"workstation name before the group's, blanks trimmed", "names3_ok",
         QStringLiteral("TARGET"), ok},
        {"Samba's answer, no UNIT_ID", "zero_unit_id", QStringLiteral("LRTARGET"),
         QStringLiteral("MAC Address not Available")},
        {"no names", "names0_103_ok", QString(), ok},
        {"another query's answer", "wrong_id", QString(), QStringLiteral("Invalid NSP Header")},
        {"the query sent back", "request_reflected", QString(),
         QStringLiteral("Invalid NSP Header")},
        {"names past the end", "names255_short", QString(), statistics},
        {"whole names, STATISTICS cut", "names3_statistics_cut", QString(), statistics},
        {"name table past the end", "names9_past_end", QString(), statistics},
        {"NUL padding", "name_nul_padded", QStringLiteral("PC"), ok},
        {"cut at the first NUL", "name_nul_cut", QStringLiteral("PC"), ok},
        {"UTF-8", "name_utf8", QStringLiteral("MÜLLER"), ok},
        {"code page 850", "name_cp850", QStringLiteral("MÜLLER"), ok},
        {"no UTF-8 after a lead octet: code page 850", "name_cp850_lead",
         QStringLiteral("SÃO PAULO"), ok},
        {"control character", "name_control", QString(), ok},
        {"C1 control in UTF-8, then the server name", "name_c1_then_server",
         QStringLiteral("PC-SERVER"), ok},
    };
    for (const auto& row : rows)
        QTest::newRow(row.row) << QString::fromLatin1(row.file) << row.name << row.expected;
}

void TestNodeStatusReply::computerName() {
    QFETCH(QString, file);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QByteArray datagram = fixture(file);
    // A view into datagram, which is const and outlives it. The loop below shortens this view
    // rather than copying.
    const std::string_view octets(datagram.constData(), static_cast<std::size_t>(datagram.size()));
    QCOMPARE(nodeStatusName(octets, FixtureId), name);
    // Get MAC reads the same datagram by the same rules.
    QCOMPARE(status(check(datagram)), expected);
    // Cut anywhere, an answer names nobody: its STATISTICS end it.
    for (std::size_t length = 0; length < octets.size(); ++length)
        QVERIFY2(nodeStatusName(octets.substr(0, length), FixtureId).isEmpty(),
                 qPrintable(QStringLiteral("cut to %1 octets").arg(length)));
}

// Each octet string becomes a 15-octet name field, blank-padded by typedName(). An empty expected
// name means that the entry was either blank or dropped as a whole; a bad character is not merely
// removed from it.
void TestNodeStatusReply::typedName_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("name");
    QTest::newRow("ASCII") << QByteArray("LRTARGET") << QStringLiteral("LRTARGET");
    // The length is given because the constructor would otherwise stop at the first NUL.
    QTest::newRow("blanks before the NULs") << QByteArray("PC  \0\0\0", 7) << QStringLiteral("PC");
    QTest::newRow("inner blank kept") << QByteArray("MY PC") << QStringLiteral("MY PC");
    QTest::newRow("only blanks") << QByteArray(15, ' ') << QString();
    QTest::newRow("only NULs") << QByteArray(15, '\0') << QString();
    QTest::newRow("UTF-8 of four octets")
        << QByteArray("PC\xf0\x9f\x96\xa5") << QStringLiteral("PC\U0001F5A5");
    QTest::newRow("code page 850 sharp s") << QByteArray("GRO\xe1") << QStringLiteral("GROß");
    // Seven whole pairs and a lone lead octet fill all 15 octets. That one broken sequence sends
    // the whole name to code page 850, where 0xC3 is ├ and 0x9C is £, so the valid pairs are not
    // kept as Ü.
    QTest::newRow("UTF-8 cut short: code page 850")
        << QByteArray("\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3\x9c\xc3")
        << QStringLiteral("├£├£├£├£├£├£├£├");
    QTest::newRow("tab") << QByteArray("PC\tONE") << QString();
    QTest::newRow("escape") << QByteArray("\x1bPC") << QString();
    QTest::newRow("DEL") << QByteArray("PC\x7f") << QString();
    // 0xC2 0x9F is valid UTF-8 for U+009F, so the control has to be caught after decoding, not by
    // looking at single octets.
    QTest::newRow("C1 control in UTF-8") << QByteArray("PC\xc2\x9f") << QString();
    // Characters that could hide what a name says drop it like controls.
    QTest::newRow("RLO") << QByteArray("PC\xe2\x80\xae"
                                       "EXE")
                         << QString();
    QTest::newRow("line separator") << QByteArray("PC\xe2\x80\xa8OK") << QString();
    QTest::newRow("zero-width space") << QByteArray("NAS\xe2\x80\x8b") << QString();
    QTest::newRow("leading byte-order mark") << QByteArray("\xef\xbb\xbfNAS") << QString();
    // One letter and seven marks of two octets each make 15, as many as the field can hold.
    // Together with the next row this pins four marks as kept and seven as refused; the counts
    // between are not tested.
    QTest::newRow("seven combining marks")
        << QByteArray("E\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81\xcc\x81") << QString();
    QTest::newRow("four combining marks") << QByteArray("E\xcc\x81\xcc\x81\xcc\x81\xcc\x81")
                                          << QStringLiteral("E\u0301\u0301\u0301\u0301");
    QTest::newRow("tag character") << QByteArray("PC\xf3\xa0\x80\x81") << QString();
}

void TestNodeStatusReply::typedName() {
    QFETCH(QByteArray, octets);
    QFETCH(QString, name);
    // names3_ok's workstation and server entries, both with these 15 octets.
    QByteArray datagram = fixture(QStringLiteral("names3_ok"));
    // leftJustified pads but does not cut, so a row longer than 15 octets reaches the size check
    // below instead of being shortened unnoticed.
    const QByteArray entry = octets.leftJustified(15, ' ');
    QCOMPARE(entry.size(), 15);
    // Both entries are overwritten because a dropped workstation name can give way to the server
    // name, as the name_c1_then_server fixture shows, and would then hide the drop. Entries are 18
    // octets apart, at 57 and 75; the last 3 octets of each stay as they were.
    for (const qsizetype at : {57, 57 + 18})
        datagram.replace(at, 15, entry);
    // A name that is dropped must not make the datagram itself fail.
    QCOMPARE(status(check(datagram)), QStringLiteral("OK"));
    const std::string_view reply(datagram.constData(), static_cast<std::size_t>(datagram.size()));
    bool dropped = false;
    QCOMPARE(nodeStatusName(reply, FixtureId, &dropped), name);
    // Told apart from an entry that names nobody at all.
    const bool blank = octets.count('\0') + octets.count(' ') == octets.size();
    // The flag is wanted only when there was something to drop: "PC\tONE" gives an empty name and
    // true, 15 blanks give an empty name and false, and "MY PC" gives a name and false.
    QCOMPARE(dropped, name.isEmpty() && !blank);
}

// No application object is created; nothing here needs an event loop.
QTEST_APPLESS_MAIN(TestNodeStatusReply)
#include "tst_NodeStatusReply.moc"
