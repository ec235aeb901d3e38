// The remembered-computers store on files of its own: what it keeps and in
// which order, /etc/ethers beside it, two stores (two windows) on one file,
// a damaged file, and saves cut short by kill -9.
#include "core/ComputerListFile.h"
#include "platform/ComputerStore.h"
#include "platform/EthersFile.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace {

// The argument becomes the first octet: Mac(7) is 07-4D-3C-2B-1A-00.
TMACAddress Mac(std::uint8_t last) {
    return {last, 0x4D, 0x3C, 0x2B, 0x1A, 0x00};
}

// A missing file and an empty one both read as an empty array, so tests that care check
// QFile::exists as well.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns nothing because QVERIFY and QCOMPARE need a void function. A failure here marks the test
// as failed but leaves only this helper.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Keeps the list's order, so comparing the result also checks the order of the computers.
QStringList Names(const QList<KnownComputer>& computers) {
    QStringList names;
    for (const KnownComputer& computer : computers)
        names << computer.name;
    return names;
}

// The child of killedWhileSaving: remembers pc<first>, pc<first+1>, ... and
// reports each save once it is complete, until it is killed.
int SaveLoop(const QString& path, int first) {
    ComputerStore store(path, QString());
    for (int i = first;; ++i) {
        // The MAC's octet wraps after 255, so pc256 gets Mac(0) again; the test tells entries
        // apart by name.
        if (!store.remember(QStringLiteral("pc%1").arg(i), Mac(static_cast<std::uint8_t>(i)),
                            QString()))
            return 1;
        const QByteArray line = QByteArray::number(i) + '\n';
        // write() hands the line to the pipe at once, where a stdio buffer would be lost with the
        // kill. It comes after the save, so a number that was printed stands for a completed save,
        // while a completed save may go unprinted.
        if (::write(STDOUT_FILENO, line.constData(), static_cast<std::size_t>(line.size())) < 0)
            return 1;
    }
}

} // namespace

class TestComputerStore : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no test sees another's
    // files.
    void init();
    void remembersMostRecentFirst();
    void refusesEmptyNames_data();
    void refusesEmptyNames();
    void keepsAcrossRestarts();
    void ethers_data();
    void ethers();
    void rememberedWinsOverEthers();
    void twoStoresMerge();
    void damagedFileMovedAside_data();
    void damagedFileMovedAside();
    void unsavableDirectory();
    void killedWhileSaving();

private:
    // Neither file exists until a test or a store writes it.
    QString path() const { return m_dir->filePath(QStringLiteral("computers.conf")); }
    QString ethersPath() const { return m_dir->filePath(QStringLiteral("ethers")); }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestComputerStore::init() {
    // Assigning the new directory destroys the previous one and deletes its files.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestComputerStore::remembersMostRecentFirst() {
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.all().isEmpty());
    QVERIFY(store.remember(QStringLiteral("alpha"), Mac(1), QStringLiteral("10.0.0.1")));
    QVERIFY(store.remember(QStringLiteral("beta"), Mac(2), QString()));
    QVERIFY(store.remember(QStringLiteral("ALPHA "), Mac(3), QStringLiteral("bogus")));
    QCOMPARE(Names(store.all()), (QStringList{"ALPHA", "beta"}));
    const auto alpha = store.find(QStringLiteral(" alpha"));
    QVERIFY(alpha);
    QCOMPARE(alpha->mac, Mac(3));
    QCOMPARE(alpha->lastAddress, QString()); // not a dotted quad: not kept
    QVERIFY(alpha->lastUsed.isValid());
    QVERIFY(store.forget(QStringLiteral("Alpha")));
    // The entry is already gone, and forgetting an unknown name reports false.
    QVERIFY(!store.forget(QStringLiteral("alpha")));
    QCOMPARE(Names(store.all()), QStringList{"beta"});
    QVERIFY(store.takeNotice().isEmpty());
}

