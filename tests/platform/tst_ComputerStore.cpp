// The remembered-computers store on files of its own: what it keeps and in
// which order, /etc/ethers beside it, two stores (two windows) on one file,
// a lock another program holds, many processes saving at once, lines it
// cannot read or hides, a damaged or oversized file, saves that fail and why,
// saves cut short by kill -9 or stopped before their end, and links, FIFOs,
// devices and other users' files where the file or its lock should be.
#include "core/ComputerListFile.h"
#include "core/EthersFile.h"
#include "platform/ComputerStore.h"
#include "platform/FileDescriptor.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

MacAddress macOf(std::uint8_t last) {
    return {0x00, 0x1A, 0x2B, 0x3C, 0x4D, last};
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QStringList namesOf(const QList<KnownComputer>& computers) {
    QStringList names;
    for (const KnownComputer& computer : computers)
        names << computer.name;
    return names;
}

// Remembers a computer and waits in the event loop until its save ends:
// whether it was saved.
bool rememberAndWait(ComputerStore& store, const QString& name, const MacAddress& mac) {
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    const std::optional<quint64> change = store.remember(name, mac, QString());
    if (!change)
        return false;
    if (saves.isEmpty() && !saves.wait(30000))
        return false;
    return saves.first().at(0).value<quint64>() == *change && saves.first().at(1).toBool();
}

// The child of killedWhileSaving: remembers pc<first>, pc<first+1>, ... and
// reports each save once it is complete, until it is killed.
int saveLoop(const QString& path, int first) {
    ComputerStore store(path, QString());
    for (int i = first;; ++i) {
        if (!rememberAndWait(store, QStringLiteral("pc%1").arg(i),
                             macOf(static_cast<std::uint8_t>(i))))
            return 1;
        const QByteArray line = QByteArray::number(i) + '\n';
        if (::write(STDOUT_FILENO, line.constData(), static_cast<std::size_t>(line.size())) < 0)
            return 1;
    }
}

// The child of concurrentSaves and saveStoppedBeforeItsEnd: opens the store,
// says READY, and remembers one computer when its standard input ends, so
// that a test can start the saves of many children at one moment.
int rememberOnEndOfInput(const QString& path, const QString& name, int number) {
    ComputerStore store(path, QString());
    if (::write(STDOUT_FILENO, "READY\n", 6) != 6)
        return 1;
    char octet = 0;
    while (::read(STDIN_FILENO, &octet, 1) > 0) {
    }
    return rememberAndWait(store, name, macOf(static_cast<std::uint8_t>(number))) ? 0 : 1;
}

const char* const RememberOption = "--remember-on-end-of-input";

// A child that runs rememberOnEndOfInput, started and ready.
bool startRememberer(QProcess& child, const QString& path, int number) {
    child.start(QCoreApplication::applicationFilePath(),
                {QLatin1String(RememberOption), path, QStringLiteral("pc%1").arg(number),
                 QString::number(number)});
    if (!child.waitForStarted())
        return false;
    QByteArray output;
    while (!output.contains('\n') && child.waitForReadyRead(30000))
        output += child.readAllStandardOutput();
    return output == "READY\n";
}

// Field 3 of /proc/PID/stat: T when the process is stopped.
bool isStopped(qint64 pid) {
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype end = stat.lastIndexOf(')');
    return end > 0 && stat.mid(end + 2, 1) == "T";
}

// The line the file holds for a computer, as a save writes it.
QByteArray lineOf(const QString& name, std::uint8_t mac, const char* used) {
    const KnownComputer computer{name, macOf(mac), QString(),
                                 QDateTime::fromString(QString::fromLatin1(used), Qt::ISODate)};
    const QList<QByteArray> lines = ComputerListFile::write({computer}).split('\n');
    return lines.at(lines.size() - 2);
}

// What a folder and those below it hold, each entry looked at without
// following a link or opening anything but a regular file: its name, type,
// permissions and owner, and a regular file's content or a link's target.
QStringList stateOf(const QString& folder) {
    QStringList state;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString path = entries.next();
        struct stat status {};
        if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
            return {QStringLiteral("cannot look at ") + path};
        QString entry =
            QStringLiteral("%1 %2 %3").arg(path).arg(status.st_mode, 0, 8).arg(status.st_uid);
        if (S_ISREG(status.st_mode))
            entry += QStringLiteral(" ") + QString::fromLatin1(readAll(path).toHex());
        else if (S_ISLNK(status.st_mode))
            entry += QStringLiteral(" -> ") + QFileInfo(path).symLinkTarget();
        state << entry;
    }
    state.sort();
    return state;
}

// The user nobody: the owner of a file that is not the user's own.
constexpr uid_t Nobody = 65534;

// Whether putInPlace needs root for kind.
bool needsRoot(const QString& kind) {
    return kind == QLatin1String("device") || kind == QLatin1String("other user's");
}

// Puts at path something that is not a regular file of the user's own;
// what a link points to is in folder.
void putInPlace(const QString& path, const QString& kind, const QString& folder) {
    const QByteArray name = QFile::encodeName(path);
    if (kind == QLatin1String("link to a list")) {
        writeAll(folder + QStringLiteral("/elsewhere"),
                 lineOf(QStringLiteral("elsewhere"), 9, "2026-12-16T09:00:00Z") + '\n');
        QVERIFY(QFile::link(folder + QStringLiteral("/elsewhere"), path));
    } else if (kind == QLatin1String("link to nothing")) {
        QVERIFY(QFile::link(folder + QStringLiteral("/missing"), path));
    } else if (kind == QLatin1String("FIFO")) {
        QCOMPARE(::mkfifo(name.constData(), 0600), 0);
    } else if (kind == QLatin1String("device")) {
        // One as harmless as /dev/null.
        QCOMPARE(::mknod(name.constData(), S_IFCHR | 0600, makedev(1, 3)), 0);
    } else if (kind == QLatin1String("other user's")) {
        writeAll(path, lineOf(QStringLiteral("theirs"), 9, "2026-12-16T09:00:00Z") + '\n');
        QCOMPARE(::chown(name.constData(), Nobody, static_cast<gid_t>(-1)), 0);
    } else {
        QFAIL(qPrintable(QStringLiteral("no such kind: ") + kind));
    }
}

