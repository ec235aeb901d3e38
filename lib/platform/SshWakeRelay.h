// A wake through a relay over ssh: the ssh found on PATH, run without a
// terminal, a password or standard input, asks the relay's lanrouse to wake
// the computer (core/WakeRelay.h). Nothing waits for it: its end comes from
// QProcess's signals, or from a timer once its time limit has passed. ssh
// runs in a session of its own, so that stop() and the limit end it with
// everything it started (a ProxyCommand, a hung child) at once.
#pragma once

#include "core/WakeRelay.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

class SshWakeRelay : public WakeRelay {
    Q_OBJECT
public:
    // How long ssh may take to connect; the wake and its wait are the relay's.
    static constexpr int ConnectTimeoutSeconds = 10;
    // What a relay may take beyond the connection, its repeats and its wait
    // (its lanrouse starting, a slow link) before it is given up.
    static constexpr int AnswerMarginSeconds = 15;
    // More than a result's lines is no result: the rest is dropped.
    static constexpr qsizetype MaxOutput = 64 * 1024;

    explicit SshWakeRelay(QObject* parent = nullptr);
    ~SshWakeRelay() override;

    // ssh's arguments for this wake: its options, "--", the destination's
    // user@host and the relay's command.
    static QStringList sshArguments(const RelayWake& wake);
    // How long a wake may run before ssh is ended and it fails:
    // ConnectTimeoutSeconds, the time its repeats take (rounded up), its
    // wait and AnswerMarginSeconds.
    static int answerLimitSeconds(const RelayWake& wake);

    void start(const RelayWake& wake) override;
    void stop() override;

private:
    void readOutput();
    void readErrors();
    void processEnded(int exitCode, QProcess::ExitStatus status);
    void startFailed(QProcess::ProcessError error);
    void limitPassed();
    void tell(const RelayExit& exit);

    QProcess* m_process = nullptr;
    QTimer m_limit;
    int m_limitSeconds = 0;
    // Each start's number: a failure told later is dropped once stopped.
    quint64 m_run = 0;
    QByteArray m_output;
    QByteArray m_errors; // the end of standard error, for its last line
};
