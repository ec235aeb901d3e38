#include "platform/SysFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Sharing is kept as shared OFD locks on four octets far past any real data:
// one each for "has read access", "has write access", "refuses readers",
// "refuses writers". Locks of one open file description conflict with those of
// every other, even within this process, and vanish when it closes.
constexpr off_t ShareBase = 0x7FFFFFFF00000000;
enum TShareSlot : off_t { HasRead = 0, HasWrite = 1, DeniesRead = 2, DeniesWrite = 3 };

bool SlotHeldByOthers(int fd, TShareSlot slot) {
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = ShareBase + slot;
    probe.l_len = 1;
    if (::fcntl(fd, F_OFD_GETLK, &probe) != 0)
        return false; // no lock support here: share freely
    return probe.l_type != F_UNLCK;
}

bool HoldSlot(int fd, TShareSlot slot) {
    struct flock lock {};
    lock.l_type = F_RDLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = ShareBase + slot;
    lock.l_len = 1;
    // A write-only handle cannot hold a shared lock; it shares freely, as do
    // file systems without lock support.
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0 || errno == EBADF || errno == EINVAL ||
           errno == ENOLCK;
}

// True when this opener may join the others, and then records its own wishes.
bool JoinSharing(int fd, const TSysFileAccess& access) {
    if ((access.Read && SlotHeldByOthers(fd, DeniesRead)) ||
        (access.Write && SlotHeldByOthers(fd, DeniesWrite)) ||
        (access.DenyRead && SlotHeldByOthers(fd, HasRead)) ||
        (access.DenyWrite && SlotHeldByOthers(fd, HasWrite)))
        return false;
    return (!access.Read || HoldSlot(fd, HasRead)) && (!access.Write || HoldSlot(fd, HasWrite)) &&
           (!access.DenyRead || HoldSlot(fd, DeniesRead)) &&
           (!access.DenyWrite || HoldSlot(fd, DeniesWrite));
}

std::int64_t ReadsLeft = -1;

} // namespace

int SysFileOpen(const QString& name, const TSysFileAccess& access, bool create) {
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (access.Read && access.Write)
        flags |= O_RDWR;
    else if (access.Write)
        flags |= O_WRONLY;
    else
        flags |= O_RDONLY;
    if (create)
        flags |= O_CREAT;
    const QByteArray path = QFile::encodeName(name);
    if (path.isEmpty() || path.contains('\0')) {
        errno = ENOENT;
        return -1;
    }
    const int fd = ::open(path.constData(), flags, 0666);
    if (fd < 0)
        return -1;
    struct stat status {};
    int failure = 0;
    if (::fstat(fd, &status) != 0)
        failure = errno;
    else if (S_ISDIR(status.st_mode))
        failure = EISDIR;
    else if (!JoinSharing(fd, access))
        failure = EBUSY;
    // Emptied only once the sharing allows it, as nobody may still use it then.
    else if (create && S_ISREG(status.st_mode) && ::ftruncate(fd, 0) != 0)
        failure = errno;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        failure = errno;
    if (failure != 0) {
        ::close(fd);
        errno = failure;
        return -1;
    }
    return fd;
}

std::int64_t SysFileRead(int handle, void* buffer, std::int64_t count) {
    if (ReadsLeft >= 0) {
        if (ReadsLeft == 0) {
            errno = EIO;
            return -1;
        }
        count = std::min(count, ReadsLeft);
    }
    ssize_t got;
    do
        got = ::read(handle, buffer, static_cast<std::size_t>(count));
    while (got < 0 && errno == EINTR);
    if (got > 0 && ReadsLeft >= 0)
        ReadsLeft -= got;
    return got;
}

std::int64_t SysFileWrite(int handle, const void* buffer, std::int64_t count) {
    ssize_t done;
    do
        done = ::write(handle, buffer, static_cast<std::size_t>(count));
    while (done < 0 && errno == EINTR);
    return done;
}

std::int64_t SysFileSeek(int handle, std::int64_t offset, int origin) {
    const int whence = origin == 2 ? SEEK_END : origin == 1 ? SEEK_CUR : SEEK_SET;
    return ::lseek(handle, offset, whence);
}

void SysFileClose(int handle) {
    ::close(handle);
}

void SysFileFailReadsAfter(std::int64_t octets) {
    ReadsLeft = octets < 0 ? -1 : octets;
}
