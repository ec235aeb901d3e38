// Preloaded (LD_PRELOAD) into a child of a test: the child stops itself
// (SIGSTOP) at its first write() to a file under the folder named by
// LANROUSE_STOP_AT_WRITE_UNDER, before any octet is written. The test can
// then look at the files as a save interrupted there leaves them, and kill
// the child. Every other write goes on unchanged.
#include <atomic>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dlfcn.h>
#include <unistd.h>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

std::atomic<bool> g_stopped{false};

// Whether fd is open on a file under the watched folder (a file without a
// name, O_TMPFILE's, reads "folder/#inode (deleted)").
bool underWatchedFolder(int fd) {
    const char* folder = std::getenv("LANROUSE_STOP_AT_WRITE_UNDER");
    if (folder == nullptr || *folder == '\0')
        return false;
    char link[64];
    char target[PATH_MAX];
    const int length = std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    if (length < 0 || static_cast<size_t>(length) >= sizeof link)
        return false;
    const ssize_t size = readlink(link, target, sizeof target - 1);
    if (size <= 0)
        return false;
    target[size] = '\0';
    const size_t prefix = std::strlen(folder);
    return std::strncmp(target, folder, prefix) == 0 && target[prefix] == '/';
}

} // namespace

extern "C" ssize_t write(int fd, const void* data, size_t size) {
    static const auto next = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
    if (!g_stopped.load() && underWatchedFolder(fd) && !g_stopped.exchange(true))
        std::raise(SIGSTOP);
    return next(fd, data, size);
}
