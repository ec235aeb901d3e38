#include "platform/ComputerStore.h"

#include "core/ComputerListFile.h"
#include "core/ErrorText.h"
#include "core/EthersFile.h"
#include "core/WakeRelay.h"
#include "platform/FileDescriptor.h"
#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another program holds the lock only while it reads and writes one small
// file; tens of them saving at once take their turns within this.
constexpr int LockWaitMs = 10000;
constexpr int LockRetryMs = 5;

QDateTime nowToTheSecond() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

// The entries of /etc/ethers; none when it is missing or unreadable.
QList<KnownComputer> readEthers(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return EthersFile::parse(file.read(EthersFile::MaxFileSize));
}

// Whether the computer's name is the one whose ComputerListFile::nameKey is key.
bool hasName(const KnownComputer& computer, const QString& key) {
    return ComputerListFile::nameKey(computer.name) == key;
}

using Refused = ComputerStore::Refused;

Refused refusalOf(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return Refused::NotRegular;
    return status.st_uid == ::geteuid() ? Refused::No : Refused::OtherOwner;
}

// What is at path, when there is anything, if it is not a regular file of
// the user's own. A link is looked at, never followed.
Refused refusalAt(const QByteArray& path) {
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 ? refusalOf(status) : Refused::No;
}

// One of the store's files, opened only when it is a regular file of the
// user's own.
struct OwnFile {
    FileDescriptor descriptor;
    bool exists = false; // whether anything was at the path
    int error = 0;       // why it was not opened, when it was not
    Refused refused = Refused::No;
};

