// The remembered-computers file's text: what is read as a list, a line that
// is not read and kept as it was, a text that is no list, and that a written
// list reads back as it was.
#include "core/ComputerListFile.h"
#include "core/ForeignText.h"

#include <QFile>
#include <QTest>

namespace {

// Checks the text of the remembered-computers list in both directions, mostly by reading a text,
// writing the result and reading it again. Each line holds a MAC address, an IPv4 address or '-',
// a UTC time and a name, which runs to the line's end. Reading yields computers, most recently
// used first, and beside them the lines it could not read and those hidden by a newer line of the
// same name. Writing needs all three handed back, or the kept lines would be lost from the file.
// This line and the next are good input that other tests build on.
const QByteArray Line1("00-1A-2B-3C-4D-5E  198.18.0.2  2026-12-16T09:55:00Z  target\n");
// The same format written another way: colons, small letters, tabs, '-' for no address and a blank
// within the name. It is a day older than the line above.
const QByteArray Line2("00:1a:2b:3c:4d:5f\t-\t2026-12-15T08:00:00Z\tbig box\n");

// Gives a computer whose MAC address differs only in its last octet, with no address and no relay
// set. An empty time leaves lastUsed invalid, which writesOnlyWhatReadsBack relies on.
KnownComputer Computer(const QString& name, std::uint8_t last, const QString& used) {
    KnownComputer computer;
    computer.name = name;
    computer.mac = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
    computer.lastUsed = QDateTime::fromString(used, Qt::ISODate);
    return computer;
}

} // namespace

// The tests tell three outcomes apart. ok() means that each line was read, hidden or a comment; a
// list with bad lines is not ok() but still isList(); a text that is no list gives neither
// computers nor kept lines.
class TestComputerListFile : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void badLines_data();
    void badLines();
    void notAList_data();
    void notAList();
    void roundTrip();
    void writesOnlyWhatReadsBack();
    void keepsTheNewestOfAName();
    void sameName_data();
    void sameName();
    void hiddenLinesKept_data();
    void hiddenLinesKept();
    void keepsAtMostMaxEntries();
    void storableName_data();
    void storableName();
    void oldFileUnchanged();
    void relayRoundTrip_data();
    void relayRoundTrip();
    void badRelay_data();
    void badRelay();
};

void TestComputerListFile::parse_data() {
    QTest::addColumn<QByteArray>("text");
    // The three lists run in parallel, one entry for each computer, so their order checks the
    // sorting as well as the fields.
    QTest::addColumn<QStringList>("names"); // most recently used first
    QTest::addColumn<QStringList>("macs");
    QTest::addColumn<QStringList>("addresses");

    QTest::newRow("empty") << QByteArray() << QStringList() << QStringList() << QStringList();
    // A comment may be indented, and the carriage return before the line end counts as a blank.
    QTest::newRow("comments and blanks") << QByteArray("# a comment\n\n   \n\t# indented\r\n")
                                         << QStringList() << QStringList() << QStringList();
    // The older line stands first in the text and must come out second.
    QTest::newRow("two, out of order")
        << (Line2 + Line1) << QStringList{"target", "big box"}
        << QStringList{"00-1A-2B-3C-4D-5E", "00-1A-2B-3C-4D-5F"} << QStringList{"198.18.0.2", ""};
    // The blank and the carriage return after pc are not part of the name. The last line needs no
    // line end, and being one second newer it comes out first.
    QTest::newRow("CRLF, no final line end")
        << QByteArray("00-1A-2B-3C-4D-5E - 2026-12-16T09:55:00Z  pc \r\n"
                      "00-1A-2B-3C-4D-60 10.0.0.1 2026-12-16T09:55:01Z Ærø") // UTF-8
        << QStringList{"Ærø", "pc"} << QStringList{"00-1A-2B-3C-4D-60", "00-1A-2B-3C-4D-5E"}
        << QStringList{"10.0.0.1", ""};
    // Blanks part the first three fields only. The rest of the line is the name, so its two blanks
    // and its # stay, and the # starts no comment.
    QTest::newRow("name with # and blanks")
        << QByteArray("00-1A-2B-3C-4D-5E - 2026-12-16T09:55:00Z a  #b\n") << QStringList{"a  #b"}
        << QStringList{"00-1A-2B-3C-4D-5E"} << QStringList{""};
    QTest::newRow("milliseconds") << QByteArray("00-1A-2B-3C-4D-5E - 2026-12-16T09:55:00.250Z pc\n")
                                  << QStringList{"pc"} << QStringList{"00-1A-2B-3C-4D-5E"}
                                  << QStringList{""};
}

