#include "platform/ComputerStore.h"

#include "core/ComputerListFile.h"
#include "platform/EthersFile.h"
#include "platform/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Another window holds the lock only while it reads and writes one small file.
constexpr int LockWaitMs = 2000;
constexpr int LockRetryMs = 5;

// An flock(2) on "<file>.lock", which the kernel lets go of when its holder
// dies, even by kill -9; the lock file itself stays.
class SaveLock {
public:
    explicit SaveLock(const QString& path)
        : m_fd(::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        for (int waited = 0; m_fd >= 0 && waited <= LockWaitMs; waited += LockRetryMs) {
            if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) {
                m_locked = true;
                return;
            }
            if (errno != EWOULDBLOCK && errno != EINTR)
                return;
            const timespec pause{0, LockRetryMs * 1000000L};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~SaveLock() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SaveLock(const SaveLock&) = delete;
    SaveLock& operator=(const SaveLock&) = delete;
    bool locked() const { return m_locked; }

private:
    int m_fd;
    bool m_locked = false;
};

QDateTime nowToTheSecond() {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    return now.addMSecs(-now.time().msec());
}

bool sameName(const KnownComputer& computer, const QString& name) {
    return computer.name.compare(name, Qt::CaseInsensitive) == 0;
}

} // namespace

ComputerStore::ComputerStore(const QString& path, const QString& ethersPath)
    : m_path(path), m_ethers(EthersFile::read(ethersPath)) {
    refresh();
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

bool ComputerStore::remember(const QString& name, const TMACAddress& mac,
                             const QString& lastAddress) {
    const QString stored = ComputerListFile::storableName(name);
    if (stored.isEmpty())
        return false;
    KnownComputer computer;
    computer.name = stored;
    computer.mac = mac;
    computer.lastAddress = ComputerListFile::storableAddress(lastAddress);
    computer.lastUsed = nowToTheSecond();
    return save([&](QList<KnownComputer>& list) {
        for (const KnownComputer& old : list) {
            // A Wake Up without an address keeps the one seen before.
            if (sameName(old, stored) && computer.lastAddress.isEmpty())
                computer.lastAddress = old.lastAddress;
        }
        list.removeIf([&](const KnownComputer& c) { return sameName(c, stored); });
        list.prepend(computer);
    });
}

bool ComputerStore::forget(const QString& name) {
    const QString key = name.trimmed();
    refresh();
    if (std::none_of(m_remembered.begin(), m_remembered.end(),
                     [&](const KnownComputer& c) { return sameName(c, key); }))
        return false;
    return save([&](QList<KnownComputer>& list) {
        list.removeIf([&](const KnownComputer& c) { return sameName(c, key); });
    });
}

bool ComputerStore::save(const Change& change) {
    if (m_readOnly) {
        change(m_remembered);
        return false;
    }
    const QString directory = QFileInfo(m_path).absolutePath();
    QDir().mkpath(directory);
    const SaveLock lock(m_path + QStringLiteral(".lock"));

    // The other window's changes are on disk; ours is applied on top of them.
    QList<KnownComputer> list;
    if (const auto onDisk = readFile())
        list = *onDisk;
    else
        list = m_remembered;
    change(list);
    ComputerListFile::normalize(list);
    m_remembered = list;

    QSaveFile file(m_path);
    const bool saved = lock.locked() && file.open(QIODevice::WriteOnly) &&
                       file.write(ComputerListFile::write(list)) >= 0 && file.commit();
    m_stamp = stampOfFile();
    if (!saved)
        m_notice =
            QCoreApplication::translate("ComputerStore", "Cannot save the list of computers: %1")
                .arg(m_path);
    return saved;
}

QString ComputerStore::takeNotice() {
    return std::exchange(m_notice, QString());
}