// Opens path with flags, never through a link and never waiting on a FIFO
// or a device: anything else in its place is refused, and not created.
OwnFile openOwnFile(const QByteArray& path, int flags) {
    OwnFile file;
    // Looked at first, so that a device is not even opened; what is opened
    // is checked again, as it may have been put there since.
    struct stat status {};
    file.exists = ::lstat(path.constData(), &status) == 0;
    if (!file.exists && (flags & O_CREAT) == 0) {
        file.error = errno;
        return file;
    }
    file.refused = file.exists ? refusalOf(status) : Refused::No;
    if (file.refused != Refused::No)
        return file;
    file.descriptor.reset(
        ::open(path.constData(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    if (!file.descriptor) {
        file.error = errno;
        if (file.error == ELOOP)
            file.refused = Refused::NotRegular; // a link
        else if (file.error == ENOENT)
            file.exists = false; // gone since
        return file;
    }
    if (::fstat(file.descriptor.get(), &status) != 0) {
        file.error = errno;
        file.descriptor.reset();
        return file;
    }
    file.refused = refusalOf(status);
    if (file.refused != Refused::No)
        file.descriptor.reset();
    return file;
}

QString refusedText(Refused refused) {
    return refused == Refused::OtherOwner
               ? QCoreApplication::translate("ComputerStore",
                                             "owned by another user: not read and not written")
               : QCoreApplication::translate("ComputerStore",
                                             "not a regular file: not read and not written");
}

// Writes all of text. Unbuffered: a write the system cuts short (a full
// disk) is seen here, and the next one gives the file its error; a buffered
// QSaveFile would commit the part written.
bool writeWhole(QSaveFile& file, const QByteArray& text) {
    for (qsizetype done = 0; done < text.size();) {
        const qint64 written = file.write(text.constData() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// Makes the folder and those above it that are missing: 0, or the errno
// value of the mkdir(2) that failed.
int makeFolder(const QByteArray& path) {
    if (::mkdir(path.constData(), 0777) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int error = makeFolder(path.left(slash)))
        return error;
    return ::mkdir(path.constData(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

} // namespace

ComputerStore::ComputerStore(const QString& path, const QString& ethersPath, QObject* parent)
    : KnownComputers(parent), m_path(path), m_ethers(readEthers(ethersPath)) {
    m_retry.setSingleShot(true);
    m_retry.setInterval(LockRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &ComputerStore::trySave);
    refresh();
}

ComputerStore::~ComputerStore() {
    // Changes still waiting for the lock get one last try, untold.
    if (!m_pending.isEmpty())
        (void)lockAndSave(false);
}

QString ComputerStore::defaultPath() {
    return userConfigFile(QStringLiteral("computers"));
}

ComputerStore::Stamp ComputerStore::stampOfFile() const {
    struct stat status {};
    if (::lstat(QFile::encodeName(m_path).constData(), &status) != 0)
        return {};
    return {true, static_cast<long long>(status.st_ino), static_cast<long long>(status.st_size),
            static_cast<long long>(status.st_mtim.tv_sec) * 1000000000LL + status.st_mtim.tv_nsec};
}

void ComputerStore::refresh() const {
    if (m_leftAlone != 0)
        return;
    const Stamp stamp = stampOfFile();
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    takeList(readFile().value_or(FileList{}));
    // What this store changed and has not saved yet stays in what it shows.
    applyPending(m_remembered);
}

void ComputerStore::applyPending(QList<KnownComputer>& list) const {
    for (const Pending& pending : m_pending)
        pending.change(list);
    ComputerListFile::normalize(list);
}

std::optional<ComputerStore::FileList> ComputerStore::readFile() const {
    const OwnFile file = openOwnFile(QFile::encodeName(m_path), O_RDONLY);
    const Refused wasRefused = std::exchange(m_refused, file.refused);
    if (file.refused != Refused::No) {
        if (file.refused != wasRefused)
            m_notice = refusalText();
        return std::nullopt;
    }
    if (!file.descriptor) {
        if (!file.exists) {
            m_toldBadLines.clear();
            m_toldHiddenLines.clear();
            return FileList{};
        }
        moveAside(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    // Read from the descriptor that was checked, not from the path again.
    QFile reader;
    QByteArray bytes;
    if (reader.open(file.descriptor.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
        bytes = reader.read(ComputerListFile::MaxFileSize + 1);
    if (reader.error() != QFileDevice::NoError) {
        moveAside(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    auto parsed = ComputerListFile::parse(bytes);
    if (!parsed.isList()) {
        moveAside(parsed.error);
        return std::nullopt;
    }
    // Named once: the same lines written back by a save are not named again.
    QStringList notices;
    if (parsed.badLines != m_toldBadLines && !parsed.badLines.isEmpty()) {
        const QString line = QString::number(parsed.errorLine);
        const qsizetype others = parsed.badLines.size() - 1;
        notices << (others == 0 ? QCoreApplication::translate(
                                      "ComputerStore",
                                      "Could not read line %1 of %2 (%3); it is kept as it is")
                                      .arg(line, m_path, parsed.error)
                                : QCoreApplication::translate(
                                      "ComputerStore", "Could not read line %1 of %2 (%3), nor %4 "
                                                       "more; they are kept as they are")
                                      .arg(line, m_path, parsed.error, QString::number(others)));
    }
    if (parsed.hiddenLines != m_toldHiddenLines && !parsed.hiddenLines.isEmpty()) {
        const QString line = QString::number(parsed.firstHidden);
        const QString shown = QString::number(parsed.firstHiddenBy);
        const qsizetype others = parsed.hiddenLines.size() - 1;
        notices << (others == 0 ? QCoreApplication::translate(
                                      "ComputerStore",
                                      "Line %1 of %2 has the name of line %3; it is kept as it is")
                                      .arg(line, m_path, shown)
                                : QCoreApplication::translate(
                                      "ComputerStore",
                                      "Line %1 of %2 has the name of line %3, and %4 more repeat "
                                      "a name; they are kept as they are")
                                      .arg(line, m_path, shown, QString::number(others)));
    }
    if (!notices.isEmpty())
        m_notice = notices.join(QStringLiteral(". "));
    m_toldBadLines = parsed.badLines;
    m_toldHiddenLines = parsed.hiddenLines;
    return FileList{std::move(parsed.computers), std::move(parsed.badLines),
                    std::move(parsed.hiddenLines)};
}

void ComputerStore::takeList(FileList list) const {
    m_remembered = std::move(list.computers);
    m_badLines = std::move(list.badLines);
    m_hiddenLines = std::move(list.hiddenLines);
}

void ComputerStore::moveAside(const QString& reason) const {
    const QString stem =
        m_path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    m_toldBadLines.clear();
    m_toldHiddenLines.clear();
    if (::rename(QFile::encodeName(m_path).constData(), QFile::encodeName(target).constData()) ==
        0) {
        m_notice = QCoreApplication::translate("ComputerStore",
                                               "Damaged list of computers (%1) moved to %2")
                       .arg(reason, target);
        m_stamp = stampOfFile();
    } else {
        m_leftAlone = errno;
        m_notice = QCoreApplication::translate("ComputerStore",
                                               "Damaged list of computers (%1) left unchanged: %2")
                       .arg(reason, m_path);
    }
}

QList<KnownComputer> ComputerStore::all() const {
    refresh();
    QSet<QString> remembered;
    for (const KnownComputer& computer : std::as_const(m_remembered))
        remembered.insert(ComputerListFile::nameKey(computer.name));
    QList<KnownComputer> computers = m_remembered;
    for (const KnownComputer& entry : m_ethers) {
        if (!remembered.contains(ComputerListFile::nameKey(entry.name)))
            computers.append(entry);
    }
    return computers;
}

std::optional<KnownComputer> ComputerStore::find(const QString& name) const {
    refresh();
    const QString key = ComputerListFile::nameKey(name.trimmed());
    for (const QList<KnownComputer>* list : {&std::as_const(m_remembered), &m_ethers}) {
        for (const KnownComputer& computer : *list) {
            if (hasName(computer, key))
                return computer;
        }
    }
    return std::nullopt;
}

std::optional<quint64> ComputerStore::remember(const QString& name, const MacAddress& mac,
                                               const QString& lastAddress,
                                               const std::optional<QString>& relay) {
    const QString stored = ComputerListFile::storableName(name);
    if (stored.isEmpty() || (relay && !relay->isEmpty() && !isRelay(*relay)))
        return std::nullopt;
    KnownComputer computer;
    computer.name = stored;
    computer.mac = mac;
    computer.lastAddress = ComputerListFile::storableAddress(lastAddress);
    computer.lastUsed = nowToTheSecond();
    computer.relay = relay.value_or(QString());
    const bool keepRelay = !relay;
    const QString key = ComputerListFile::nameKey(stored);
    return change([computer, keepRelay, key](QList<KnownComputer>& list) {
        KnownComputer entry = computer;
        for (const KnownComputer& old : list) {
            if (!hasName(old, key))
                continue;
            // A Wake Up without an address keeps the one seen before, and
            // a refresh the relay.
            if (entry.lastAddress.isEmpty())
                entry.lastAddress = old.lastAddress;
            if (keepRelay)
                entry.relay = old.relay;
        }
        list.removeIf([&](const KnownComputer& c) { return hasName(c, key); });
        list.prepend(entry);
    });
}

std::optional<quint64> ComputerStore::forget(const QString& name) {
    const QString key = ComputerListFile::nameKey(name.trimmed());
    refresh();
    if (std::none_of(m_remembered.begin(), m_remembered.end(),
                     [&](const KnownComputer& c) { return hasName(c, key); }))
        return std::nullopt;
    // The computer shown: a hidden line of the same name stays in the file.
    return change([key](QList<KnownComputer>& list) {
        list.removeIf([&](const KnownComputer& c) { return hasName(c, key); });
    });
}

quint64 ComputerStore::change(const Change& change) {
    refresh();
    change(m_remembered);
    ComputerListFile::normalize(m_remembered);
    const quint64 id = ++m_lastChange;
    m_pending.append({id, change});
    // A save waiting for the lock, or one being told, takes this change too.
    if (m_retry.isActive() || m_reporting)
        return id;
    m_waited.start();
    trySave();
    return id;
}

void ComputerStore::trySave() {
    const std::optional<bool> saved = lockAndSave(m_waited.elapsed() < LockWaitMs);
    if (saved)
        finishSaves(*saved);
    else
        m_retry.start();
}

std::optional<bool> ComputerStore::lockAndSave(bool mayWait) {
    if (m_leftAlone != 0)
        return saveFailed(m_leftAlone);
    const QByteArray path = QFile::encodeName(m_path);
    // Left alone, its lock included: nothing is made beside it.
    if (const Refused refused = refusalAt(path); refused != Refused::No)
        return saveRefused(m_path, refused);
    // An flock(2) on "<file>.lock", which the kernel lets go of when its
    // holder dies, even by kill -9; the lock file itself stays.
    const QString lockPath = m_path + QStringLiteral(".lock");
    int lockError = makeFolder(QFile::encodeName(QFileInfo(m_path).absolutePath()));
    OwnFile lock;
    if (lockError == 0) {
        lock = openOwnFile(QFile::encodeName(lockPath), O_RDWR | O_CREAT);
        lockError = lock.descriptor ? 0 : lock.error;
    }
    if (lock.descriptor && ::flock(lock.descriptor.get(), LOCK_EX | LOCK_NB) != 0) {
        lockError = errno == EINTR ? EWOULDBLOCK : errno;
        if (lockError == EWOULDBLOCK && mayWait)
            return std::nullopt;
    }

    // Another program's changes are on disk; ours are applied on top of them.
    if (auto onDisk = readFile())
        takeList(std::move(*onDisk));
    applyPending(m_remembered);
    // A change not saved stays in what this store shows until the file changes.
    m_stamp = stampOfFile();
    if (lock.refused != Refused::No)
        return saveRefused(lockPath, lock.refused);
    if (lockError != 0)
        return saveFailed(lockError);
    if (m_refused != Refused::No)
        return saveRefused(m_path, m_refused);

    // Lines it could not read, and those it hides, are written back as they were.
    const QByteArray text = ComputerListFile::write(m_remembered, m_badLines, m_hiddenLines);
    // More would not read back: the file would be moved aside.
    if (text.size() > ComputerListFile::MaxFileSize)
        return saveFailed(EFBIG);
    // QSaveFile writes through a link to where it points, and renames its
    // file over whatever is at the path: what is there is looked at first,
    // and once more just before.
    if (const Refused refused = refusalAt(path); refused != Refused::No)
        return saveRefused(m_path, refused);
    QSaveFile file(m_path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && writeWhole(file, text)) {
        if (const Refused refused = refusalAt(path); refused != Refused::No) {
            file.cancelWriting();
            return saveRefused(m_path, refused);
        }
        file.commit();
    }
    m_stamp = stampOfFile();
    if (file.error() != QFileDevice::NoError)
        return saveFailed(0, file.errorString());
    // The list as the file now reads: a hidden line whose computer was
    // forgotten is shown in its place.
    auto written = ComputerListFile::parse(text);
    takeList({std::move(written.computers), std::move(written.badLines),
              std::move(written.hiddenLines)});
    m_toldHiddenLines = m_hiddenLines;
    return true;
}

bool ComputerStore::saveFailed(int error, const QString& fileError) {
    m_saveError = SaveError{error, fileError, {}, Refused::No};
    return false;
}

bool ComputerStore::saveRefused(const QString& file, Refused refused) {
    m_saveError = SaveError{0, {}, file, refused};
    return false;
}

SaveFailure ComputerStore::lastSaveFailure() const {
    if (!m_saveError)
        return {};
    if (m_saveError->refused != Refused::No)
        return {m_saveError->refusedFile, refusedText(m_saveError->refused)};
    const int error = m_saveError->error;
    return {m_path, error == EWOULDBLOCK ? QCoreApplication::translate(
                                               "ComputerStore", "another program keeps it locked")
                    : error != 0 ? systemErrorText(error)
                                 : m_saveError->fileError};
}

QString ComputerStore::refusal() const {
    refresh();
    return refusalText();
}

QString ComputerStore::refusalText() const {
    switch (m_refused) {
    case Refused::No:
        break;
    case Refused::NotRegular:
        return QCoreApplication::translate("ComputerStore",
                                           "%1 is not a regular file: not read and not written")
            .arg(m_path);
    case Refused::OtherOwner:
        return QCoreApplication::translate("ComputerStore",
                                           "%1 belongs to another user: not read and not written")
            .arg(m_path);
    }
    return {};
}

void ComputerStore::finishSaves(bool saved) {
    const QList<Pending> ended = std::exchange(m_pending, {});
    m_reporting = true;
    for (const Pending& pending : ended)
        emit saveFinished(pending.id, saved);
    m_reporting = false;
    // Changes made while the saves were told are saved now.
    if (!m_pending.isEmpty()) {
        m_waited.start();
        trySave();
    }
}

QString ComputerStore::takeNotice() {
    return std::exchange(m_notice, QString());
}