void TestComputerListFile::parse() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QStringList, macs);
    QFETCH(QStringList, addresses);
    const auto parsed = ComputerListFile::parse(text);
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QStringList gotNames, gotMacs, gotAddresses;
    for (const KnownComputer& computer : parsed.computers) {
        gotNames << computer.name;
        gotMacs << macAddressText(computer.mac);
        gotAddresses << computer.lastAddress;
        QCOMPARE(computer.source, KnownComputer::Source::Remembered);
        // The time is held in UTC whatever the computer's time zone, so times from different lines
        // can be compared.
        QCOMPARE(computer.lastUsed.timeSpec(), Qt::UTC);
    }
    QCOMPARE(gotNames, names);
    QCOMPARE(gotMacs, macs);
    QCOMPARE(gotAddresses, addresses);
}

void TestComputerListFile::badLines_data() {
    QTest::addColumn<QByteArray>("text");
    // Lines count from 1. The good line stands before the bad one in some rows and after it in
    // others, so the number and the reading on are both tested.
    QTest::addColumn<int>("line"); // the first bad line's number
    QTest::addColumn<QList<QByteArray>>("bad");

    const QByteArray good = Line1;
    // Builds the expected list of one kept line, without its line end. The text must hold no NUL,
    // since the conversion from const char* stops there.
    const auto one = [&](const char* line) { return QList<QByteArray>{QByteArray(line)}; };
    QTest::newRow("bad MAC") << good + "00-1A-2B-3C-4D-5G - 2026-12-16T09:55:00Z pc\n"
                             << 2 << one("00-1A-2B-3C-4D-5G - 2026-12-16T09:55:00Z pc");
    QTest::newRow("short MAC") << "00-1A-2B-3C-4D - 2026-12-16T09:55:00Z pc\n" + good << 1
                               << one("00-1A-2B-3C-4D - 2026-12-16T09:55:00Z pc");
    // parseMacAddress alone would take this one, as it stops after six octets. The list must also
    // see that the field ends there.
    QTest::newRow("long MAC") << "00-1A-2B-3C-4D-5E-6F - 2026-12-16T09:55:00Z pc\n" + good << 1
                              << one("00-1A-2B-3C-4D-5E-6F - 2026-12-16T09:55:00Z pc");
    QTest::newRow("bad address") << good + "00-1A-2B-3C-4D-5F 1.2.3 2026-12-16T09:55:00Z pc" << 2
                                 << one("00-1A-2B-3C-4D-5F 1.2.3 2026-12-16T09:55:00Z pc");
    QTest::newRow("address 256") << good + "00-1A-2B-3C-4D-5F 1.2.3.256 2026-12-16T09:55:00Z pc"
                                 << 2 << one("00-1A-2B-3C-4D-5F 1.2.3.256 2026-12-16T09:55:00Z pc");
    // Without the Z the time would be local and mean another moment in another time zone, so the
    // line is refused.
    QTest::newRow("local time") << good + "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00 pc" << 2
                                << one("00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00 pc");
    QTest::newRow("bad date") << good + "00-1A-2B-3C-4D-5F - 2026-13-16T09:55:00Z pc" << 2
                              << one("00-1A-2B-3C-4D-5F - 2026-13-16T09:55:00Z pc");
    // The blanks where the name should be do not make a name, yet they stay in the kept line: it
    // is the line as it was, not a trimmed one.
    QTest::newRow("no name") << good + "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z  \n"
                             << 2 << one("00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z  ");
    QTest::newRow("MAC only") << good + "00-1A-2B-3C-4D-5F\n" << 2 << one("00-1A-2B-3C-4D-5F");
    // A control character makes even a comment a bad line. A tab may stand in a comment, as the
    // indented one in parse_data shows.
    QTest::newRow("escape") << "# \x1b[2J\n" + good << 1 << one("# \x1b[2J");
    // A carriage return is taken only at the end of a line; inside a name it is a control
    // character like any other.
    QTest::newRow("CR inside") << good + "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z p\rc\n"
                               << 2 << one("00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z p\rc");
    // The limit on a line's length holds for comments too, and the kept line is not shortened.
    QTest::newRow("over-long line") << good + "# " + QByteArray(2000, 'x') + "\n"
                                    << 2 << QList<QByteArray>{"# " + QByteArray(2000, 'x')};
    QTest::newRow("over-long name")
        << good + "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z " + QByteArray(300, 'n') << 2
        << QList<QByteArray>{"00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z " + QByteArray(300, 'n')};
    // A name that could hide what it says is no name: its line is kept as it was.
    for (const char* name :
         {"invoice\xE2\x80\xAE"
          "exe",
          "nas\xE2\x80\x8B",
          "pc\xC2\x9B"
          "31m",
          "a\xE2\x80\xA8"
          "b",
          "z\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81\xCC\x81", "na\xEF\xBB\xBFs"}) {
        // The names hold, in turn, a right-to-left override, a zero-width space, a C1 control, a
        // line separator, seven accents on one letter and a byte order mark. Some literals are
        // split because the letter or digit after the escape would otherwise be read as part of
        // it.
        const QByteArray line = "00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z " + QByteArray(name);
        // The row's name is shown with its characters escaped, as the raw ones would act on the
        // terminal that prints the test's results.
        QTest::newRow(qPrintable(QStringLiteral("name ") + escapedText(QString::fromUtf8(name))))
            << good + line + "\n"
            << 2 << QList<QByteArray>{line};
    }
    // Kept as they were, line ends and a byte order mark included.
    QTest::newRow("two, CRLF, after a byte order mark")
        << "\xEF\xBB\xBFnas\r\n" + good + "# fine\r\nbox 00-1A-2B-3C-4D-60\r\n"
        << 1 << QList<QByteArray>{"\xEF\xBB\xBFnas\r", "box 00-1A-2B-3C-4D-60\r"};
}