// The program's command line in a configuration folder of the test's own,
// with no display and in plain English.
std::unique_ptr<QProcess> startProgram(const QString& configFolder, const QStringList& arguments) {
    auto program = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "LANGUAGE"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    program->setProcessEnvironment(environment);
    program->start(QStringLiteral(LANROUSE_PROGRAM), arguments);
    return program;
}

} // namespace

class TestComputerStore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void remembersMostRecentFirst();
    void keepsTheRelayOnARefresh();
    void refusesEmptyNames_data();
    void refusesEmptyNames();
    void keepsAcrossRestarts();
    void ethers_data();
    void ethers();
    void rememberedWinsOverEthers();
    void twoStoresMerge();
    void savesWhenAnotherProgramLetsGo();
    void givesUpOnALockNeverLetGo();
    void oneSaveTellsEveryChange();
    void badLinesKept_data();
    void badLinesKept();
    void damagedFileMovedAside_data();
    void damagedFileMovedAside();
    void failedSaveSaysWhy_data();
    void failedSaveSaysWhy();
    void killedWhileSaving();
    void sizeLimit_data();
    void sizeLimit();
    void concurrentSaves();
    void saveStoppedBeforeItsEnd();
    void hiddenLinesKept_data();
    void hiddenLinesKept();
    void keepsTheFileMode_data();
    void keepsTheFileMode();
    void leavesAloneWhatIsNoFileOfItsOwn_data();
    void leavesAloneWhatIsNoFileOfItsOwn();
    void commandLineLeavesItAlone_data();
    void commandLineLeavesItAlone();
    void manyCommandLinesAtOnce();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("computers.conf")); }
    // The lock of the list file (path()) as another program takes it;
    // invalid when that failed.
    FileDescriptor holdLock() const { return holdLock(path()); }
    FileDescriptor holdLock(const QString& file) const;
    QString ethersPath() const { return m_dir->filePath(QStringLiteral("ethers")); }
    // The configuration folder of the program the test runs, and its computers.conf.
    QString configFolder() const { return m_dir->filePath(QStringLiteral("config")); }
    QString programFile() const {
        return configFolder() + QStringLiteral("/Tarnwick/Lanrouse/computers.conf");
    }
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestComputerStore::init() {
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestComputerStore::remembersMostRecentFirst() {
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.all().isEmpty());
    QVERIFY(store.remember(QStringLiteral("alpha"), macOf(1), QStringLiteral("10.0.0.1")));
    QVERIFY(store.remember(QStringLiteral("beta"), macOf(2), QString()));
    QVERIFY(store.remember(QStringLiteral("ALPHA "), macOf(3), QStringLiteral("bogus")));
    QCOMPARE(namesOf(store.all()), (QStringList{"ALPHA", "beta"}));
    const auto alpha = store.find(QStringLiteral(" alpha"));
    QVERIFY(alpha);
    QCOMPARE(alpha->mac, macOf(3));
    // Not a dotted quad: the address seen before stays.
    QCOMPARE(alpha->lastAddress, QStringLiteral("10.0.0.1"));
    QVERIFY(alpha->lastUsed.isValid());
    QVERIFY(store.forget(QStringLiteral("Alpha")));
    QVERIFY(!store.forget(QStringLiteral("alpha")));
    QCOMPARE(namesOf(store.all()), QStringList{"beta"});
    QVERIFY(store.takeNotice().isEmpty());
}

// Only a change that gives a relay changes it; a wake or Get MAC keeps it,
// and it is saved with the computer.
void TestComputerStore::keepsTheRelayOnARefresh() {
    {
        ComputerStore store(path(), ethersPath());
        QVERIFY(store.remember(QStringLiteral("far"), macOf(1), QStringLiteral("198.18.1.3"),
                               QStringLiteral("root@198.18.1.2")));
        QVERIFY(store.remember(QStringLiteral("FAR"), macOf(1), QString()));
        QCOMPARE(store.find(QStringLiteral("far"))->relay, QStringLiteral("root@198.18.1.2"));
        QVERIFY(!store.remember(QStringLiteral("far"), macOf(1), QString(),
                                QStringLiteral("-oProxyCommand=sh")));
        QVERIFY(store.remember(QStringLiteral("near"), macOf(2), QString(), QString()));
    }
    ComputerStore again(path(), ethersPath());
    const auto far = again.find(QStringLiteral("far"));
    QVERIFY(far);
    QCOMPARE(far->relay, QStringLiteral("root@198.18.1.2"));
    QCOMPARE(far->lastAddress, QStringLiteral("198.18.1.3"));
    QVERIFY(again.remember(QStringLiteral("far"), macOf(1), QString(), QString()));
    QVERIFY(again.find(QStringLiteral("far"))->relay.isEmpty());
    QVERIFY(again.takeNotice().isEmpty());
}

void TestComputerStore::refusesEmptyNames_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QStringLiteral("  ");
    QTest::newRow("line end") << QStringLiteral("a\nb");
}

