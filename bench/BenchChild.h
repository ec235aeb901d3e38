// A child process of a benchmark, its output read line by line.
#pragma once

#include "BenchClock.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

// A child process started with posix_spawn, its standard output and error
// on one pipe.
class Child {
public:
    explicit Child(const QStringList& command) {
        int pipeEnds[2];
        if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
        std::vector<QByteArray> arguments;
        for (const QString& each : command)
            arguments.push_back(each.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& each : arguments)
            argv.push_back(each.data());
        argv.push_back(nullptr);
        StartedAt = monotonicNanoseconds();
        if (posix_spawnp(&Pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
            Pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeEnds[1]);
        m_output = pipeEnds[0];
    }
    ~Child() {
        if (Pid > 0) {
            ::kill(Pid, SIGKILL);
            ::waitpid(Pid, nullptr, 0);
        }
        if (m_output >= 0)
            ::close(m_output);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Reads until a line starting with prefix arrives; the line, or nothing
    // once the output ends or the time is up.
    std::optional<QString> waitForLine(const QString& prefix, int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        for (;;) {
            const std::optional<QString> line = nextLine(int(deadline.remainingTime()));
            if (!line || line->startsWith(prefix))
                return line;
        }
    }

    // The next line, or nothing once the output ends or the time is up.
    std::optional<QString> nextLine(int milliseconds) {
        QDeadlineTimer deadline(milliseconds);
        for (;;) {
            const qsizetype end = m_partial.indexOf('\n');
            if (end >= 0) {
                const QString line = QString::fromLocal8Bit(m_partial.left(end));
                m_partial.remove(0, end + 1);
                Output += line + QLatin1Char('\n');
                return line;
            }
            pollfd waiting{m_output, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, int(deadline.remainingTime()));
            if (ready <= 0 || !readSome())
                return std::nullopt;
        }
    }

    // Reads everything to the end and waits for the exit; the exit status.
    int finish() {
        while (readSome()) {
        }
        int status = 0;
        rusage usage{};
        ::wait4(Pid, &status, 0, &usage);
        EndedAt = monotonicNanoseconds();
        CpuMs = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
                double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        Pid = -1;
        Output += QString::fromLocal8Bit(m_partial);
        m_partial.clear();
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    double wallMs() const { return double(EndedAt - StartedAt) / 1e6; }

    pid_t Pid = -1;
    long long StartedAt = 0;
    long long EndedAt = 0;
    double CpuMs = 0; // user and system time of the whole run
    QString Output;

private:
    bool readSome() {
        char buffer[4096];
        ssize_t got;
        do
            got = ::read(m_output, buffer, sizeof buffer);
        while (got < 0 && errno == EINTR);
        if (got <= 0)
            return false;
        m_partial.append(buffer, got);
        return true;
    }

    int m_output = -1;
    QByteArray m_partial;
};
