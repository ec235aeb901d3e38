// The vendor table's reading of oui.txt and its lookups.
#include "FailingDevice.h"
#include "platform/OuiTable.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// "ACDE48|organization|address" for each record from the head; a smaller
// block shows its further bits after a slash: "ACDE48/D|..." or "ACDE48/D12|...".
QStringList recordsOf(const OuiTable& table) {
    // The number of block digits is (bits - 24) / 4: one for a 28-bit block, three for a 36-bit
    // one. toUpper() runs before the texts are put in, so it changes the hex digits and leaves the
    // names as they were read. Latin-1 turns each octet into one character, so no octet is lost or
    // merged.
    QStringList records;
    // The list runs from the newest record to the oldest, so expected lists are written in reverse
    // order of the input.
    for (const OuiRecord* record = table.first(); record; record = record->next)
        records << QStringLiteral("%1%2|%3|%4")
                       .arg(record->oui, 6, 16, QChar(u'0'))
                       .arg(record->bits == 24
                                ? QString()
                                : QStringLiteral("/%1").arg(record->block, (record->bits - 24) / 4,
                                                            16, QChar(u'0')))
                       .toUpper()
                       .arg(QString::fromLatin1(record->organization.data(),
                                                qsizetype(record->organization.size())),
                            QString::fromLatin1(record->address.data(),
                                                qsizetype(record->address.size())));
    return records;
}

// Ends with the empty line that closes an entry. Two rows below cut one or two octets off the end,
// which removes that line and then also the line feed after "US".
const QByteArray WorkedExample = "AC-DE-48   (hex)\t\tEXAMPLE NETWORKS LTD.\n"
                                 "ACDE48     (base 16)\t\tEXAMPLE NETWORKS LTD.\n"
                                 "\t\t\t\t12 SAMPLE STREET\n"
                                 "\t\t\t\tSPRINGFIELD\n"
                                 "\t\t\t\tUS\n"
                                 "\n";

} // namespace

// Most tests pass text through load() to get a filled table, then check it either by recordsOf(),
// which shows every record in list order, or by the lookups find() and findMac().
class TestOuiTable : public QObject {
    Q_OBJECT
private slots:
    void grammar_data();
    void grammar();
    void findFirstFromHead();
    void readFailureKeepsRecords();
    void clear();
    void manyLongEntriesKeptWhole();
    void blockGrammar_data();
    void blockGrammar();
    void longestBlockFirst();
    void moveHandsOverEverything();

private:
    // Returns the number of records the table says it added. With blocks set, the content is read
    // as a list of smaller blocks.
    int load(OuiTable& table, const QByteArray& content, bool blocks = false);
    // Lives as long as the test object and removes its files when destroyed.
    QTemporaryDir m_dir;
};

// Each call overwrites the same file, so a test may load several times. A fixture that cannot be
// written or opened aborts the run, since any result after that would mean nothing.
int TestOuiTable::load(OuiTable& table, const QByteArray& content, bool blocks) {
    const QString path = m_dir.filePath(QStringLiteral("oui.txt"));
    // Opened without QIODevice::Text here and below, so that CR LF and odd octets reach the table
    // unchanged.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write the fixture");
    // Closing flushes what was written, and the same object can then be reopened for reading.
    file.close();
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        qFatal("cannot open the fixture");
    return blocks ? table.loadBlocks(file) : table.load(file);
}