void TestComputerStore::refusesEmptyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    // Names are trimmed, so blanks alone count as empty.
    QTest::newRow("blanks") << QStringLiteral("  ");
    // The file keeps one computer to a line, and this name would break its line in two.
    QTest::newRow("line end") << QStringLiteral("a\nb");
}

void TestComputerStore::refusesEmptyNames() {
    QFETCH(QString, name);
    ComputerStore store(path(), ethersPath());
    QVERIFY(!store.remember(name, Mac(1), QString()));
    QVERIFY(store.all().isEmpty());
    // A refused name must not even create the file.
    QVERIFY(!QFile::exists(path()));
}

void TestComputerStore::keepsAcrossRestarts() {
    {
        // The block ends this store's life before the next one is made, so what the second finds
        // can only come from the file.
        ComputerStore store(path(), ethersPath());
        QVERIFY(store.remember(QStringLiteral("nas"), Mac(7), QStringLiteral("192.168.1.5")));
    }
    ComputerStore store(path(), ethersPath());
    const auto nas = store.find(QStringLiteral("NAS"));
    QVERIFY(nas);
    QCOMPARE(nas->mac, Mac(7));
    QCOMPARE(nas->lastAddress, QStringLiteral("192.168.1.5"));
    QCOMPARE(nas->source, KnownComputer::Source::Remembered);
}

void TestComputerStore::ethers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries"); // "name MAC"

    QTest::newRow("plain") << QByteArray("00:1a:2b:3c:4d:5e target\n")
                           << QStringList{"target 00-1A-2B-3C-4D-5E"};
    // Single digits are padded and capitals accepted: 0:1:2:a:B:c becomes 00-01-02-0A-0B-0C. A tab
    // separates as well as blanks do, and text after the name is ignored, with or without a "#".
    QTest::newRow("one-digit octets, comments, blanks")
        << QByteArray("# ethers\n\n  0:1:2:a:B:c\tbox  # the box\n8:0:20:0:0:1 sun extra\n")
        << QStringList{"box 00-01-02-0A-0B-0C", "sun 08-00-20-00-00-01"};
    // The text has no final line end, so the last line must be read without one.
    QTest::newRow("dotted quad as name")
        << QByteArray("00:00:00:00:00:01 10.0.0.1") << QStringList{"10.0.0.1 00-00-00-00-00-01"};
    // pc and PC are the same name, so the second line is dropped.
    QTest::newRow("first of a name wins")
        << QByteArray("00:00:00:00:00:01 pc\n00:00:00:00:00:02 PC\n")
        << QStringList{"pc 00-00-00-00-00-01"};
    // In turn: dashes for colons, five octets, seven octets, a three-digit octet and no name. The
    // good line after them must still be read.
    QTest::newRow("bad lines skipped")
        << QByteArray("00-00-00-00-00-01 dashes\n00:00:00:00:00 short\n"
                      "00:00:00:00:00:00:01 long\n000:0:0:0:0:1 wide\n00:00:00:00:00:01\n"
                      "00:00:00:00:00:02 ok\n")
        << QStringList{"ok 00-00-00-00-00-02"};
    // The length of 22 is given because the constructor would otherwise stop at the NUL: 17
    // characters of MAC, a blank, p, NUL, c and the line end.
    QTest::newRow("NUL in a name") << QByteArray("00:00:00:00:00:01 p\0c\n", 22) << QStringList();
    QTest::newRow("over-long name")
        << "00:00:00:00:00:01 " + QByteArray(5000, 'n') << QStringList();
}

void TestComputerStore::ethers() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    // Written before the store is made, so that the file is there however early the store reads
    // it.
    WriteAll(ethersPath(), text);
    ComputerStore store(path(), ethersPath());
    QStringList got;
    for (const KnownComputer& computer : store.all()) {
        QCOMPARE(computer.source, KnownComputer::Source::Ethers);
        // Entries from ethers were never used through this store, so they carry no time.
        QVERIFY(!computer.lastUsed.isValid());
        got << computer.name + ' ' + MACToTextW(computer.mac);
    }
    QCOMPARE(got, entries);
    for (const QString& entry : entries) {
        const QString name = entry.section(' ', 0, 0);
        // Lookup ignores case for these entries as well.
        QVERIFY(store.find(name.toUpper()));
        QVERIFY(!store.forget(name)); // never written back
    }
    // Octet for octet the same: neither reading nor the refused forget may touch the system's
    // file.
    QCOMPARE(ReadAll(ethersPath()), text);
}