// A line that is neither a comment nor a computer is kept, and the others
// are read.
void TestComputerListFile::badLines() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QList<QByteArray>, bad);
    const auto parsed = ComputerListFile::parse(text);
    QVERIFY(!parsed.ok());
    // This is what parts a list with a bad line from a text that is no list, which notAList
    // checks.
    QVERIFY(parsed.isList());
    QCOMPARE(parsed.errorLine, line);
    // Kept lines lose their '\n' but not a '\r' before it, so that writing them back gives the
    // same line end again.
    QCOMPARE(parsed.badLines, bad);
    QCOMPARE(parsed.computers.size(), 1);
    QCOMPARE(parsed.computers[0].name, QStringLiteral("target"));
}

void TestComputerListFile::notAList_data() {
    QTest::addColumn<QByteArray>("text");
    // The length is passed because a QByteArray made from the bare literal would end at the NUL
    // and leave a line without it.
    QTest::newRow("NUL") << Line1 +
                                QByteArray("00-1A-2B-3C-4D-5F - 2026-12-16T09:55:00Z p\0c\n", 46);
    // The bytes 0xFF and 0xFE occur nowhere in UTF-8. Though they stand in a comment, the whole
    // text is refused, not just their line.
    QTest::newRow("not UTF-8") << Line1 + "# \xff\xfe\n";
    // One byte over the limit. The size alone decides, as a text of # signs holds nothing else
    // that makes it no list.
    QTest::newRow("huge file") << QByteArray(ComputerListFile::MaxFileSize + 1, '#');
}