void TestOuiTable::grammar_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("records");
    // The address lines are joined with a comma and a blank. The "(base 16)" line repeats the name
    // and adds nothing to the record.
    const QString example = "ACDE48|EXAMPLE NETWORKS LTD.|12 SAMPLE STREET, SPRINGFIELD, US";
    QTest::newRow("worked example") << WorkedExample << QStringList{example};
    QTest::newRow("worked example with CR LF")
        << QByteArray(WorkedExample).replace("\n", "\r\n") << QStringList{example};
    // The end of the file closes an open entry just as an empty line does.
    QTest::newRow("last entry without empty line")
        << WorkedExample.left(WorkedExample.size() - 1) << QStringList{example};
    QTest::newRow("last line without LF")
        << WorkedExample.left(WorkedExample.size() - 2) << QStringList{example};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
    // None of these lines starts with an OUI, so the indented "Address" has no entry to join.
    QTest::newRow("file heading") << QByteArray("OUI/MA-L                    Organization\r\n"
                                                "company_id                  Organization\r\n"
                                                "                            Address\r\n\r\n")
                                  << QStringList{};
    // An entry lasts until an empty line. The second header is therefore neither a new entry nor
    // an address line, and its street goes to the first vendor.
    QTest::newRow("two entries without empty line")
        << QByteArray("AA-00-01   (hex)\tOne Co\n\tStreet 1\n"
                      "BB-00-02   (hex)\tTwo Co\nBB0002  (base 16)\tTwo Co\n\tStreet 2\n\n")
        << QStringList{"AA0001|One Co|Street 1, Street 2"};
    // Without a name there is no record, and the street of the dropped entry must not leak into
    // the next one.
    QTest::newRow("nothing after (hex)")
        << QByteArray("AC-DE-48   (hex)\t\t\nACDE48     (base 16)\t\t\n\t\t\t\tSTREET\n\n"
                      "00-00-01   (hex)\tNext Co\n\n")
        << QStringList{"000001|Next Co|"};
    // The first word after the OUI is taken for the "(hex)" mark whatever it says. Here that
    // leaves no name, so there is no record.
    QTest::newRow("one word is skipped")
        << QByteArray("AC-DE-48 ACME\n\tSTREET\n\n") << QStringList{};
    // "ACME" is dropped as the mark. The double blank inside the name stays, while the blank at
    // its end goes.
    QTest::newRow("first of several words skipped")
        << QByteArray("AC-DE-48 ACME Corp  Ltd \n\n") << QStringList{"ACDE48|Corp  Ltd|"};
    QTest::newRow("lower-case hex")
        << QByteArray("ac-de-48   (hex)\tLower Co\n\n") << QStringList{"ACDE48|Lower Co|"};
    QTest::newRow("TAB after the OUI")
        << QByteArray("AC-DE-48\t(hex)\tTab Co\n\n") << QStringList{"ACDE48|Tab Co|"};
    // One fault per entry: colons for hyphens, a group of one digit, a letter glued to the OUI, a
    // digit that is not hex, no name after the mark, and a header that is indented.
    QTest::newRow("no header lines") << QByteArray("AC:DE:48   (hex)\tColons Co\n\n"
                                                   "A-DE-48    (hex)\tShort Group Co\n\n"
                                                   "AC-DE-48X  (hex)\tGlued Co\n\n"
                                                   "AC-DE-4G   (hex)\tNot Hex Co\n\n"
                                                   "AC-DE-48 X\n\n"
                                                   " AC-DE-48  (hex)\tIndented Co\n\n")
                                     << QStringList{};
    // Only indented lines count as address, so the line at the left margin is passed over without
    // ending the entry. Blanks are trimmed at both ends of a line but kept inside it.
    QTest::newRow("address lines")
        << QByteArray("00-00-0C   (hex)\tCisco\n00000C (base 16)\tCisco\n"
                      "\t\t12  SAMPLE   ST \t\nLEFT MARGIN LINE\n   \tUS\n \t \nafter\n")
        << QStringList{"00000C|Cisco|12  SAMPLE   ST, US"};
    // Neither record replaces the other; the later one simply stands nearer the head.
    QTest::newRow("same OUI twice")
        << QByteArray("AC-DE-48 (hex) First Co\n\tOne\n\nAC-DE-48 (hex) Second Co\n\tTwo\n\n")
        << QStringList{"ACDE48|Second Co|Two", "ACDE48|First Co|One"};
    // The order is that of loading, not of the numbers.
    QTest::newRow("head holds the last entry")
        << QByteArray("00-01-00 (hex) Two Five Six\n\n00-00-10 (hex) Sixteen\n\n"
                      "00-00-00 (hex) Zero Co\n\n")
        << QStringList{"000000|Zero Co|", "000010|Sixteen|", "000100|Two Five Six|"};
    // The first name is UTF-8 and the town has a lone Latin-1 octet. Neither is converted or
    // rejected, so mixed encodings pass through.
    QTest::newRow("octets kept")
        << QByteArray("94-11-DA   (hex)\t\tITF Fr\xC3\xB6schl GmbH\n\tM\xFCnchen\n\n")
        << QStringList{QString::fromLatin1("9411DA|ITF Fr\xC3\xB6schl GmbH|M\xFC"
                                           "nchen")};
}