void TestComputerStore::rememberedWinsOverEthers() {
    WriteAll(ethersPath(), "00:00:00:00:00:01 nas\n00:00:00:00:00:02 other\n");
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.remember(QStringLiteral("NAS"), Mac(9), QString()));
    // NAS hides nas from ethers, so the name is listed once, and remembered computers come before
    // the others.
    QCOMPARE(Names(store.all()), (QStringList{"NAS", "other"}));
    QCOMPARE(store.find(QStringLiteral("nas"))->mac, Mac(9));
    // This removes the remembered entry alone, which uncovers the one from ethers.
    QVERIFY(store.forget(QStringLiteral("nas")));
    const auto nas = store.find(QStringLiteral("nas"));
    QVERIFY(nas);
    QCOMPARE(nas->source, KnownComputer::Source::Ethers); // the system's entry again
}

// Two windows open at once: each change is made to what the other saved.
void TestComputerStore::twoStoresMerge() {
    // Both stores are made before anything is saved, so each starts out empty and has to pick up
    // the other's changes. The file should go through a, then a and b, then all three, then b and
    // c.
    ComputerStore first(path(), ethersPath());
    ComputerStore second(path(), ethersPath());
    QVERIFY(first.remember(QStringLiteral("a"), Mac(1), QString()));
    QVERIFY(second.remember(QStringLiteral("b"), Mac(2), QString()));
    QVERIFY(first.remember(QStringLiteral("c"), Mac(3), QString()));
    // The second store never remembered a itself; forgetting it succeeds because the first one
    // saved it.
    QVERIFY(second.forget(QStringLiteral("a")));
    QVERIFY(first.find(QStringLiteral("b")));
    QVERIFY(!first.find(QStringLiteral("a")));
    QCOMPARE(Names(first.all()).size(), 2);
    const auto onDisk = ComputerListFile::parse(ReadAll(path()));
    QVERIFY(onDisk.ok());
    QStringList names = Names(onDisk.computers);
    // Sorted because this test is about which entries survive, not their order.
    names.sort();
    QCOMPARE(names, (QStringList{"b", "c"}));
}

void TestComputerStore::damagedFileMovedAside_data() {
    QTest::addColumn<QByteArray>("content");
    // ZZ is not hexadecimal; the rest of the line has the form of an entry.
    QTest::newRow("bad MAC") << QByteArray("00-1A-2B-3C-4D-ZZ - 2026-12-16T09:55:00Z pc\n");
    // The literal is split after \x7f because the E would otherwise be read as another hex digit.
    // The length of 8 keeps the NULs inside.
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\0\0\x01\xff",
                                          8);
    // Ten octets over the largest size the list file may have.
    QTest::newRow("huge") << QByteArray(ComputerListFile::MaxFileSize + 10, 'x');
}

// Never overwritten: moved aside unchanged, said once, and the list starts empty.
void TestComputerStore::damagedFileMovedAside() {
    QFETCH(QByteArray, content);
    WriteAll(path(), content);
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.all().isEmpty());
    const QString notice = store.takeNotice();
    QVERIFY2(notice.contains(path() + ".damaged-"), qPrintable(notice));
    // Taking the notice clears it, so a second call returns nothing.
    QVERIFY(store.takeNotice().isEmpty());
    // The notice ends with the new file name, so everything from the old path onward is that name.
    const QString moved = notice.mid(notice.indexOf(path() + ".damaged-"));
    QCOMPARE(ReadAll(moved), content);
    QVERIFY(!QFile::exists(path()));

    // Saving again must start a fresh, readable file and leave the one moved aside as it was.
    QVERIFY(store.remember(QStringLiteral("pc"), Mac(1), QString()));
    QCOMPARE(ReadAll(moved), content);
    QVERIFY(ComputerListFile::parse(ReadAll(path())).ok());
    QVERIFY(store.takeNotice().isEmpty());
}

