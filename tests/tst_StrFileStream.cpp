// The wide-name file stream and its line reader.
#include "core/Addresses.h"
#include "platform/StrFileStream.h"
#include "platform/SysFile.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks the buffered line reader TStrFileStreamW, the plain TFileStreamW and the handle calls
// FileOpenW and FileCloseW against real files in one temporary directory. A typical case writes a
// fixture, opens it again and compares the lines, the handle or the exception text. The line cases
// are laid out around Fill, the reader's own buffer size, so they stay on the buffer boundaries if
// that size changes. The read-failure counter lives outside the test object, so it is reset both
// before and after a test.
const int Fill = TStrFileStreamW::BufferSize;

QByteArray Run(char octet, int count) {
    return QByteArray(count, octet);
}

} // namespace

class TestStrFileStream : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void endOfFileStaysTrue();
    void readFailureEndsData();
    void missingFileMessage();
    void createFailureMessage();
    void createReplacesAndReads();
    void refusedModes_data();
    void refusedModes();
    void ignoredModeBits();
    void sharing();
    void createRespectsSharing();
    void wideName();
    void directoryIsNoFile();

private:
    QString Write(const QByteArray& content, const QString& name = QStringLiteral("f.txt"));
    // Every line the reader hands out while EndOfFile is false; EndOfFile is
    // checked before each call, so the count shows exactly when it turned.
    QList<QByteArray> ReadAll(const QString& path);

    // One directory serves the whole run, so files written by an earlier test are still there;
    // Write truncates for that reason.
    QTemporaryDir FDir;
};

void TestStrFileStream::init() {
    SysFileFailReadsAfter(-1);
}
void TestStrFileStream::cleanup() {
    // A failed QCOMPARE leaves the test function at once, so the reset stands here rather than at
    // the end of the test that arms the counter.
    SysFileFailReadsAfter(-1);
}

// The QFile closes when it goes out of scope, so the content is on disk and no writer is left when
// the caller opens the returned path. A fixture that cannot be written aborts the run, since the
// results after it would mean nothing.
QString TestStrFileStream::Write(const QByteArray& content, const QString& name) {
    const QString path = FDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(content) != content.size())
        qFatal("cannot write fixture %s", qPrintable(path));
    return path;
}

QList<QByteArray> TestStrFileStream::ReadAll(const QString& path) {
    TStrFileStreamW stream(path, fmOpenRead | fmShareDenyWrite);
    QList<QByteArray> lines;
    // The cap of 100 lines keeps a reader that never reports its end from hanging the run; the
    // table below expects at most four lines.
    while (!stream.EndOfFile() && lines.size() < 100)
        lines << stream.ReadLine();
    return lines;
}