void TestOuiTable::grammar() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, records);
    OuiTable table;
    // The returned count has to agree with the records listed next.
    QCOMPARE(load(table, content), records.size());
    QCOMPARE(recordsOf(table), records);
}

void TestOuiTable::findFirstFromHead() {
    OuiTable table;
    // A lookup in a table that was never filled must give null.
    QCOMPARE(table.find(0), nullptr);
    QCOMPARE(load(table, "00-01-00 (hex) Two Five Six\n\n00-00-10 (hex) Sixteen\n\n"
                         "AC-DE-48 (hex) First Co\n\nAC-DE-48 (hex) Second Co\n\n"
                         "00-00-00 (hex) Zero Co\n\n"),
             5);
    // The OUI's octets form one number with the first as the highest: 00-01-00 is 256 and 00-00-10
    // is 16.
    QCOMPARE(table.find(256)->organization, "Two Five Six");
    QCOMPARE(table.find(16)->organization, "Sixteen");
    // Of two records with the same OUI the one loaded last wins, as find() gives the first from
    // the head.
    QCOMPARE(table.find(0xACDE48)->organization, "Second Co");
    // Zero is an OUI like any other and must not be mistaken for an empty place.
    QCOMPARE(table.find(0)->organization, "Zero Co");
    QCOMPARE(table.find(1), nullptr);
    // 01-00-00 has the same octets as the stored 00-01-00 in another order, so mixing up the
    // octets would show here.
    QCOMPARE(table.find(0x010000), nullptr);
    // A second load adds to the table.
    QCOMPARE(load(table, "00-00-01 (hex) One Co\n"), 1);
    QCOMPARE(table.find(1)->organization, "One Co");
    QCOMPARE(table.find(16)->organization, "Sixteen");
}

void TestOuiTable::readFailureKeepsRecords() {
    QByteArray content;
    // The number i is spread over the last two octets, so find(i) gives vendor i. Vendor 1499, for
    // example, is 00-05-DB, as 5 * 256 + 219 = 1499.
    for (int i = 0; i < 2000; ++i)
        content += QStringLiteral("00-%1-%2   (hex)\t\tVendor %3\n\t\t\t\tStreet %3\n\n")
                       .arg(i / 256, 2, 16, QChar(u'0'))
                       .arg(i % 256, 2, 16, QChar(u'0'))
                       .arg(i)
                       .toLatin1();
    OuiTable table;
    // The disk fails part-way: in the middle of the 1500th entry's street line.
    FailingDevice file(content, content.indexOf("Street 1499\n") + 6);
    // The entry that was being read counts too: vendors 0 to 1499 make 1500.
    QCOMPARE(table.load(file), 1500);
    QCOMPARE(table.find(0)->organization, "Vendor 0");
    QCOMPARE(table.find(1498)->address, "Street 1498");
    QCOMPARE(table.find(1499)->organization, "Vendor 1499");
    // The failure comes right after the six letters of "Street". What was read of the line is
    // kept, and the number after it is missing.
    QCOMPARE(table.find(1499)->address, "Street");
    QCOMPARE(table.find(1500), nullptr);
}

void TestOuiTable::clear() {
    OuiTable table;
    QCOMPARE(load(table, WorkedExample), 1);
    // The table must be usable after clearing, so the same content is loaded again below.
    table.clear();
    QVERIFY(table.isEmpty());
    QCOMPARE(table.find(0xACDE48), nullptr);
    QCOMPARE(load(table, WorkedExample), 1);
    QCOMPARE(table.find(0xACDE48)->address, "12 SAMPLE STREET, SPRINGFIELD, US");
}