void TestComputerStore::unsavableDirectory() {
    if (::geteuid() == 0)
        QSKIP("root writes into any directory");
    const QString directory = m_dir->filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkdir(directory));
    // Without write permission the directory can still be entered and listed, but no file can be
    // created in it, so the save must fail.
    QVERIFY(QFile::setPermissions(directory, QFile::ReadOwner | QFile::ExeOwner));
    ComputerStore store(directory + QStringLiteral("/computers.conf"), ethersPath());
    QVERIFY(!store.remember(QStringLiteral("pc"), Mac(1), QString()));
    QVERIFY(store.takeNotice().startsWith(QStringLiteral("Cannot save")));
    QVERIFY(store.find(QStringLiteral("pc"))); // kept for this run
    // Gives write permission back so that the temporary directory can be removed with whatever is
    // in it.
    QFile::setPermissions(directory, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// kill -9 at any moment of a run of saves leaves a file that reads as a list
// holding every entry whose save had completed.
void TestComputerStore::killedWhileSaving() {
    // The highest number whose save was reported. The next child starts one above it: if round 0
    // reports 0 to 4, round 1 begins with pc5, even if pc5 had been saved just before the kill.
    int saved = -1;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save-loop"), path(), QString::number(saved + 1)});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Let it save a random number of times, then kill it mid-run.
        const int saves = QRandomGenerator::global()->bounded(1, 12);
        // bounded(1, 12) gives 1 to 11 lines to wait for. The child goes on saving meanwhile, so
        // the kill may land at any point of a later save.
        while (output.count('\n') < saves && child.waitForReadyRead(10000))
            output += child.readAllStandardOutput();
        // The child loops until a save or a write fails, so one that has ended by itself means a
        // fault and not a kill.
        QVERIFY2(child.state() == QProcess::Running,
                 qPrintable(QStringLiteral("round %1 exit %2 saved %3 out %4")
                                .arg(round)
                                .arg(child.exitCode())
                                .arg(saved)
                                .arg(QString::fromLatin1(output.right(40)))));
        child.kill();
        // Once the child is reaped nothing writes to the file any more, so it can be read below.
        QVERIFY(child.waitForFinished());
        // Lines printed between the last read and the kill stand for completed saves too and must
        // be counted.
        output += child.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        for (const QByteArray& line : lines) {
            // A line this short goes into the pipe in one piece, so the kill cannot leave half a
            // number behind.
            if (!line.isEmpty())
                saved = std::max(saved, line.toInt());
        }
        // Parsed directly, because a store would move a damaged file aside and start with an empty
        // list.
        const auto parsed = ComputerListFile::parse(ReadAll(path()));
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QVERIFY(saved >= 0);
        // Starts at 0 each time, so entries from earlier rounds are shown to survive the later
        // kills as well.
        for (int i = 0; i <= saved; ++i) {
            const QString name = QStringLiteral("pc%1").arg(i);
            QVERIFY2(std::any_of(parsed.computers.begin(), parsed.computers.end(),
                                 [&](const KnownComputer& c) { return c.name == name; }),
                     qPrintable(name));
        }
    }
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.takeNotice().isEmpty());
    // Not an exact count: a save completed just before a kill may never have been reported.
    QVERIFY(store.all().size() >= saved + 1);
}

// The program has its own main because it also plays the child of killedWhileSaving. The four
// arguments are the program, --save-loop, the path and the first number; they are handled before
// Qt Test could see the option and reject it.
int main(int argc, char** argv) {
    if (argc == 4 && qstrcmp(argv[1], "--save-loop") == 0) {
        QCoreApplication application(argc, argv);
        return SaveLoop(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    // The tests need an application object for applicationFilePath(), with which killedWhileSaving
    // finds the program to start.
    QCoreApplication application(argc, argv);
    TestComputerStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ComputerStore.moc"