void TestStrFileStream::lines_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QList<QByteArray>>("expected");
    using L = QList<QByteArray>;
    QTest::newRow("empty file") << QByteArray() << L{};
    // EndOfFile is still false after the last LF, so one more empty line comes out: "A\nB\n" gives
    // three lines, while "A\nB" gives two.
    QTest::newRow("A LF B LF") << QByteArray("A\nB\n") << L{"A", "B", ""};
    QTest::newRow("A LF B") << QByteArray("A\nB") << L{"A", "B"};
    QTest::newRow("CR LF") << QByteArray("A\r\nB\r\n") << L{"A", "B", ""};
    // Just the one CR that touches the LF is removed, so the first of the two stays in the line.
    QTest::newRow("CR CR LF") << QByteArray("A\r\r\n") << L{"A\r", ""};
    QTest::newRow("inner CR") << QByteArray("A\rB\n") << L{"A\rB", ""};
    // A CR that ends the data goes too, although no LF follows it.
    QTest::newRow("ends with CR") << QByteArray("A\r") << L{"A"};
    QTest::newRow("empty lines") << QByteArray("\n\r\n\n") << L{"", "", "", ""};
    QTest::newRow("line longer than a fill")
        << Run('x', 20000) + "\nend" << L{Run('x', 20000), "end"};
    QTest::newRow("line over three fills") << Run('x', 3 * Fill + 5) + "\n"
                                           << L{Run('x', 3 * Fill + 5), ""};
    // Fill - 1 octets and the CR use up the first fill; the LF opens the second, and the pair must
    // still count as one line end.
    QTest::newRow("CR LF split between fills") << Run('x', Fill - 1) + "\r\nnext\n"
                                               << L{Run('x', Fill - 1), "next", ""};
    // Here too the CR is the last octet of a fill, but X follows. The expected line has no CR: in
    // that place it is dropped whatever comes next.
    QTest::newRow("CR last of fill before X") << Run('y', Fill - 1) + "\rX\n"
                                              << L{Run('y', Fill - 1) + "X", ""};
    // One octet earlier the CR has its successor X in the same fill, so it is kept.
    QTest::newRow("CR one before fill end kept") << Run('y', Fill - 2) + "\rX\n"
                                                 << L{Run('y', Fill - 2) + "\rX", ""};
    QTest::newRow("CR last of fill inside a long line")
        << Run('a', Fill - 1) + "\r" + Run('b', 20000) + "\n"
        << L{Run('a', Fill - 1) + Run('b', 20000), ""};
    QTest::newRow("LF first of second fill") << Run('c', Fill) + "\nd" << L{Run('c', Fill), "d"};
    QTest::newRow("exactly one fill ending in LF") << Run('z', Fill - 1) + "\n"
                                                   << L{Run('z', Fill - 1), ""};
    // The data ends exactly with the fill, and no extra empty line may follow.
    QTest::newRow("exactly one fill without LF") << Run('z', Fill) << L{Run('z', Fill)};
    // The lengths are given because the data starts with a zero octet, which would otherwise end
    // the literal at length 0.
    QTest::newRow("octets kept as they are")
        << QByteArray("\x00\xFF\xC3\xB6\t \n", 7) << L{QByteArray("\x00\xFF\xC3\xB6\t ", 6), ""};
}

void TestStrFileStream::lines() {
    QFETCH(QByteArray, content);
    QFETCH(QList<QByteArray>, expected);
    const QList<QByteArray> got = ReadAll(Write(content));
    // The sizes are compared first because a mismatch returns here, before the loop could index
    // past the shorter list.
    QCOMPARE(got.size(), expected.size());
    for (qsizetype i = 0; i < got.size(); ++i)
        QCOMPARE(got[i], expected[i]);
}

void TestStrFileStream::endOfFileStaysTrue() {
    TStrFileStreamW stream(Write("A\nB"), 32);
    QVERIFY(!stream.EndOfFile());
    QCOMPARE(stream.ReadLine(), QByteArray("A"));
    QVERIFY(!stream.EndOfFile());
    QCOMPARE(stream.ReadLine(), QByteArray("B"));
    QVERIFY(stream.EndOfFile());
    // Reading past the end is allowed: it yields an empty line and does not turn EndOfFile back.
    QCOMPARE(stream.ReadLine(), QByteArray());
    QVERIFY(stream.EndOfFile());

    TStrFileStreamW empty(Write(QByteArray(), QStringLiteral("empty.txt")), 32);
    QVERIFY(empty.EndOfFile());
}

