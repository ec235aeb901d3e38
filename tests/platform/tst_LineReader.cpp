// The vendor lists' line reader, over files and over a file whose reads fail.
#include "FailingDevice.h"
#include "platform/LineReader.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Both sizes come from the reader itself, so the rows that place octets around a fill's or read's
// end move with them. The rows with a fixed 20000 octets do not: they cross a fill's end only
// while FillSize stays below that.
const qsizetype Fill = LineReader::FillSize;
const qsizetype Read = LineReader::ReadSize;

QByteArray Run(char octet, qsizetype count) {
    return QByteArray(count, octet);
}

// Every line the reader hands out while atEnd is false; atEnd is checked
// before each call, so the count shows exactly when it turned.
QList<QByteArray> readAll(QIODevice& device) {
    LineReader reader(device);
    QList<QByteArray> lines;
    // The cap of 100 ends the loop even if atEnd never turns true. The expected lists are far
    // shorter, so such a reader shows up as a wrong count and not as a hang.
    while (!reader.atEnd() && lines.size() < 100)
        lines << reader.readLine();
    return lines;
}

} // namespace

class TestLineReader : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void endOfFileStaysTrue();
    void readFailureEndsData_data();
    void readFailureEndsData();
    void failureAtTheStart();

private:
    // Each call truncates the file of that name, so a test that still holds one fixture open must
    // give the next another name.
    QString write(const QByteArray& content, const QString& name = QStringLiteral("f.txt"));
    QList<QByteArray> readFile(const QString& path);

    QTemporaryDir m_dir;
};

QString TestLineReader::write(const QByteArray& content, const QString& name) {
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A fixture that cannot be written whole aborts the run, so no row is judged on partial
    // content. The file is closed as the function returns, which flushes it before the caller
    // opens the path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

// Opened as the vendor lists are.
QList<QByteArray> TestLineReader::readFile(const QString& path) {
    QFile file(path);
    // Unbuffered keeps QIODevice's own buffer out of the way, so the reader's requests go to the
    // file in the sizes the reader chose.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        qFatal("cannot open fixture %s", qPrintable(path));
    return readAll(file);
}

void TestLineReader::lines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    // Without any octets atEnd is true from the start and no line comes out, unlike a file ending
    // in LF, which yields a last empty line.
    QTest::newRow("empty file") << QByteArray() << L{};
    QTest::newRow("A LF B LF") << QByteArray("A\nB\n") << L{"A", "B", ""};
    QTest::newRow("A LF B") << QByteArray("A\nB") << L{"A", "B"};
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << L{"A", "B", ""};
    // Only the CR directly before the LF belongs to the line end; the one before it stays in the
    // line.
    QTest::newRow("CR CR LF") << QByteArray("A\r\r\n") << L{"A\r", ""};
    QTest::newRow("inner CR") << QByteArray("A\rB\n") << L{"A\rB", ""};
    QTest::newRow("ends with CR") << QByteArray("A\r") << L{"A"};
    // Three LFs make four lines: one before each LF and the empty one after the last.
    QTest::newRow("empty lines") << QByteArray("\n\r\n\n") << L{"", "", "", ""};
    QTest::newRow("line longer than a fill")
        << Run('x', 20000) + "\nend" << L{Run('x', 20000), "end"};
    QTest::newRow("line over three fills") << Run('x', 3 * Fill + 5) + "\n"
                                           << L{Run('x', 3 * Fill + 5), ""};
    // The CR is the last octet of the first fill and the LF the first of the second, yet both must
    // go.
    QTest::newRow("CR LF split between fills") << Run('x', Fill - 1) + "\r\nnext\n"
                                               << L{Run('x', Fill - 1), "next", ""};
    // A CR that ends a fill is dropped even when no LF follows it, so the X joins the run
    // directly. The next row moves the CR one octet earlier, where X shares its fill and the CR
    // stays.
    QTest::newRow("CR last of fill before X") << Run('y', Fill - 1) + "\rX\n"
                                              << L{Run('y', Fill - 1) + "X", ""};
    QTest::newRow("CR one before fill end kept") << Run('y', Fill - 2) + "\rX\n"
                                                 << L{Run('y', Fill - 2) + "\rX", ""};
    QTest::newRow("CR last of fill inside a long line")
        << Run('a', Fill - 1) + "\r" + Run('b', 20000) + "\n"
        << L{Run('a', Fill - 1) + Run('b', 20000), ""};
    QTest::newRow("LF first of second fill") << Run('c', Fill) + "\nd" << L{Run('c', Fill), "d"};
    QTest::newRow("exactly one fill ending in LF") << Run('z', Fill - 1) + "\n"
                                                   << L{Run('z', Fill - 1), ""};
    // The data ends exactly with the fill and without an LF, so no empty line may follow the full
    // one.
    QTest::newRow("exactly one fill without LF") << Run('z', Fill) << L{Run('z', Fill)};
    // A read takes several fills; where one read ends and the next begins
    // the lines are cut as at any other fill's end.
    QTest::newRow("CR LF split between reads") << Run('x', Read - 1) + "\r\nnext\n"
                                               << L{Run('x', Read - 1), "next", ""};
    QTest::newRow("CR last of a read before X") << Run('y', Read - 1) + "\rX\n"
                                                << L{Run('y', Read - 1) + "X", ""};
    QTest::newRow("line over two reads")
        << Run('x', 2 * Read + 7) + "\nend" << L{Run('x', 2 * Read + 7), "end"};
    // The explicit length is needed because the content starts with a zero octet, at which a plain
    // literal would be cut to nothing. Of the 7 octets only the LF goes; the tab and the space
    // before it stay.
    QTest::newRow("octets kept as they are")
        << QByteArray("\x00\xFF\xC3\xB6\t \n", 7) << L{QByteArray("\x00\xFF\xC3\xB6\t ", 6), ""};
}