void TestComputerStore::refusesEmptyNames() {
    QFETCH(QString, name);
    ComputerStore store(path(), ethersPath());
    QVERIFY(!store.remember(name, macOf(1), QString()));
    QVERIFY(store.all().isEmpty());
    QVERIFY(!QFile::exists(path()));
}

void TestComputerStore::keepsAcrossRestarts() {
    {
        ComputerStore store(path(), ethersPath());
        QVERIFY(store.remember(QStringLiteral("nas"), macOf(7), QStringLiteral("192.168.1.5")));
    }
    ComputerStore store(path(), ethersPath());
    const auto nas = store.find(QStringLiteral("NAS"));
    QVERIFY(nas);
    QCOMPARE(nas->mac, macOf(7));
    QCOMPARE(nas->lastAddress, QStringLiteral("192.168.1.5"));
    QCOMPARE(nas->source, KnownComputer::Source::Remembered);
}

void TestComputerStore::ethers_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("entries"); // "name MAC"

    QTest::newRow("plain") << QByteArray("00:1a:2b:3c:4d:5e target\n")
                           << QStringList{"target 00-1A-2B-3C-4D-5E"};
    QTest::newRow("one-digit octets, comments, blanks")
        << QByteArray("# ethers\n\n  0:1:2:a:B:c\tbox  # the box\n8:0:20:0:0:1 sun extra\n")
        << QStringList{"box 00-01-02-0A-0B-0C", "sun 08-00-20-00-00-01"};
    QTest::newRow("dotted quad as name")
        << QByteArray("00:00:00:00:00:01 10.0.0.1") << QStringList{"10.0.0.1 00-00-00-00-00-01"};
    QTest::newRow("first of a name wins")
        << QByteArray("00:00:00:00:00:01 pc\n00:00:00:00:00:02 PC\n")
        << QStringList{"pc 00-00-00-00-00-01"};
    QTest::newRow("bad lines skipped")
        << QByteArray("00-00-00-00-00-01 dashes\n00:00:00:00:00 short\n"
                      "00:00:00:00:00:00:01 long\n000:0:0:0:0:1 wide\n00:00:00:00:00:01\n"
                      "00:00:00:00:00:02 ok\n")
        << QStringList{"ok 00-00-00-00-00-02"};
    QTest::newRow("NUL in a name") << QByteArray("00:00:00:00:00:01 p\0c\n", 22) << QStringList();
    QTest::newRow("over-long name")
        << "00:00:00:00:00:01 " + QByteArray(5000, 'n') << QStringList();
}

void TestComputerStore::ethers() {
    QFETCH(QByteArray, text);
    QFETCH(QStringList, entries);
    writeAll(ethersPath(), text);
    ComputerStore store(path(), ethersPath());
    QStringList got;
    for (const KnownComputer& computer : store.all()) {
        QCOMPARE(computer.source, KnownComputer::Source::Ethers);
        QVERIFY(!computer.lastUsed.isValid());
        got << computer.name + ' ' + macAddressText(computer.mac);
    }
    QCOMPARE(got, entries);
    for (const QString& entry : entries) {
        const QString name = entry.section(' ', 0, 0);
        QVERIFY(store.find(name.toUpper()));
        QVERIFY(!store.forget(name)); // never written back
    }
    QCOMPARE(readAll(ethersPath()), text);
}

void TestComputerStore::rememberedWinsOverEthers() {
    writeAll(ethersPath(), "00:00:00:00:00:01 nas\n00:00:00:00:00:02 other\n");
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.remember(QStringLiteral("NAS"), macOf(9), QString()));
    QCOMPARE(namesOf(store.all()), (QStringList{"NAS", "other"}));
    QCOMPARE(store.find(QStringLiteral("nas"))->mac, macOf(9));
    QVERIFY(store.forget(QStringLiteral("nas")));
    const auto nas = store.find(QStringLiteral("nas"));
    QVERIFY(nas);
    QCOMPARE(nas->source, KnownComputer::Source::Ethers); // the system's entry again
}

// Two windows open at once: each change is made to what the other saved.
void TestComputerStore::twoStoresMerge() {
    ComputerStore first(path(), ethersPath());
    ComputerStore second(path(), ethersPath());
    QVERIFY(first.remember(QStringLiteral("a"), macOf(1), QString()));
    QVERIFY(second.remember(QStringLiteral("b"), macOf(2), QString()));
    QVERIFY(first.remember(QStringLiteral("c"), macOf(3), QString()));
    QVERIFY(second.forget(QStringLiteral("a")));
    QVERIFY(first.find(QStringLiteral("b")));
    QVERIFY(!first.find(QStringLiteral("a")));
    QCOMPARE(namesOf(first.all()).size(), 2);
    const auto onDisk = ComputerListFile::parse(readAll(path()));
    QVERIFY(onDisk.ok());
    QStringList names = namesOf(onDisk.computers);
    names.sort();
    QCOMPARE(names, (QStringList{"b", "c"}));
}