// Not text, or too large: no line of it is read, or kept.
void TestComputerListFile::notAList() {
    QFETCH(QByteArray, text);
    const auto parsed = ComputerListFile::parse(text);
    QVERIFY(!parsed.isList());
    QVERIFY(!parsed.error.isEmpty());
    // Lines count from 1, so 0 says that the error is the whole text's and not one line's.
    QCOMPARE(parsed.errorLine, 0);
    // Two of the texts begin with a good line, which must not be read either: a list read in part
    // could be written back over the full one.
    QVERIFY(parsed.computers.isEmpty());
    QVERIFY(parsed.badLines.isEmpty());
}

void TestComputerListFile::roundTrip() {
    // Listed most recently used first, the order in which parse returns them, so that the loop
    // below can compare by index. The last name looks like an address and is still a name.
    QList<KnownComputer> list{Computer(QStringLiteral("nas"), 1, "2026-12-16T10:00:00Z"),
                              Computer(QStringLiteral("big box"), 2, "2026-12-16T09:00:00Z"),
                              Computer(QStringLiteral("192.168.1.7"), 3, "2026-12-15T09:00:00Z")};
    list[0].lastAddress = QStringLiteral("192.168.1.5");
    // One line ends in a carriage return and one holds a control character: neither may be altered
    // on the way out or back in.
    const QList<QByteArray> bad{"nas 00-1A-2B-3C-4D-5E\r", "# \x1b[2J"};
    const QByteArray text = ComputerListFile::write(list, bad);
    QVERIFY(text.startsWith('#'));
    // After the computers, as they were.
    QVERIFY(text.endsWith("\nnas 00-1A-2B-3C-4D-5E\r\n# \x1b[2J\n"));
    const auto parsed = ComputerListFile::parse(text);
    QCOMPARE(parsed.badLines, bad);
    QCOMPARE(parsed.computers.size(), list.size());
    for (qsizetype i = 0; i < list.size(); ++i) {
        QCOMPARE(parsed.computers[i].name, list[i].name);
        QCOMPARE(parsed.computers[i].mac, list[i].mac);
        QCOMPARE(parsed.computers[i].lastAddress, list[i].lastAddress);
        QCOMPARE(parsed.computers[i].lastUsed, list[i].lastUsed);
    }
    // Writing what was read gives the same bytes. The header comes back neither as a computer nor
    // as a bad line, so it does not pile up with each save.
    QCOMPARE(ComputerListFile::write(parsed.computers, parsed.badLines), text);
}

void TestComputerListFile::writesOnlyWhatReadsBack() {
    // The second name would break its line in two and the third computer has no valid time.
    // Neither could be read back, so both are left out of the text.
    QList<KnownComputer> list{Computer(QStringLiteral("ok"), 1, "2026-12-16T10:00:00Z"),
                              Computer(QStringLiteral("two\nlines"), 2, "2026-12-16T10:00:00Z"),
                              Computer(QStringLiteral("never used"), 3, QString())};
    // An address that does not read costs only the address: the computer is still written, and
    // comes back without one.
    list[0].lastAddress = QStringLiteral("no address");
    const auto parsed = ComputerListFile::parse(ComputerListFile::write(list));
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.computers.size(), 1);
    QCOMPARE(parsed.computers[0].name, QStringLiteral("ok"));
    QCOMPARE(parsed.computers[0].lastAddress, QString());
}