void TestLineReader::lines() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, expected);
    const QList<QByteArray> got = readFile(write(content));
    // Sizes are compared first because a failed QCOMPARE leaves the function, which keeps the loop
    // from indexing past the end of expected.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got[i], expected[i]);
}

void TestLineReader::endOfFileStaysTrue() {
    QFile file(write("A\nB"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    LineReader reader(file);
    QVERIFY(!reader.atEnd());
    QCOMPARE(reader.readLine(), QByteArray("A"));
    QVERIFY(!reader.atEnd());
    QCOMPARE(reader.readLine(), QByteArray("B"));
    QVERIFY(reader.atEnd());
    // Reading past the end is allowed: it gives an empty array and does not turn atEnd back to
    // false.
    QCOMPARE(reader.readLine(), QByteArray());
    QVERIFY(reader.atEnd());

    // A second name is used because the first fixture is still open here and rewriting it would
    // truncate it under its reader.
    QFile empty(write(QByteArray(), QStringLiteral("empty.txt")));
    QVERIFY(empty.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QVERIFY(LineReader(empty).atEnd());
}

void TestLineReader::readFailureEndsData_data() {
    QTest::addColumn<qsizetype>("readable");
    // Both counts must stay below the 100000 octets of content built in the test, or the failure
    // would never be reached.
    QTest::newRow("5 octets into the second fill") << Fill + 5;
    QTest::newRow("5 octets into the second read") << Read + 5;
}

void TestLineReader::readFailureEndsData() {
    // Lines of 10 octets; the disk fails part-way.
    QFETCH(qsizetype, readable);
    QByteArray content;
    // The numbers run from 100000000 to 100009999, always nine digits, so with the LF line i
    // starts at octet 10 * i.
    for (int i = 0; i < 10000; ++i)
        content += QByteArray::number(100000000 + i) + "\n";
    FailingDevice device(content, readable);
    LineReader reader(device);
    QList<QByteArray> lines;
    while (!reader.atEnd())
        lines << reader.readLine();
    const qsizetype whole = readable / 10;
    QCOMPARE(lines.size(), whole + 1);
    QCOMPARE(lines[whole - 1], QByteArray::number(100000000 + whole - 1));
    // The line gathered before the failure comes back as it is.
    QCOMPARE(lines[whole], content.mid(whole * 10, readable - whole * 10));
    QVERIFY(reader.atEnd());
    QCOMPARE(reader.readLine(), QByteArray());
    QVERIFY(reader.atEnd());
}

// A file that has octets but fails its first read gives one empty line, as
// any file whose first fill finds nothing.
void TestLineReader::failureAtTheStart() {
    FailingDevice device("AC-DE-48 (hex) Co\n\n", 0);
    // With 0 readable octets the text never arrives. The single empty line sets this apart from
    // the empty file, which gives no lines.
    QCOMPARE(readAll(device), QList<QByteArray>{QByteArray()});
}

QTEST_GUILESS_MAIN(TestLineReader)
#include "tst_LineReader.moc"