FileDescriptor TestComputerStore::holdLock(const QString& file) const {
    FileDescriptor lock(::open(QFile::encodeName(file + QStringLiteral(".lock")).constData(),
                               O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0)
        lock.reset();
    return lock;
}

// Another program holds the lock: the change shows at once and nothing
// waits for the lock; it is saved, on top of what that program saved, when
// the lock is let go.
void TestComputerStore::savesWhenAnotherProgramLetsGo() {
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.remember(QStringLiteral("old"), macOf(1), QStringLiteral("10.0.0.1")));
    FileDescriptor lock = holdLock();
    QVERIFY(lock);
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    const std::optional<quint64> change =
        store.remember(QStringLiteral("nas"), macOf(2), QString());
    QVERIFY(change);
    // Returned while the lock is still held: the save is not over.
    QVERIFY(saves.isEmpty());
    QCOMPARE(namesOf(store.all()), (QStringList{"nas", "old"}));
    QVERIFY(!readAll(path()).contains(" nas\n"));

    // The other program saves a computer of its own, then lets go.
    ComputerStore other(path(), ethersPath());
    QList<KnownComputer> list = other.all();
    list.prepend({QStringLiteral("theirs"), macOf(3), QString(),
                  QDateTime::currentDateTimeUtc().addSecs(-60), KnownComputer::Source::Remembered});
    writeAll(path(), ComputerListFile::write(list));
    QCOMPARE(namesOf(store.all()), (QStringList{"nas", "old", "theirs"}));
    lock.reset();

    QVERIFY(saves.wait(10000));
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().at(0).value<quint64>(), *change);
    QCOMPARE(saves.first().at(1).toBool(), true);
    const auto onDisk = ComputerListFile::parse(readAll(path()));
    QVERIFY(onDisk.ok());
    QCOMPARE(namesOf(onDisk.computers), (QStringList{"nas", "old", "theirs"}));
    QVERIFY(store.takeNotice().isEmpty());
}

// A lock never let go: after 10 s every change waiting is told, in turn and
// by its id, that it was not saved, and the failure is noticed; the list in
// memory keeps them.
void TestComputerStore::givesUpOnALockNeverLetGo() {
    ComputerStore store(path(), ethersPath());
    const std::optional<quint64> first = store.remember(QStringLiteral("old"), macOf(1), QString());
    QVERIFY(first);
    const QByteArray before = readAll(path());
    const FileDescriptor lock = holdLock();
    QVERIFY(lock);
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    const std::optional<quint64> remembered =
        store.remember(QStringLiteral("nas"), macOf(2), QString());
    const std::optional<quint64> forgotten = store.forget(QStringLiteral("old"));
    QVERIFY(remembered && forgotten);
    QCOMPARE(QSet<quint64>({*first, *remembered, *forgotten}).size(), 3);
    QVERIFY(saves.isEmpty());
    QElapsedTimer waited;
    waited.start();
    QVERIFY(saves.wait(60000));
    // Not before its 10 s: tens of programs saving at once take that long.
    QVERIFY2(waited.elapsed() >= 9900, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(saves.size(), 2);
    QCOMPARE(saves.at(0).at(0).value<quint64>(), *remembered);
    QCOMPARE(saves.at(0).at(1).toBool(), false);
    QCOMPARE(saves.at(1).at(0).value<quint64>(), *forgotten);
    QCOMPARE(saves.at(1).at(1).toBool(), false);
    QCOMPARE(store.lastSaveFailure().file, path());
    QCOMPARE(store.lastSaveFailure().reason, QStringLiteral("another program keeps it locked"));
    QVERIFY(store.takeNotice().isEmpty());
    QCOMPARE(namesOf(store.all()), QStringList{"nas"});
    QCOMPARE(readAll(path()), before);
}

// Changes made while the lock is held are written by one save, which tells
// each of them, by its id, in the order they were made.
void TestComputerStore::oneSaveTellsEveryChange() {
    ComputerStore store(path(), ethersPath());
    FileDescriptor lock = holdLock();
    QVERIFY(lock);
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    QList<quint64> changes;
    for (const char* name : {"a", "b", "c"}) {
        const std::optional<quint64> change =
            store.remember(QString::fromLatin1(name), macOf(1), QString());
        QVERIFY(change);
        QVERIFY(!changes.contains(*change));
        changes << *change;
    }
    lock.reset();
    QVERIFY(saves.wait(10000));
    QCOMPARE(saves.size(), changes.size());
    for (qsizetype i = 0; i < changes.size(); ++i) {
        QCOMPARE(saves.at(i).at(0).value<quint64>(), changes.at(i));
        QCOMPARE(saves.at(i).at(1).toBool(), true);
    }
    QCOMPARE(namesOf(ComputerStore(path(), ethersPath()).all()), (QStringList{"c", "b", "a"}));
}

void TestComputerStore::badLinesKept_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<QByteArray>>("badLines");
    QTest::addColumn<QString>("notice");

    const QByteArray nas("00-1A-2B-3C-4D-5E  192.168.1.20  2026-12-16T09:55:00Z  nas\n");
    const QByteArray box("00-1A-2B-3C-4D-5F  -  2026-12-15T09:55:00Z  box\n");
    const QByteArray typo("00-1A-2B-3C-4D-ZZ  -  2026-12-16T09:55:00Z  typo");
    QTest::newRow("a bad MAC between two")
        << nas + typo + '\n' + box << QStringList{"nas", "box"} << QList<QByteArray>{typo}
        << "Could not read line 2 of %1 (bad MAC address); it is kept as it is";
    // Kept with its carriage return, as a Windows editor wrote it.
    QTest::newRow("two of a CRLF file")
        << "# mine\r\nstudy 00-1A-2B-3C-4D-60\r\n" + nas + "\x1b[31m\r\n"
        << QStringList{"nas"} << QList<QByteArray>{"study 00-1A-2B-3C-4D-60\r", "\x1b[31m\r"}
        << "Could not read line 2 of %1 (bad MAC address), nor 1 more; they are kept as they are";
}