void TestStrFileStream::readFailureEndsData() {
    // Lines of 10 octets; the disk fails 5 octets into the second fill.
    QByteArray content;
    // 100000000 + i keeps nine digits for i below 4000, so with its LF a line is exactly 10
    // octets.
    for (int i = 0; i < 4000; ++i)
        content += QByteArray::number(100000000 + i) + "\n";
    const QString path = Write(content);
    TStrFileStreamW stream(path, 32);
    SysFileFailReadsAfter(Fill + 5);
    QList<QByteArray> lines;
    while (!stream.EndOfFile())
        lines << stream.ReadLine();
    // Integer division counts the complete lines before the failure. If Fill were 4096, 4101 / 10
    // would give 410 whole lines and one octet of the next.
    const int whole = (Fill + 5) / 10;
    QCOMPARE(lines.size(), whole + 1);
    QCOMPARE(lines[whole - 1], QByteArray::number(100000000 + whole - 1));
    // The line gathered before the failure comes back as it is.
    QCOMPARE(lines[whole], content.mid(whole * 10, (Fill + 5) - whole * 10));
    QVERIFY(stream.EndOfFile());
}

void TestStrFileStream::missingFileMessage() {
    const QString path = FDir.filePath(QStringLiteral("missing/oui.txt"));
    try {
        TStrFileStreamW stream(path, 32);
        QFAIL("opened a missing file");
    } catch (const EFOpenError& error) {
        QCOMPARE(error.Message(), QStringLiteral("Cannot open file ") + path);
        // The casts pin the inheritance, so handlers for the two base types catch this error as
        // well.
        QVERIFY(dynamic_cast<const EStreamError*>(&error) != nullptr);
        QVERIFY(dynamic_cast<const Exception*>(&error) != nullptr);
    }
}

void TestStrFileStream::createFailureMessage() {
    const QString path = FDir.filePath(QStringLiteral("no such dir/new.txt"));
    // This pins the exact type and proves that the constructor throws, so the block below needs no
    // QFAIL of its own.
    QVERIFY_THROWS_EXCEPTION(EFCreateError, TFileStreamW(path, fmCreate));
    try {
        TFileStreamW stream(path, fmCreate);
    } catch (const EStreamError& error) {
        QCOMPARE(error.Message(), QStringLiteral("Cannot create file ") + path);
    }
}

void TestStrFileStream::createReplacesAndReads() {
    // The old content is longer than the new, so any remainder of it would show in the size or in
    // the lines read back.
    const QString path = Write("old content that is long\n");
    {
        TFileStreamW stream(path, fmCreate);
        QCOMPARE(stream.Size(), 0);
        QCOMPARE(stream.Write("new\n", 4), 4);
        QCOMPARE(stream.Seek(0, 0), 0);
        char buffer[8] = {};
        // The stream made with fmCreate can also read. Asking for 8 octets at the start returns
        // the 4 that exist.
        QCOMPARE(stream.Read(buffer, 8), 4);
        QCOMPARE(QByteArray(buffer, 4), QByteArray("new\n"));
    }
    QCOMPARE(ReadAll(path), (QList<QByteArray>{"new", ""}));
}

void TestStrFileStream::refusedModes_data() {
    QTest::addColumn<int>("mode");
    // Bits 0 and 1 hold the access and bits 4 to 7 the sharing: 0x23 is access 3 with sharing 2,
    // and 0x50 is access 0 with sharing 5.
    QTest::newRow("access 3") << 0x23;
    QTest::newRow("sharing 5") << 0x50;
    QTest::newRow("sharing 15") << 0xF0;
    QTest::newRow("access 3 sharing 4") << 0x43;
}

void TestStrFileStream::refusedModes() {
    QFETCH(int, mode);
    const QString path = Write("A\n");
    QCOMPARE(FileOpenW(path, std::uint16_t(mode)), -1);
    // Refused before the name is looked at: no file of this name is needed.
    QCOMPARE(FileOpenW(QString(), std::uint16_t(mode)), -1);
    try {
        TStrFileStreamW stream(path, std::uint16_t(mode));
        QFAIL("a refused mode opened the file");
    } catch (const EFOpenError& error) {
        QCOMPARE(error.Message(), QStringLiteral("Cannot open file ") + path);
    }
}

void TestStrFileStream::ignoredModeBits() {
    const QString path = Write("A\n");
    // Bits 2, 3 and 8 to 15 carry nothing.
    const int handle = FileOpenW(path, 0x20 | 0x0C | 0xFF00);
    QVERIFY(handle >= 0);
    FileCloseW(handle);
}