// A hand-edited file may name a computer twice: the most recently used wins,
// names compared without regard to case; the others are hidden.
void TestComputerListFile::keepsTheNewestOfAName() {
    // The second and third lines are equally recent, so the earlier of them wins, and the first
    // line loses by an hour. The name keeps the winner's spelling.
    const auto parsed = ComputerListFile::parse("00-00-00-00-00-01 - 2026-12-16T09:00:00Z PC\n"
                                                "00-00-00-00-00-02 - 2026-12-16T10:00:00Z pc\n"
                                                "00-00-00-00-00-03 - 2026-12-16T10:00:00Z Pc\n");
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.computers.size(), 1);
    QCOMPARE(parsed.computers[0].name, QStringLiteral("pc"));
    QCOMPARE(parsed.computers[0].mac[5], 2);
    // The hidden lines stand in the file's order, not by time, and a repeated name is no error.
    QCOMPARE(parsed.hiddenLines,
             (QList<QByteArray>{"00-00-00-00-00-01 - 2026-12-16T09:00:00Z PC",
                                "00-00-00-00-00-03 - 2026-12-16T10:00:00Z Pc"}));
}

void TestComputerListFile::sameName_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("same");
    QTest::newRow("case") << "OFFICE"
                          << "Office" << true;
    // U+212A is a character of its own that folds to a plain k. The rows after it hold other
    // characters that look different in memory but must give one name.
    QTest::newRow("Kelvin sign") << QString::fromUtf8("\u212Aitchen") << "kitchen" << true;
    QTest::newRow("full-width letters") << QString::fromUtf8("\uFF30\uFF23") << "pc" << true;
    QTest::newRow("ligature") << QString::fromUtf8("\uFB01le") << "FILE" << true;
    // The first é is one character, the second an E with a combining accent: both have to be
    // brought to one form before the comparison.
    QTest::newRow("composed and decomposed")
        << QString::fromUtf8("caf\u00E9") << QString::fromUtf8("CAFE\u0301") << true;
    // U+03F4 has the capital theta as its compatibility form, and folding the case of that gives
    // U+03B8.
    QTest::newRow("theta symbol") << QString::fromUtf8("\u03F4") << QString::fromUtf8("\u03B8")
                                  << true;
    QTest::newRow("another letter") << "nas"
                                    << "nas2" << false;
    // Blanks inside a name count one by one, and so does an accent, as the last row shows: folding
    // must not go so far as to merge names that read differently.
    QTest::newRow("a blank more") << "big box"
                                  << "big  box" << false;
    QTest::newRow("accent") << QString::fromUtf8("caf\u00E9") << "cafe" << false;
}

// Names compare by their compatibility forms, case folded.
void TestComputerListFile::sameName() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, same);
    QCOMPARE(ComputerListFile::sameName(a, b), same);
    QCOMPARE(ComputerListFile::sameName(b, a), same);
    // Equal keys must mean the same name and unequal keys another, so that names can be looked up
    // by key instead of compared in pairs.
    QCOMPARE(ComputerListFile::nameKey(a) == ComputerListFile::nameKey(b), same);
}

void TestComputerListFile::hiddenLinesKept_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("names"); // of the computers read
    QTest::addColumn<QList<QByteArray>>("hidden");
    // The number of the first hidden line, and in the next column that of the line read in its
    // place, both counted from 1.
    QTest::addColumn<int>("firstHidden");
    QTest::addColumn<int>("firstHiddenBy");

    const QByteArray office("00-1A-2B-3C-4D-01  -  2026-12-16T09:00:00Z  OFFICE");
    const QByteArray newerOffice("00-1A-2B-3C-4D-02  -  2026-12-16T10:00:00Z  Office");
    QTest::newRow("case: the more recently used is read")
        << office + '\n' + Line1 + newerOffice + '\n'
        << QStringList{"Office", "target"} << QList<QByteArray>{office} << 1 << 3;
    const QByteArray kelvin("00-1A-2B-3C-4D-03  -  2026-12-16T11:00:00Z  \xE2\x84\xAAitchen");
    // The carriage return belongs to the kept line, though not to the name: it is compared as
    // kitchen.
    const QByteArray kitchen("00-1A-2B-3C-4D-04  -  2026-12-16T08:00:00Z  kitchen\r");
    QTest::newRow("Kelvin sign, CRLF") << Line1 + kitchen + '\n' + kelvin + '\n'
                                       << QStringList{QString::fromUtf8("\u212Aitchen"), "target"}
                                       << QList<QByteArray>{kitchen} << 2 << 3;
    // As recent as the target line, to the second, so only the order in the file can decide
    // between them.
    const QByteArray sameTime("00-1A-2B-3C-4D-05  -  2026-12-16T09:55:00Z  TARGET");
    QTest::newRow("equally recent: the first is read")
        << Line1 + sameTime + '\n'
        << QStringList{"target"} << QList<QByteArray>{sameTime} << 2 << 1;
    // Without the byte order mark, which is the file's.
    QTest::newRow("three of a name, the first after a byte order mark")
        << "\xEF\xBB\xBF" + office + '\n' + newerOffice + '\n' + office + '\n'
        << QStringList{"Office"} << QList<QByteArray>{office, office} << 1 << 2;
}