// Nothing hidden, nothing lost: the lines it can read are shown, the others
// are named once and kept as they were, in the file until the list changes
// and in every save after.
void TestComputerStore::badLinesKept() {
    QFETCH(QByteArray, content);
    QFETCH(QStringList, names);
    QFETCH(QList<QByteArray>, badLines);
    QFETCH(QString, notice);
    writeAll(path(), content);
    ComputerStore store(path(), ethersPath());
    QCOMPARE(namesOf(store.all()), names);
    QCOMPARE(store.takeNotice(), notice.arg(path()));
    QVERIFY(store.find(names.first()));
    QVERIFY(store.takeNotice().isEmpty());
    QCOMPARE(readAll(path()), content);

    QVERIFY(rememberAndWait(store, QStringLiteral("new"), macOf(9)));
    const QByteArray saved = readAll(path());
    for (const QByteArray& line : badLines)
        QVERIFY2(saved.contains('\n' + line + '\n'), saved.constData());
    // Its own save wrote the same lines back: they are not named again.
    QVERIFY(store.takeNotice().isEmpty());
    QCOMPARE(ComputerListFile::parse(saved).badLines, badLines);
    ComputerStore next(path(), ethersPath());
    QCOMPARE(namesOf(next.all()), QStringList{"new"} + names);
    QVERIFY(!next.takeNotice().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files),
             (QStringList{"computers.conf", "computers.conf.lock"}));
}

void TestComputerStore::damagedFileMovedAside_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("binary") << QByteArray("\x7f"
                                          "ELF\0\0\x01\xff",
                                          8);
    QTest::newRow("not UTF-8") << QByteArray("00-1A-2B-3C-4D-5E - 2026-12-16T09:55:00Z R\xf8"
                                             "dovre\n");
    QTest::newRow("huge") << QByteArray(ComputerListFile::MaxFileSize + 10, 'x');
}

// Not text: never overwritten, but moved aside unchanged, said once, and
// the list starts empty.
void TestComputerStore::damagedFileMovedAside() {
    QFETCH(QByteArray, content);
    writeAll(path(), content);
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.all().isEmpty());
    const QString notice = store.takeNotice();
    QVERIFY2(notice.contains(path() + ".damaged-"), qPrintable(notice));
    QVERIFY(store.takeNotice().isEmpty());
    const QString moved = notice.mid(notice.indexOf(path() + ".damaged-"));
    QCOMPARE(readAll(moved), content);
    QVERIFY(!QFile::exists(path()));

    QVERIFY(store.remember(QStringLiteral("pc"), macOf(1), QString()));
    QCOMPARE(readAll(moved), content);
    QVERIFY(ComputerListFile::parse(readAll(path())).ok());
    QVERIFY(store.takeNotice().isEmpty());
}

void TestComputerStore::failedSaveSaysWhy_data() {
    QTest::addColumn<QString>("folder");    // where computers.conf is to be
    QTest::addColumn<int>("fileSizeLimit"); // RLIMIT_FSIZE during the save; 0: none
    QTest::addColumn<QString>("reason");
    // A file where a folder should be: no user, root included, saves there.
    QTest::newRow("a file for a folder") << "file/sub" << 0 << "Not a directory";
    // The system takes no octet, as a full disk would: QSaveFile's own text.
    QTest::newRow("no room for the file") << "" << 16 << "File too large";
}

// Said with the file and the system's reason; the change is kept in memory
// for this run, and the file and its folder are left as they were.
void TestComputerStore::failedSaveSaysWhy() {
    QFETCH(QString, folder);
    QFETCH(int, fileSizeLimit);
    QFETCH(QString, reason);
    writeAll(m_dir->filePath(QStringLiteral("file")), "not a directory");
    const QString file = QDir(m_dir->filePath(folder)).filePath(QStringLiteral("computers.conf"));
    ComputerStore store(file, ethersPath());
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    rlimit before{};
    QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
    if (fileSizeLimit > 0) {
        // Past the limit a write fails with EFBIG rather than kill the test.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = before;
        limit.rlim_cur = static_cast<rlim_t>(fileSizeLimit);
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    const std::optional<quint64> remembered =
        store.remember(QStringLiteral("pc"), macOf(1), QString());
    QCOMPARE(::setrlimit(RLIMIT_FSIZE, &before), 0);
    std::signal(SIGXFSZ, SIG_DFL);
    QVERIFY(remembered);
    QCOMPARE(saves.size(), 1); // told at once
    QCOMPARE(saves.first().at(0).value<quint64>(), *remembered);
    QCOMPARE(saves.first().at(1).toBool(), false);
    QCOMPARE(store.lastSaveFailure().file, file);
    QCOMPARE(store.lastSaveFailure().reason, reason);
    QVERIFY(store.takeNotice().isEmpty());
    QVERIFY(store.find(QStringLiteral("pc")));
    QVERIFY(!QFile::exists(file));
    QCOMPARE(readAll(m_dir->filePath(QStringLiteral("file"))), QByteArray("not a directory"));
    const QStringList left = QDir(m_dir->path()).entryList(QDir::Files);
    QVERIFY2(left.size() <= 2 && left.contains(QStringLiteral("file")), qPrintable(left.join(' ')));
}

// kill -9 at any moment of a run of saves leaves a file that reads as a list
// holding every entry whose save had completed.
void TestComputerStore::killedWhileSaving() {
    int saved = -1;
    for (int round = 0; round < 25; ++round) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save-loop"), path(), QString::number(saved + 1)});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        // Let it save a random number of times, then kill it mid-run.
        const int saves = QRandomGenerator::global()->bounded(1, 12);
        while (output.count('\n') < saves && child.waitForReadyRead(10000))
            output += child.readAllStandardOutput();
        QVERIFY2(child.state() == QProcess::Running,
                 qPrintable(QStringLiteral("round %1 exit %2 saved %3 out %4")
                                .arg(round)
                                .arg(child.exitCode())
                                .arg(saved)
                                .arg(QString::fromLatin1(output.right(40)))));
        child.kill();
        QVERIFY(child.waitForFinished());
        output += child.readAllStandardOutput();
        const QList<QByteArray> lines = output.split('\n');
        for (const QByteArray& line : lines) {
            if (!line.isEmpty())
                saved = std::max(saved, line.toInt());
        }
        const auto parsed = ComputerListFile::parse(readAll(path()));
        QVERIFY2(parsed.ok(), qPrintable(parsed.error));
        QVERIFY(saved >= 0);
        for (int i = 0; i <= saved; ++i) {
            const QString name = QStringLiteral("pc%1").arg(i);
            QVERIFY2(std::any_of(parsed.computers.begin(), parsed.computers.end(),
                                 [&](const KnownComputer& c) { return c.name == name; }),
                     qPrintable(name));
        }
    }
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.takeNotice().isEmpty());
    QVERIFY(store.all().size() >= saved + 1);
}