// An open is refused when its access clashes with the sharing of a handle already open, or when
// its own sharing clashes with the access of such a handle. Handles are closed between the three
// stages so that none affects the next.
void TestStrFileStream::sharing() {
    const QString path = Write("A\n");
    const int reader = FileOpenW(path, fmOpenRead | fmShareDenyWrite);
    QVERIFY(reader >= 0);
    // Others may read while this reader refuses writers.
    const int secondReader = FileOpenW(path, fmOpenRead | fmShareDenyWrite);
    QVERIFY(secondReader >= 0);
    QCOMPARE(FileOpenW(path, fmOpenReadWrite | fmShareDenyNone), -1);
    QCOMPARE(FileOpenW(path, fmOpenWrite | fmShareDenyNone), -1);
    QCOMPARE(FileOpenW(path, fmOpenRead | fmShareExclusive), -1);
    // A new reader that refuses writers is fine; one that refuses readers is not.
    QCOMPARE(FileOpenW(path, fmOpenRead | fmShareDenyRead), -1);
    FileCloseW(reader);
    FileCloseW(secondReader);

    const int writer = FileOpenW(path, fmOpenReadWrite | fmShareDenyNone);
    QVERIFY(writer >= 0);
    // A writer is open, so a reader that refuses writers cannot join.
    QCOMPARE(FileOpenW(path, fmOpenRead | fmShareDenyWrite), -1);
    const int sharingReader = FileOpenW(path, fmOpenRead | fmShareDenyNone);
    QVERIFY(sharingReader >= 0);
    FileCloseW(sharingReader);
    FileCloseW(writer);

    // This succeeds only if the handles above were released and the refused opens left no lock
    // behind.
    const int exclusive = FileOpenW(path, fmOpenRead | fmShareExclusive);
    QVERIFY(exclusive >= 0);
    QCOMPARE(FileOpenW(path, fmOpenRead | fmShareDenyNone), -1);
    FileCloseW(exclusive);
}

void TestStrFileStream::createRespectsSharing() {
    const QString path = Write("keep me\n");
    {
        TStrFileStreamW reader(path, fmOpenRead | fmShareDenyNone);
        // Creating shares with nobody, so it fails while the file is open, and
        // the file keeps its content.
        QVERIFY_THROWS_EXCEPTION(EFCreateError, TFileStreamW(path, fmCreate));
        // The refused creation must not have truncated the file, so sharing has to be settled
        // before the content is touched.
        QCOMPARE(reader.ReadLine(), QByteArray("keep me"));
        TFileStreamW created(FDir.filePath(QStringLiteral("other.txt")), fmCreate);
        QCOMPARE(
            FileOpenW(FDir.filePath(QStringLiteral("other.txt")), fmOpenRead | fmShareDenyNone),
            -1);
    }
    QCOMPARE(ReadAll(path), (QList<QByteArray>{"keep me", ""}));
}

void TestStrFileStream::wideName() {
    // The last character lies outside the 16-bit range and takes two QString units, which the
    // conversion to a file name must keep together.
    const QString name = QString::fromUtf8("Grüße ö – 日本 \xF0\x9F\x98\x80.txt");
    const QString path = Write("wide\n", name);
    QCOMPARE(ReadAll(path), (QList<QByteArray>{"wide", ""}));
}

void TestStrFileStream::directoryIsNoFile() {
    // On Linux a plain read-only open of a directory succeeds, so FileOpenW has to turn it down
    // itself.
    QCOMPARE(FileOpenW(FDir.path(), 32), -1);
    QVERIFY_THROWS_EXCEPTION(EFOpenError, TStrFileStreamW(FDir.path(), 32));
}

// The tests need no window, so this main creates a QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestStrFileStream)
#include "tst_StrFileStream.moc"