void TestOuiTable::manyLongEntriesKeptWhole() {
    // Several MiB of texts, so entries are met that do not fit in what is
    // left of the table's storage and must move whole.
    const QByteArray street(90, 'S');
    QByteArray content;
    // The number is split over all three octets: 29999 is 0x752F and becomes 00-75-2F. It also
    // appears in the name and the town, so each text can be traced to its entry.
    for (int i = 0; i < 30000; ++i)
        content += QStringLiteral("%1-%2-%3   (hex)\t\tVendor %4\n")
                       .arg(i >> 16, 2, 16, QChar(u'0'))
                       .arg((i >> 8) & 0xFF, 2, 16, QChar(u'0'))
                       .arg(i & 0xFF, 2, 16, QChar(u'0'))
                       .arg(i)
                       .toLatin1() +
                   "\t\t\t\t" + street + "\n\t\t\t\t" + QByteArray::number(i) + " TOWN\n\n";
    OuiTable table;
    QCOMPARE(load(table, content), 30000);
    int seen = 0;
    for (const OuiRecord* record = table.first(); record; record = record->next, ++seen) {
        // The head is the last entry loaded, so the first record seen is number 29999 and the last
        // is 0.
        const int i = 29999 - seen;
        QCOMPARE(record->oui, i);
        QCOMPARE(record->organization, ("Vendor " + QByteArray::number(i)).toStdString());
        QCOMPARE(record->address, (street + ", " + QByteArray::number(i) + " TOWN").toStdString());
    }
    // A list that broke off early would pass every comparison in the loop; this count is what
    // catches it.
    QCOMPARE(seen, 30000);
}

// The block lists: the MA-L grammar, and a range line at the left margin
// that makes the entry a 28- or 36-bit block.
void TestOuiTable::blockGrammar_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("records");
    // The range E00000-EFFFFF fixes the first hex digit after the OUI and leaves five free. That
    // is 24 + 4 = 28 bits, with block E.
    const QByteArray maM = "FC-D2-B6   (hex)\t\tUniver S.p.A.\r\n"
                           "E00000-EFFFFF     (base 16)\t\tUniver S.p.A.\r\n"
                           "\t\t\t\tVia Eraclito 31\r\n\t\t\t\tIT\r\n\r\n";
    QTest::newRow("MA-M entry") << maM << QStringList{"FCD2B6/E|Univer S.p.A.|Via Eraclito 31, IT"};
    // Here three digits, F2F, are fixed, which makes 24 + 12 = 36 bits.
    QTest::newRow("MA-S entry") << QByteArray("70-B3-D5   (hex)\t\tTELEPLATFORMS\n"
                                              "F2F000-F2FFFF     (base 16)\t\tTELEPLATFORMS\n"
                                              "\t\t\t\tMoscow    109388 \n\n")
                                << QStringList{"70B3D5/F2F|TELEPLATFORMS|Moscow    109388"};
    // Columns padded with blanks read like those with tabs, and the line made of blanks alone adds
    // nothing to the address.
    QTest::newRow("IAB entry, padded with blanks")
        << QByteArray("00-50-C2                      (hex)                         DEUTA   \n"
                      "7D5000-7D5FFF                 (base 16)                     DEUTA   \n"
                      "                                                            DE      \n"
                      "                                                                    \n")
        << QStringList{"0050C2/7D5|DEUTA|DE"};
    // The range may come anywhere in the entry, and the end of the file closes the entry here as
    // well.
    QTest::newRow("lower-case range, range after the address")
        << QByteArray("ac-de-48 (hex) Late Co\n\tStreet\nd00000-dfffff (base 16)\n")
        << QStringList{"ACDE48/D|Late Co|Street"};
    QTest::newRow("first range counts")
        << QByteArray("AC-DE-48 (hex) Two Co\n001000-001FFF (base 16)\n002000-002FFF (base 16)\n\n")
        << QStringList{"ACDE48/001|Two Co|"};
    // Three entries are dropped. The first has a plain OUI where the range should be. The second
    // range has the size of a 36-bit block, 0x1000, but does not start at a multiple of it. The
    // third is 0x200000 long, twice a 28-bit block.
    QTest::newRow("no block without a range")
        << QByteArray("AC-DE-48 (hex) No Range Co\nACDE48 (base 16)\n\tStreet\n\n"
                      "AC-DE-48 (hex) Odd Co\n000800-0017FF (base 16)\n\n"
                      "AC-DE-48 (hex) Big Co\n000000-1FFFFF (base 16)\n\n")
        << QStringList{};
}