void TestComputerStore::sizeLimit_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("kept");
    QTest::newRow("1 MiB") << 1048576 << true;
    QTest::newRow("1 MiB and one octet") << 1048577 << false;
}

// "a file over 1 MiB" is moved aside; one of exactly 1 MiB is a list.
void TestComputerStore::sizeLimit() {
    QFETCH(int, size);
    QFETCH(bool, kept);
    // One computer, then comment lines of 1,001 octets to the size.
    QByteArray content("00-1A-2B-3C-4D-5E  192.168.1.20  2026-12-16T09:55:00Z  nas\n");
    while (content.size() < size) {
        const qsizetype line = std::min<qsizetype>(size - content.size(), 1001);
        content += line == 1 ? QByteArray("\n") : '#' + QByteArray(line - 2, 'x') + '\n';
    }
    QCOMPARE(content.size(), size);
    writeAll(path(), content);
    ComputerStore store(path(), ethersPath());
    const QString notice = store.takeNotice();
    if (kept) {
        QVERIFY2(notice.isEmpty(), qPrintable(notice));
        const auto nas = store.find(QStringLiteral("nas"));
        QVERIFY(nas);
        QCOMPARE(macAddressText(nas->mac), QStringLiteral("00-1A-2B-3C-4D-5E"));
        QCOMPARE(readAll(path()), content);
    } else {
        QVERIFY(store.all().isEmpty());
        QVERIFY2(notice.contains(path() + ".damaged-"), qPrintable(notice));
        QCOMPARE(readAll(notice.mid(notice.indexOf(path() + ".damaged-"))), content);
        QVERIFY(!QFile::exists(path()));
    }
}

// Many processes (windows, command lines) save at one moment, each its own
// computer: under computers.conf.lock each applies its change to what the
// others saved, so every computer is kept.
void TestComputerStore::concurrentSaves() {
    constexpr int Processes = 16;
    std::vector<std::unique_ptr<QProcess>> children;
    for (int i = 0; i < Processes; ++i) {
        children.push_back(std::make_unique<QProcess>());
        QVERIFY2(startRememberer(*children.back(), path(), i), qPrintable(QString::number(i)));
    }
    // Every child waits at the end of its input: all are let go at once.
    for (const auto& child : children)
        child->closeWriteChannel();
    for (const auto& child : children) {
        QVERIFY(child->waitForFinished(30000));
        QCOMPARE(child->exitStatus(), QProcess::NormalExit);
        QCOMPARE(child->exitCode(), 0);
    }
    const auto parsed = ComputerListFile::parse(readAll(path()));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QStringList names = namesOf(parsed.computers);
    QStringList expected;
    for (int i = 0; i < Processes; ++i)
        expected << QStringLiteral("pc%1").arg(i);
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

// A save stopped at its first write to the folder (tests/shim): the file
// still holds the old list, whole, and a kill -9 there leaves it so. Unlike
// killedWhileSaving, this does not depend on where a kill happens to land.
void TestComputerStore::saveStoppedBeforeItsEnd() {
    {
        ComputerStore store(path(), ethersPath());
        QVERIFY(store.remember(QStringLiteral("nas"), macOf(1), QStringLiteral("192.168.1.20")));
    }
    const QByteArray before = readAll(path());
    QVERIFY(before.contains(" nas\n"));

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromUtf8(LANROUSE_STOP_AT_WRITE));
    environment.insert(QStringLiteral("LANROUSE_STOP_AT_WRITE_UNDER"),
                       QFileInfo(m_dir->path()).canonicalFilePath());
    // Under AddressSanitizer its runtime would insist on being loaded first.
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan + (asan.isEmpty() ? "" : ":") + "verify_asan_link_order=0");
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QVERIFY(startRememberer(child, path(), 2));
    child.closeWriteChannel();
    QTRY_VERIFY2_WITH_TIMEOUT(isStopped(child.processId()) || child.state() == QProcess::NotRunning,
                              "the child neither stopped nor ended", 30000);
    QVERIFY2(child.state() == QProcess::Running, "the child saved without stopping");
    QCOMPARE(readAll(path()), before);

    child.kill();
    QVERIFY(child.waitForFinished());
    QCOMPARE(readAll(path()), before);
    ComputerStore store(path(), ethersPath());
    QVERIFY(store.takeNotice().isEmpty());
    QCOMPARE(namesOf(store.all()), QStringList{"nas"});
}

