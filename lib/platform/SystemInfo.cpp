/*
 * Answers questions about the running process from /proc and the C library. The functions share no
 * state and can be called in any order. Failures don't raise: the path comes back empty, the
 * argument list empty, and the seed falls back to the clock.
 */
#include "platform/SystemInfo.h"

#include <QFile>

#include <cstring>
#include <ctime>
#include <sys/random.h>
#include <unistd.h>

QStringView PathDelimiters() {
    return u"/";
}

QString ProgramRealPath() {
    // readlink of /proc/self/exe gives the executable with every symlink resolved.
    std::string buffer(4096, '\0');
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0)
            return QString();
        // readlink cuts a long path without an error and adds no terminator. A length equal to the
        // buffer's may therefore be a cut path, and the buffer is doubled for another try.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            return QFile::decodeName(QByteArray::fromStdString(buffer));
        }
        buffer.resize(buffer.size() * 2);
    }
}

QStringList ProcessArguments() {
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray all = file.readAll();
    QStringList arguments;
    qsizetype start = 0;
    bool first = true;
    // Each argument ends in a NUL, so "prog\0-a\0\0" gives "-a" and an empty argument; the program
    // name is skipped.
    while (start < all.size()) {
        qsizetype end = all.indexOf('\0', start);
        if (end < 0)
            end = all.size();
        if (!first)
            arguments.append(QFile::decodeName(all.mid(start, end - start)));
        first = false;
        start = end + 1;
    }
    return arguments;
}

QString SystemErrorText(int errnoValue) {
    char buffer[256];
    // GNU strerror_r may return a static string instead of filling the buffer.
    const char* text = ::strerror_r(errnoValue, buffer, sizeof buffer);
    return QString::fromLocal8Bit(text);
}

std::uint64_t SystemRandomSeed() {
    std::uint64_t seed = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&seed);
    std::size_t filled = 0;
    while (filled < sizeof seed) {
        // getrandom may give fewer octets than asked, so each call continues where the last one
        // stopped.
        const ssize_t got = ::getrandom(bytes + filled, sizeof seed - filled, 0);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            // No random source: fall back to the clock, still different per run.
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            // The process id goes into the upper half, so two processes reading the same time
            // still get different seeds.
            return static_cast<std::uint64_t>(now.tv_sec) * 1000000007u ^
                   static_cast<std::uint64_t>(now.tv_nsec) ^
                   (static_cast<std::uint64_t>(::getpid()) << 32);
        }
        filled += static_cast<std::size_t>(got);
    }
    return seed;
}