void TestOuiTable::blockGrammar() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, records);
    OuiTable table;
    QCOMPARE(load(table, content, true), records.size());
    QCOMPARE(recordsOf(table), records);
}

void TestOuiTable::longestBlockFirst() {
    OuiTable table;
    // A whole 24-bit assignment for the OUI that the smaller blocks below divide up, and one that
    // stays undivided.
    QCOMPARE(load(table, "FC-D2-B6 (hex) IEEE Registration Authority\n\n"
                         "AC-DE-48 (hex) Whole Co\n\n"),
             2);
    // Two records for the same 28-bit block, to see that the later one wins here too.
    QCOMPARE(load(table,
                  "FC-D2-B6 (hex) Old M Co\nE00000-EFFFFF (base 16)\n\n"
                  "FC-D2-B6 (hex) M Co\nE00000-EFFFFF (base 16)\n\n",
                  true),
             2);
    // E12 lies inside block E, so an address starting there matches records of all three sizes.
    QCOMPARE(load(table, "FC-D2-B6 (hex) S Co\nE12000-E12FFF (base 16)\n\n", true), 1);
    // Varies the two octets that choose the block; the sixth octet plays no part in a 36-bit
    // match. A miss becomes an empty string, so it fails the comparison and null is not followed.
    const auto organization = [&](std::uint8_t fourth, std::uint8_t fifth) {
        const OuiRecord* found = table.findMac({0xFC, 0xD2, 0xB6, fourth, fifth, 0x01});
        return found ? QString::fromLatin1(found->organization.data(),
                                           qsizetype(found->organization.size()))
                     : QString();
    };
    // The octets E1 23 begin with the digits E12, the 36-bit block.
    QCOMPARE(organization(0xE1, 0x23), QStringLiteral("S Co"));
    // E13 is just past that block but still under E, so the 28-bit record answers.
    QCOMPARE(organization(0xE1, 0x33), QStringLiteral("M Co"));
    QCOMPARE(organization(0xEF, 0xFF), QStringLiteral("M Co"));
    // F0 00 and DF FF are the neighbours of block E on either side. With no smaller block to
    // match, the 24-bit record answers.
    QCOMPARE(organization(0xF0, 0x00), QStringLiteral("IEEE Registration Authority"));
    QCOMPARE(organization(0xDF, 0xFF), QStringLiteral("IEEE Registration Authority"));
    // Find is the MA-L lookup alone.
    QCOMPARE(table.find(0xFCD2B6)->organization, "IEEE Registration Authority");
    QCOMPARE(table.findMac({0xAC, 0xDE, 0x48, 0, 0, 0})->organization, "Whole Co");
    // An OUI one above a stored one finds nothing.
    QCOMPARE(table.findMac({0xAC, 0xDE, 0x49, 0, 0, 0}), nullptr);
}

void TestOuiTable::moveHandsOverEverything() {
    OuiTable table;
    QCOMPARE(load(table, WorkedExample), 1);
    OuiTable moved(std::move(table));
    // The source must be left as an empty table that still answers lookups, not merely as
    // something fit to be destroyed.
    QVERIFY(table.isEmpty());
    QCOMPARE(table.find(0xACDE48), nullptr);
    QCOMPARE(moved.find(0xACDE48)->address, "12 SAMPLE STREET, SPRINGFIELD, US");
    // Assigning to a table that was moved from must bring it back to full use.
    table = std::move(moved);
    QCOMPARE(table.find(0xACDE48)->organization, "EXAMPLE NETWORKS LTD.");
    QCOMPARE(moved.find(0xACDE48), nullptr);
}

// QTEST_GUILESS_MAIN provides a core application object but needs no display.
QTEST_GUILESS_MAIN(TestOuiTable)
#include "tst_OuiTable.moc"
