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

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace {

// Another program holds the lock only while it reads and writes one small file.
constexpr int LockWaitMs = 2000;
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

bool sameName(const KnownComputer& computer, const QString& name) {
    return computer.name.compare(name, Qt::CaseInsensitive) == 0;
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
    if (::stat(QFile::encodeName(m_path).constData(), &status) != 0)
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
    FileList list = readFile().value_or(FileList{});
    m_remembered = std::move(list.computers);
    m_badLines = std::move(list.badLines);
    // What this store changed and has not saved yet stays in what it shows.
    applyPending(m_remembered);
}

void ComputerStore::applyPending(QList<KnownComputer>& list) const {
    for (const Pending& pending : m_pending)
        pending.change(list);
    ComputerListFile::normalize(list);
}

std::optional<ComputerStore::FileList> ComputerStore::readFile() const {
    QFile file(m_path);
    if (!file.exists()) {
        m_toldBadLines.clear();
        return FileList{};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    auto parsed = ComputerListFile::parse(file.read(ComputerListFile::MaxFileSize + 1));
    if (!parsed.isList()) {
        moveAside(parsed.error);
        return std::nullopt;
    }
    // Named once: the same lines written back by a save are not named again.
    if (parsed.badLines != m_toldBadLines && !parsed.badLines.isEmpty()) {
        const QString line = QString::number(parsed.errorLine);
        const qsizetype others = parsed.badLines.size() - 1;
        m_notice =
            others == 0
                ? QCoreApplication::translate(
                      "ComputerStore", "Could not read line %1 of %2 (%3); it is kept as it is")
                      .arg(line, m_path, parsed.error)
                : QCoreApplication::translate(
                      "ComputerStore",
                      "Could not read line %1 of %2 (%3), nor %4 more; they are kept as they are")
                      .arg(line, m_path, parsed.error, QString::number(others));
    }
    m_toldBadLines = parsed.badLines;
    return FileList{std::move(parsed.computers), std::move(parsed.badLines)};
}

void ComputerStore::moveAside(const QString& reason) const {
    const QString stem =
        m_path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    m_toldBadLines.clear();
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
    QList<KnownComputer> computers = m_remembered;
    for (const KnownComputer& entry : m_ethers) {
        if (std::none_of(m_remembered.begin(), m_remembered.end(),
                         [&](const KnownComputer& c) { return sameName(c, entry.name); }))
            computers.append(entry);
    }
    return computers;
}

std::optional<KnownComputer> ComputerStore::find(const QString& name) const {
    refresh();
    const QString key = name.trimmed();
    for (const QList<KnownComputer>* list : {&std::as_const(m_remembered), &m_ethers}) {
        for (const KnownComputer& computer : *list) {
            if (sameName(computer, key))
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
    return change([computer, keepRelay](QList<KnownComputer>& list) {
        KnownComputer entry = computer;
        for (const KnownComputer& old : list) {
            if (!sameName(old, entry.name))
                continue;
            // A Wake Up without an address keeps the one seen before, and
            // a refresh the relay.
            if (entry.lastAddress.isEmpty())
                entry.lastAddress = old.lastAddress;
            if (keepRelay)
                entry.relay = old.relay;
        }
        list.removeIf([&](const KnownComputer& c) { return sameName(c, entry.name); });
        list.prepend(entry);
    });
}

std::optional<quint64> ComputerStore::forget(const QString& name) {
    const QString key = name.trimmed();
    refresh();
    if (std::none_of(m_remembered.begin(), m_remembered.end(),
                     [&](const KnownComputer& c) { return sameName(c, key); }))
        return std::nullopt;
    return change([key](QList<KnownComputer>& list) {
        list.removeIf([&](const KnownComputer& c) { return sameName(c, key); });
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
    // An flock(2) on "<file>.lock", which the kernel lets go of when its
    // holder dies, even by kill -9; the lock file itself stays.
    int lockError = makeFolder(QFile::encodeName(QFileInfo(m_path).absolutePath()));
    FileDescriptor lock;
    if (lockError == 0) {
        lock.reset(::open(QFile::encodeName(m_path + QStringLiteral(".lock")).constData(),
                          O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        lockError = lock ? 0 : errno;
    }
    if (lock && ::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        lockError = errno == EINTR ? EWOULDBLOCK : errno;
        if (lockError == EWOULDBLOCK && mayWait)
            return std::nullopt;
    }

    // Another program's changes are on disk; ours are applied on top of them.
    if (auto onDisk = readFile()) {
        m_remembered = std::move(onDisk->computers);
        m_badLines = std::move(onDisk->badLines);
    }
    applyPending(m_remembered);
    // A change not saved stays in what this store shows until the file changes.
    m_stamp = stampOfFile();
    if (lockError != 0)
        return saveFailed(lockError);

    // Lines it could not read are written back as they were.
    const QByteArray text = ComputerListFile::write(m_remembered, m_badLines);
    // More would not read back: the file would be moved aside.
    if (text.size() > ComputerListFile::MaxFileSize)
        return saveFailed(EFBIG);
    QSaveFile file(m_path);
    const bool saved = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                       writeWhole(file, text) && file.commit();
    m_stamp = stampOfFile();
    return saved || saveFailed(0, file.errorString());
}

bool ComputerStore::saveFailed(int error, const QString& fileError) {
    m_saveError = SaveError{error, fileError};
    return false;
}

SaveFailure ComputerStore::lastSaveFailure() const {
    if (!m_saveError)
        return {};
    const int error = m_saveError->error;
    return {m_path, error == EWOULDBLOCK ? QCoreApplication::translate(
                                               "ComputerStore", "another program keeps it locked")
                    : error != 0 ? systemErrorText(error)
                                 : m_saveError->fileError};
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