void TestComputerStore::hiddenLinesKept_data() {
    QTest::addColumn<QByteArray>("older"); // hidden by newer
    QTest::addColumn<QByteArray>("newer");
    QTest::addColumn<QString>("asked"); // the name as another spelling of it

    QTest::newRow("case") << lineOf(QStringLiteral("OFFICE"), 1, "2026-12-16T09:00:00Z")
                          << lineOf(QStringLiteral("Office"), 2, "2026-12-16T10:00:00Z")
                          << QStringLiteral("office");
    QTest::newRow("Kelvin sign") << lineOf(QStringLiteral("Kitchen"), 1, "2026-12-16T09:00:00Z")
                                 << lineOf(QString::fromUtf8("\u212Aitchen"), 2,
                                           "2026-12-16T10:00:00Z")
                                 << QStringLiteral("KITCHEN");
    QTest::newRow("full-width letters")
        << lineOf(QString::fromUtf8("\uFF30\uFF23"), 1, "2026-12-16T09:00:00Z")
        << lineOf(QStringLiteral("pc"), 2, "2026-12-16T10:00:00Z") << QStringLiteral("Pc");
}

// Two lines with the same name, as the file compares names: the more
// recently used is the computer, the other is named once and kept byte for
// byte by every save; a change by that name is made to the computer shown.
void TestComputerStore::hiddenLinesKept() {
    QFETCH(QByteArray, older);
    QFETCH(QByteArray, newer);
    QFETCH(QString, asked);
    const QByteArray nas = lineOf(QStringLiteral("nas"), 3, "2026-12-16T08:00:00Z");
    const QByteArray content = older + '\n' + nas + '\n' + newer + '\n';
    writeAll(path(), content);
    ComputerStore store(path(), ethersPath());
    const QString newerName = ComputerListFile::parse(newer).computers.first().name;
    QCOMPARE(namesOf(store.all()), (QStringList{newerName, "nas"}));
    QCOMPARE(
        store.takeNotice(),
        QStringLiteral("Line 1 of %1 has the name of line 3; it is kept as it is").arg(path()));
    QCOMPARE(store.find(asked)->mac, macOf(2));

    // An unrelated change keeps every line.
    QVERIFY(rememberAndWait(store, QStringLiteral("new"), macOf(4)));
    QByteArray saved = readAll(path());
    for (const QByteArray& line : {older, nas, newer})
        QVERIFY2(saved.contains('\n' + line + '\n'), saved.constData());
    QCOMPARE(ComputerListFile::parse(saved).hiddenLines, QList<QByteArray>{older});
    QVERIFY(store.takeNotice().isEmpty());
    QCOMPARE(namesOf(ComputerStore(path(), ethersPath()).all()),
             (QStringList{"new", newerName, "nas"}));

    // Forgotten by another spelling: the computer shown goes, the hidden line
    // stays, and is now the one of that name.
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    QVERIFY(store.forget(asked));
    QVERIFY(saves.size() == 1 || saves.wait(30000));
    QVERIFY(saves.first().at(1).toBool());
    saved = readAll(path());
    QVERIFY2(saved.contains('\n' + older + '\n'), saved.constData());
    QVERIFY2(!saved.contains('\n' + newer + '\n'), saved.constData());
    QCOMPARE(store.find(asked)->mac, macOf(1));
    QCOMPARE(ComputerStore(path(), ethersPath()).find(asked)->mac, macOf(1));
    QVERIFY(store.takeNotice().isEmpty());
}

void TestComputerStore::keepsTheFileMode_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("0600") << 0600;
    QTest::newRow("0640") << 0640;
    QTest::newRow("0604") << 0604;
}

// A save replaces the file with one of the same permissions.
void TestComputerStore::keepsTheFileMode() {
    QFETCH(int, mode);
    writeAll(path(), lineOf(QStringLiteral("nas"), 1, "2026-12-16T08:00:00Z") + '\n');
    const QByteArray file = QFile::encodeName(path());
    QCOMPARE(::chmod(file.constData(), static_cast<mode_t>(mode)), 0);
    ComputerStore store(path(), ethersPath());
    QVERIFY(rememberAndWait(store, QStringLiteral("new"), macOf(2)));
    struct stat status {};
    QCOMPARE(::lstat(file.constData(), &status), 0);
    QVERIFY(readAll(path()).contains(" new\n"));
    QCOMPARE(static_cast<int>(status.st_mode & 07777), mode);
}

void TestComputerStore::leavesAloneWhatIsNoFileOfItsOwn_data() {
    QTest::addColumn<QString>("file"); // computers.conf or its lock
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason"); // of the save that failed

    const QString notRegular = QStringLiteral("not a regular file: not read and not written");
    const QString otherUser = QStringLiteral("owned by another user: not read and not written");
    for (const char* file : {"computers.conf", "computers.conf.lock"}) {
        for (const char* kind : {"link to a list", "link to nothing", "FIFO", "device"})
            QTest::addRow("%s: %s", file, kind) << file << kind << notRegular;
        QTest::addRow("%s: other user's", file) << file << "other user's" << otherUser;
    }
}

// A link, a FIFO, a device or another user's file in place of the list or
// its lock: it is said, and left alone; nothing waits, nothing is read or
// written through it, and nothing is made beside it.
void TestComputerStore::leavesAloneWhatIsNoFileOfItsOwn() {
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const bool lock = file.endsWith(QLatin1String(".lock"));
    if (lock)
        writeAll(path(), lineOf(QStringLiteral("nas"), 1, "2026-12-16T08:00:00Z") + '\n');
    if (needsRoot(kind) && ::geteuid() != 0) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL("a device, or a file of another user, needs root, and CI must run it");
        QSKIP("a device, or a file of another user, needs root");
    }
    const QString target = m_dir->filePath(file);
    putInPlace(target, kind, m_dir->path());
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_dir->path());

    ComputerStore store(path(), ethersPath());
    if (lock) {
        QVERIFY(store.refusal().isEmpty());
        QVERIFY(store.find(QStringLiteral("nas")));
        QVERIFY(store.takeNotice().isEmpty());
    } else {
        const QString refusal = kind == QLatin1String("other user's")
                                    ? QStringLiteral("%1 belongs to another user: not read and "
                                                     "not written")
                                    : QStringLiteral("%1 is not a regular file: not read and not "
                                                     "written");
        QCOMPARE(store.refusal(), refusal.arg(path()));
        QCOMPARE(store.takeNotice(), refusal.arg(path()));
        QVERIFY(store.takeNotice().isEmpty());
        QVERIFY(store.all().isEmpty());
    }
    QSignalSpy saves(&store, &KnownComputers::saveFinished);
    QVERIFY(store.remember(QStringLiteral("new"), macOf(2), QString()));
    // Told at once: there is no lock to wait for.
    QCOMPARE(saves.size(), 1);
    QCOMPARE(saves.first().at(1).toBool(), false);
    QCOMPARE(store.lastSaveFailure().file, target);
    QCOMPARE(store.lastSaveFailure().reason, reason);
    QCOMPARE(stateOf(m_dir->path()), before);
}

