#include "platform/ComputerStore.h"

#include "core/ComputerListFile.h"
#include "core/EthersFile.h"
#include "platform/FileDescriptor.h"
#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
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
    if (m_readOnly)
        return;
    const Stamp stamp = stampOfFile();
    if (stamp == m_stamp)
        return;
    m_stamp = stamp;
    if (const auto list = readFile())
        m_remembered = *list;
    else
        m_remembered.clear();
    // What this store changed and has not saved yet stays in what it shows.
    applyPending(m_remembered);
}

void ComputerStore::applyPending(QList<KnownComputer>& list) const {
    for (const Change& change : m_pending)
        change(list);
    ComputerListFile::normalize(list);
}

std::optional<QList<KnownComputer>> ComputerStore::readFile() const {
    QFile file(m_path);
    if (!file.exists())
        return QList<KnownComputer>{};
    if (!file.open(QIODevice::ReadOnly)) {
        moveAside(QStringLiteral("unreadable"));
        return std::nullopt;
    }
    const auto parsed = ComputerListFile::parse(file.read(ComputerListFile::MaxFileSize + 1));
    if (parsed.ok())
        return parsed.computers;
    moveAside(parsed.errorLine > 0
                  ? QStringLiteral("line %1: %2").arg(parsed.errorLine).arg(parsed.error)
                  : parsed.error);
    return std::nullopt;
}

void ComputerStore::moveAside(const QString& reason) const {
    const QString stem =
        m_path + QStringLiteral(".damaged-") +
        QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = stem + QLatin1Char('-') + QString::number(n);
    if (QFile::rename(m_path, target)) {
        m_notice = QCoreApplication::translate("ComputerStore",
                                               "Damaged list of computers (%1) moved to %2")
                       .arg(reason, target);
        m_stamp = stampOfFile();
    } else {
        m_readOnly = true;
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

bool ComputerStore::remember(const QString& name, const MacAddress& mac,
                             const QString& lastAddress) {
    const QString stored = ComputerListFile::storableName(name);
    if (stored.isEmpty())
        return false;
    KnownComputer computer;
    computer.name = stored;
    computer.mac = mac;
    computer.lastAddress = ComputerListFile::storableAddress(lastAddress);
    computer.lastUsed = nowToTheSecond();
    change([computer](QList<KnownComputer>& list) {
        KnownComputer entry = computer;
        for (const KnownComputer& old : list) {
            // A Wake Up without an address keeps the one seen before.
            if (sameName(old, entry.name) && entry.lastAddress.isEmpty())
                entry.lastAddress = old.lastAddress;
        }
        list.removeIf([&](const KnownComputer& c) { return sameName(c, entry.name); });
        list.prepend(entry);
    });
    return true;
}

bool ComputerStore::forget(const QString& name) {
    const QString key = name.trimmed();
    refresh();
    if (std::none_of(m_remembered.begin(), m_remembered.end(),
                     [&](const KnownComputer& c) { return sameName(c, key); }))
        return false;
    change([key](QList<KnownComputer>& list) {
        list.removeIf([&](const KnownComputer& c) { return sameName(c, key); });
    });
    return true;
}

void ComputerStore::change(const Change& change) {
    refresh();
    change(m_remembered);
    ComputerListFile::normalize(m_remembered);
    m_pending.append(change);
    // A save waiting for the lock, or one being told, takes this change too.
    if (m_retry.isActive() || m_reporting)
        return;
    m_waited.start();
    trySave();
}

void ComputerStore::trySave() {
    const std::optional<bool> saved = lockAndSave(m_waited.elapsed() < LockWaitMs);
    if (saved)
        finishSaves(*saved);
    else
        m_retry.start();
}

std::optional<bool> ComputerStore::lockAndSave(bool mayWait) {
    if (m_readOnly)
        return false;
    const QString directory = QFileInfo(m_path).absolutePath();
    QDir().mkpath(directory);
    // An flock(2) on "<file>.lock", which the kernel lets go of when its
    // holder dies, even by kill -9; the lock file itself stays.
    const FileDescriptor lock(
        ::open(QFile::encodeName(m_path + QStringLiteral(".lock")).constData(),
               O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    bool locked = false;
    if (lock) {
        locked = ::flock(lock.get(), LOCK_EX | LOCK_NB) == 0;
        if (!locked && (errno == EWOULDBLOCK || errno == EINTR) && mayWait)
            return std::nullopt;
    }

    // Another program's changes are on disk; ours are applied on top of them.
    QList<KnownComputer> list;
    if (const auto onDisk = readFile())
        list = *onDisk;
    else
        list = m_remembered;
    applyPending(list);
    m_remembered = list;

    QSaveFile file(m_path);
    const bool saved = locked && file.open(QIODevice::WriteOnly) &&
                       file.write(ComputerListFile::write(list)) >= 0 && file.commit();
    m_stamp = stampOfFile();
    if (!saved)
        m_notice =
            QCoreApplication::translate("ComputerStore", "Cannot save the list of computers: %1")
                .arg(m_path);
    return saved;
}

void ComputerStore::finishSaves(bool saved) {
    m_unreported = static_cast<int>(m_pending.size());
    m_pending.clear();
    m_reporting = true;
    while (m_unreported > 0) {
        --m_unreported;
        emit saveFinished(saved);
    }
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
