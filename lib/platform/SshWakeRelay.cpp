#include "platform/SshWakeRelay.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <utility>

#include <signal.h>
#include <unistd.h>

namespace {

// Enough of standard error for its last line.
constexpr qsizetype MaxErrors = 4096;

QString lastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.last().trimmed());
}

// Ends ssh and everything in its session: it leads a process group of its
// own (setsid at its start). ssh itself is killed by its id as well, for a
// stop that comes before its setsid.
void killSession(QProcess& process) {
    const qint64 id = process.processId();
    if (id > 0)
        ::kill(-static_cast<pid_t>(id), SIGKILL);
    process.kill();
}

} // namespace

SshWakeRelay::SshWakeRelay(QObject* parent) : WakeRelay(parent) {
    m_limit.setSingleShot(true);
    // "No answer within N s" never comes before its time.
    m_limit.setTimerType(Qt::PreciseTimer);
    connect(&m_limit, &QTimer::timeout, this, &SshWakeRelay::limitPassed);
}

SshWakeRelay::~SshWakeRelay() {
    stop();
}

QStringList SshWakeRelay::sshArguments(const RelayWake& wake) {
    const std::optional<RelayDestination> destination = relayFromText(wake.destination);
    if (!destination)
        return {};
    QStringList arguments{QStringLiteral("-o"), QStringLiteral("BatchMode=yes"),
                          QStringLiteral("-o"),
                          QStringLiteral("ConnectTimeout=%1").arg(ConnectTimeoutSeconds)};
    if (destination->port != 0)
        arguments << QStringLiteral("-p") << QString::number(destination->port);
    RelayDestination host = *destination;
    host.port = 0;
    arguments << QStringLiteral("--") << host.text();
    return arguments + relayWakeCommand(wake);
}

int SshWakeRelay::answerLimitSeconds(const RelayWake& wake) {
    const qint64 repeatsMs = qint64(std::max(wake.count, 1) - 1) * std::max(wake.intervalMs, 0);
    return ConnectTimeoutSeconds + static_cast<int>((repeatsMs + 999) / 1000) +
           std::max(wake.waitSeconds, 0) + AnswerMarginSeconds;
}

void SshWakeRelay::start(const RelayWake& wake) {
    stop();
    const quint64 run = ++m_run;
    m_output.clear();
    m_errors.clear();
    const QStringList arguments = sshArguments(wake);
    const QString ssh = QStandardPaths::findExecutable(QStringLiteral("ssh"));
    if (arguments.isEmpty() || ssh.isEmpty()) {
        RelayExit exit;
        exit.state = RelayExit::State::NotStarted;
        exit.failure = ssh.isEmpty()
                           ? QCoreApplication::translate("WakeRelay", "ssh is not installed")
                           : QCoreApplication::translate("WakeRelay", "not an ssh destination");
        // Told from the event loop, never from inside start.
        QTimer::singleShot(0, this, [this, exit, run] {
            if (run == m_run)
                tell(exit);
        });
        return;
    }
    m_process = new QProcess(this);
    // Never a question on a terminal: no input at all, and no terminal
    // either (a session of its own, which Ctrl+C on ours does not reach:
    // stop() ends it).
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setChildProcessModifier([] { ::setsid(); });
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SshWakeRelay::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &SshWakeRelay::readErrors);
    connect(m_process, &QProcess::finished, this, &SshWakeRelay::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, &SshWakeRelay::startFailed);
    m_limitSeconds = answerLimitSeconds(wake);
    m_limit.start(std::chrono::seconds(m_limitSeconds));
    m_process->start(ssh, arguments);
}

void SshWakeRelay::stop() {
    ++m_run;
    m_limit.stop();
    if (m_process == nullptr)
        return;
    QProcess* process = std::exchange(m_process, nullptr);
    process->disconnect(this);
    if (process->state() == QProcess::NotRunning) {
        process->deleteLater();
        return;
    }
    // Gone once it has ended; nothing waits for it.
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    killSession(*process);
}

void SshWakeRelay::readOutput() {
    const QByteArray text = m_process->readAllStandardOutput();
    m_output += text.first(std::min(text.size(), MaxOutput - m_output.size()));
}

void SshWakeRelay::readErrors() {
    m_errors += m_process->readAllStandardError();
    if (m_errors.size() > MaxErrors)
        m_errors = m_errors.last(MaxErrors);
}

void SshWakeRelay::processEnded(int exitCode, QProcess::ExitStatus status) {
    readOutput();
    readErrors();
    RelayExit exit;
    exit.state =
        status == QProcess::NormalExit ? RelayExit::State::Exited : RelayExit::State::Crashed;
    exit.exitCode = exitCode;
    exit.output = m_output;
    exit.lastErrorLine = lastLine(m_errors);
    tell(exit);
}

void SshWakeRelay::startFailed(QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart)
        return;
    RelayExit exit;
    exit.state = RelayExit::State::NotStarted;
    exit.failure = m_process->errorString();
    tell(exit);
}

// The relay has not answered in time: ssh and what it started are ended
// (by stop(), from tell()) and the wake fails.
void SshWakeRelay::limitPassed() {
    RelayExit exit;
    exit.state = RelayExit::State::TimedOut;
    exit.limitSeconds = m_limitSeconds;
    tell(exit);
}

void SshWakeRelay::tell(const RelayExit& exit) {
    stop();
    emit finished(exit);
}