// Of lines with the same name one is read; the others are kept as they
// were, written back after the computers, and hidden again when read back.
void TestComputerListFile::hiddenLinesKept() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, hidden);
    QFETCH(int, firstHidden);
    QFETCH(int, firstHiddenBy);
    const auto parsed = ComputerListFile::parse(text);
    // Hidden lines are no error: the text reads as ok() and reports them apart from the bad lines.
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QStringList got;
    for (const KnownComputer& computer : parsed.computers)
        got << computer.name;
    QCOMPARE(got, names);
    QCOMPARE(parsed.hiddenLines, hidden);
    QCOMPARE(parsed.firstHidden, firstHidden);
    QCOMPARE(parsed.firstHiddenBy, firstHiddenBy);

    // A bad line is added so that the order is tested: the computers first, then the hidden lines,
    // and the bad ones at the very end.
    const QList<QByteArray> bad{"a typo"};
    const QByteArray written = ComputerListFile::write(parsed.computers, bad, parsed.hiddenLines);
    // With a line end on both sides a match is a whole line. Two equal hidden lines would both
    // match one copy, so their count is left to the comparison after the rereading.
    for (const QByteArray& line : hidden)
        QVERIFY(written.contains('\n' + line + '\n'));
    QVERIFY(written.endsWith("\na typo\n"));
    // That the same lines are hidden again depends on the computers being written first. For two
    // equally recent lines the first is read, so a hidden line written ahead of its computer would
    // take its place.
    const auto reread = ComputerListFile::parse(written);
    QCOMPARE(reread.hiddenLines, hidden);
    QCOMPARE(reread.badLines, bad);
    QCOMPARE(reread.computers.size(), parsed.computers.size());
    for (qsizetype i = 0; i < parsed.computers.size(); ++i) {
        QCOMPARE(reread.computers[i].name, parsed.computers[i].name);
        QCOMPARE(reread.computers[i].mac, parsed.computers[i].mac);
    }
    // A second round changes nothing, so saving again and again neither moves nor doubles a kept
    // line.
    QCOMPARE(ComputerListFile::write(reread.computers, reread.badLines, reread.hiddenLines),
             written);
}

void TestComputerListFile::keepsAtMostMaxEntries() {
    QByteArray text;
    const QDateTime start = QDateTime::fromString("2026-01-01T00:00:00Z", Qt::ISODate);
    // Five lines too many, one second apart and oldest first. They share one MAC address, which
    // hides none of them: only names do that.
    for (int i = 0; i < ComputerListFile::MaxEntries + 5; ++i)
        text += QStringLiteral("00-00-00-00-00-01 - %1 pc%2\n")
                    .arg(start.addSecs(i).toString(Qt::ISODate))
                    .arg(i)
                    .toUtf8();
    const auto parsed = ComputerListFile::parse(text);
    // Leaving out the oldest entries is no error either.
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.computers.size(), ComputerListFile::MaxEntries);
    // The last line has the number MaxEntries + 4, here 1004, so the limit is 1000. It has to be
    // applied after sorting: the newest lines stand last in the text, and cutting at the
    // thousandth line would lose them.
    QCOMPARE(parsed.computers.front().name, QStringLiteral("pc1004"));
    QCOMPARE(parsed.computers.back().name, QStringLiteral("pc5")); // the oldest five went
}