void TestComputerStore::commandLineLeavesItAlone_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // its line on standard error; %1: the file

    const QString refused = QStringLiteral("lanrouse: %1 is not a regular file: not read and not "
                                           "written");
    const QStringList remember{"remember", "new", "00:1a:2b:3c:4d:02"};
    for (const char* kind : {"link to a list", "FIFO"}) {
        QTest::addRow("list, %s", kind)
            << QStringList{"list"} << "computers.conf" << kind << refused;
        QTest::addRow("list --json, %s", kind)
            << QStringList{"list", "--json"} << "computers.conf" << kind << refused;
        QTest::addRow("remember, %s", kind) << remember << "computers.conf" << kind << refused;
        QTest::addRow("forget, %s", kind)
            << QStringList{"forget", "elsewhere"} << "computers.conf" << kind << refused;
    }
    QTest::newRow("remember, the lock a link to nothing")
        << remember << "computers.conf.lock"
        << "link to nothing"
        << "lanrouse: could not save %1: not a regular file: not read and not written";
}

// The command line says so, names the file, exits with 1 at once, and
// leaves everything as it was.
void TestComputerStore::commandLineLeavesItAlone() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QString, kind);
    QFETCH(QString, error);
    const QString folder = QFileInfo(programFile()).absolutePath();
    QVERIFY(QDir().mkpath(folder));
    if (file.endsWith(QLatin1String(".lock")))
        writeAll(programFile(), lineOf(QStringLiteral("nas"), 1, "2026-12-16T08:00:00Z") + '\n');
    const QString target = folder + QLatin1Char('/') + file;
    putInPlace(target, kind, m_dir->path());
    if (QTest::currentTestFailed())
        return;
    const QStringList before = stateOf(m_dir->path());

    const auto program = startProgram(configFolder(), arguments);
    QVERIFY2(program->waitForFinished(30000), "the program did not end");
    const QString errors = QString::fromUtf8(program->readAllStandardError());
    QVERIFY2(errors.split(u'\n').contains(error.arg(target)), qPrintable(errors));
    QCOMPARE(program->exitStatus(), QProcess::NormalExit);
    QCOMPARE(program->exitCode(), 1);
    const QByteArray output = program->readAllStandardOutput();
    // A list refused is not even read; a lock refused fails the save of
    // what was remembered, which is said as a save that failed is.
    if (arguments.contains(QStringLiteral("--json")))
        QVERIFY2(output.contains("\"ok\":false"), output.constData());
    else if (!file.endsWith(QLatin1String(".lock")))
        QVERIFY2(output.isEmpty(), output.constData());
    QCOMPARE(stateOf(m_dir->path()), before);
}

// Forty command lines remember a computer each at one moment: each waits
// for the others' saves, and every computer is kept. Another program holds
// the lock for their first seconds: they wait for it longer than that, and
// then all try at once.
void TestComputerStore::manyCommandLinesAtOnce() {
    constexpr int Programs = 40;
    QVERIFY(QDir().mkpath(QFileInfo(programFile()).absolutePath()));
    FileDescriptor lock = holdLock(programFile());
    QVERIFY(lock);
    std::vector<std::unique_ptr<QProcess>> programs;
    QStringList expected;
    for (int i = 0; i < Programs; ++i) {
        const QString name = QStringLiteral("pc%1").arg(i);
        expected << name;
        programs.push_back(
            startProgram(configFolder(), {QStringLiteral("remember"), name,
                                          macAddressText(macOf(static_cast<std::uint8_t>(i)))}));
    }
    QTest::qWait(3000);
    lock.reset();
    for (const auto& program : programs) {
        // One that gave up may have ended while the test waited.
        QVERIFY(program->state() == QProcess::NotRunning || program->waitForFinished(120000));
        const QByteArray errors = program->readAllStandardError();
        QVERIFY2(errors.isEmpty(), errors.constData());
        QCOMPARE(program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(program->exitCode(), 0);
    }
    const auto parsed = ComputerListFile::parse(readAll(programFile()));
    QVERIFY2(parsed.ok(), qPrintable(parsed.error));
    QStringList names = namesOf(parsed.computers);
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
}

int main(int argc, char** argv) {
    if (argc == 5 && qstrcmp(argv[1], RememberOption) == 0) {
        QCoreApplication application(argc, argv);
        return rememberOnEndOfInput(QString::fromLocal8Bit(argv[2]),
                                    QString::fromLocal8Bit(argv[3]), QByteArray(argv[4]).toInt());
    }
    if (argc == 4 && qstrcmp(argv[1], "--save-loop") == 0) {
        QCoreApplication application(argc, argv);
        return saveLoop(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toInt());
    }
    QCoreApplication application(argc, argv);
    TestComputerStore test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ComputerStore.moc"
