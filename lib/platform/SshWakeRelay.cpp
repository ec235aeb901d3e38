#include "platform/SshWakeRelay.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// Enough of standard error for its last line.
constexpr qsizetype MaxErrors = 4096;

QString lastLine(const QByteArray& text) {
    const QList<QByteArray> lines = text.trimmed().split('\n');
    return lines.isEmpty() ? QString() : QString::fromLocal8Bit(lines.last().trimmed());
}

} // namespace

SshWakeRelay::SshWakeRelay(QObject* parent) : WakeRelay(parent) {}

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
    // Never a question on a terminal: no input at all.
    m_process->setStandardInputFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &SshWakeRelay::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &SshWakeRelay::readErrors);
    connect(m_process, &QProcess::finished, this, &SshWakeRelay::processEnded);
    connect(m_process, &QProcess::errorOccurred, this, &SshWakeRelay::startFailed);
    m_process->start(ssh, arguments);
}

void SshWakeRelay::stop() {
    ++m_run;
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
    process->kill();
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

void SshWakeRelay::tell(const RelayExit& exit) {
    stop();
    emit finished(exit);
}