// An empty result says that the name cannot be stored. Otherwise the result is the name to store,
// which may differ from the one given.
void TestComputerListFile::storableName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << "nas"
                           << "nas";
    QTest::newRow("trimmed") << "  nas\t"
                             << "nas";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
    QTest::newRow("line end") << "a\nb"
                              << "";
    // A tab is trimmed at the ends but refused inside, where the list does not take it out or turn
    // it into a blank.
    QTest::newRow("tab inside") << "a\tb"
                                << "";
    // The longest name that is taken; one character more and it is refused whole, not cut short.
    QTest::newRow("255") << QString(255, u'n') << QString(255, u'n');
    QTest::newRow("256") << QString(256, u'n') << "";
    QTest::newRow("C1 control") << QStringLiteral("nas\u009B") << "";
    QTest::newRow("RLO") << QStringLiteral("invoice\u202Eexe") << "";
    QTest::newRow("zero-width space") << QStringLiteral("nas\u200B") << "";
    // Inside a name the mark is hidden and makes it unusable; at the ends, as in the next row, it
    // is trimmed like a blank.
    QTest::newRow("byte-order mark inside") << QStringLiteral("na\uFEFFs") << "";
    QTest::newRow("byte-order mark around, trimmed") << QStringLiteral("\uFEFFnas\uFEFF") << "nas";
    // Letters beyond ASCII and the blank between the words come through unchanged.
    QTest::newRow("accents and CJK") << QStringLiteral("B\u00FCro \u4E8B\u52D9\u6240")
                                     << QStringLiteral("B\u00FCro \u4E8B\u52D9\u6240");
}

void TestComputerListFile::storableName() {
    QFETCH(QString, name);
    QFETCH(QString, stored);
    QCOMPARE(ComputerListFile::storableName(name), stored);
}

// A list written before relays reads as it did, names that look like a
// relay's field included, and is written back byte for byte.
void TestComputerListFile::oldFileUnchanged() {
    // The macro is a string literal that the compiler joins with the one after it, so the path is
    // fixed when the test is built.
    QFile file(QStringLiteral(LANROUSE_FIXTURES "/computers/old.conf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const auto parsed = ComputerListFile::parse(bytes);
    // Counted over all the file's lines, comments included, not over the computers read.
    QCOMPARE(parsed.errorLine, 8);
    QCOMPARE(parsed.badLines,
             QList<QByteArray>{"00-1A-2B-3C-4D-61 nowhere 2026-12-12T07:00:00Z typo"});
    QStringList names, addresses;
    for (const KnownComputer& computer : parsed.computers) {
        QVERIFY(computer.relay.isEmpty());
        names << computer.name;
        addresses << computer.lastAddress;
    }
    // A relay is looked for in the address field alone. These last two names begin like one, but
    // they stand in the name's place and stay names.
    QCOMPARE(names, (QStringList{"nas", "living room pc", ",via=root@10.0.0.2 is a name",
                                 "via=office-gw"}));
    QCOMPARE(addresses, (QStringList{"198.18.0.2", "", "10.0.0.1", ""}));
    // As no computer here has a relay, the header must not mention relays: one word more and a
    // list without them would change at its next save.
    QCOMPARE(ComputerListFile::write(parsed.computers, parsed.badLines), bytes);
}

void TestComputerListFile::relayRoundTrip_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("relay");
    QTest::addColumn<QByteArray>("field"); // the line's address field
    QTest::newRow("user at a dotted quad")
        << "198.18.1.3"
        << "root@198.18.1.2" << QByteArray("198.18.1.3,via=root@198.18.1.2");
    // The '-' for no address stays in front of the relay, so the field is never without its first
    // part.
    QTest::newRow("a Host alias, no address") << ""
                                              << "office-gw" << QByteArray("-,via=office-gw");
    QTest::newRow("user, host and port")
        << "10.1.2.3"
        << "admin@gw.example.org:2222" << QByteArray("10.1.2.3,via=admin@gw.example.org:2222");
    QTest::newRow("no relay") << "10.1.2.3"
                              << "" << QByteArray("10.1.2.3       ");
}

void TestComputerListFile::relayRoundTrip() {
    QFETCH(QString, address);
    QFETCH(QString, relay);
    QFETCH(QByteArray, field);
    // The second computer has no relay, which shows that the first one's is not carried over to
    // the line after it.
    QList<KnownComputer> list{Computer(QStringLiteral("far pc"), 1, "2026-12-16T10:00:00Z"),
                              Computer(QStringLiteral("near"), 2, "2026-12-16T09:00:00Z")};
    list[0].lastAddress = address;
    list[0].relay = relay;
    const QByteArray text = ComputerListFile::write(list);
    // The whole line is compared, so the two blanks between the fields are part of what is pinned.
    QVERIFY2(text.contains("00-1A-2B-3C-4D-01  " + field + "  2026-12-16T10:00:00Z  far pc\n"),
             text.constData());
    // The header names the field only where a relay is written.
    QCOMPARE(text.contains(",via=\" after the address"), !relay.isEmpty());
    const auto parsed = ComputerListFile::parse(text);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.computers.size(), 2);
    QCOMPARE(parsed.computers[0].lastAddress, address);
    QCOMPARE(parsed.computers[0].relay, relay);
    QCOMPARE(parsed.computers[0].name, QStringLiteral("far pc"));
    QCOMPARE(parsed.computers[1].relay, QString());
    QCOMPARE(ComputerListFile::write(parsed.computers), text);
}

void TestComputerListFile::badRelay_data() {
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<QString>("error");
    QTest::newRow("empty") << QByteArray("-,via=") << "bad relay";
    // ssh would take a host beginning with '-' as one of its options, so such a relay is refused,
    // as is a user of that kind in the next row.
    QTest::newRow("an ssh option") << QByteArray("-,via=-oProxyCommand=sh") << "bad relay";
    QTest::newRow("a user that is an option") << QByteArray("-,via=-l@gw") << "bad relay";
    QTest::newRow("a shell character") << QByteArray("-,via=gw;reboot") << "bad relay";
    QTest::newRow("a quote") << QByteArray("-,via=gw'") << "bad relay";
    // Ports run from 1 to 65535; this row and the next stand just outside both ends.
    QTest::newRow("port 0") << QByteArray("-,via=gw:0") << "bad relay";
    QTest::newRow("port 65536") << QByteArray("-,via=gw:65536") << "bad relay";
    QTest::newRow("no host") << QByteArray("-,via=root@") << "bad relay";
    // The field takes one relay, and the second is not quietly dropped in favour of the first.
    QTest::newRow("twice") << QByteArray("-,via=gw,via=gw") << "bad relay";
    // A good relay does not excuse a bad address before it, and the error names the part that is
    // at fault.
    QTest::newRow("a bad address") << QByteArray("1.2.3,via=gw") << "bad IPv4 address";
}

// A relay that does not read makes its line a bad line, kept as it was:
// never a computer woken through something else.
void TestComputerListFile::badRelay() {
    QFETCH(QByteArray, field);
    QFETCH(QString, error);
    // The bad line goes first, so its number is 1 and the good line after it shows that reading
    // went on.
    const QByteArray line = "00-1A-2B-3C-4D-5F  " + field + "  2026-12-16T09:55:00Z  pc";
    const auto parsed = ComputerListFile::parse(line + "\n" + Line1);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.errorLine, 1);
    QCOMPARE(parsed.badLines, QList<QByteArray>{line});
    QCOMPARE(parsed.computers.size(), 1);
    QCOMPARE(parsed.computers[0].name, QStringLiteral("target"));
}

QTEST_GUILESS_MAIN(TestComputerListFile)
#include "tst_ComputerListFile.moc"
