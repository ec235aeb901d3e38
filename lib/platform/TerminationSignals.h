// Turns SIGTERM, SIGHUP and SIGINT (a logout, kill, Ctrl+C) into a Qt
// signal delivered through the event loop, so the program can close its
// window the normal way and keep its settings.
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/SocketWatch.h"

#include <QObject>

#include <array>
#include <csignal>

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // Installs the handlers; only one object may exist at a time. Each
    // handler acts once: a second signal of the same kind ends the program
    // the system's way, should it no longer answer. Where the signal pipe
    // cannot be made, no handler is installed and error() tells why.
    explicit TerminationSignals(QObject* parent = nullptr);
    // Restores the handlers that were in place before.
    ~TerminationSignals() override;

    // The errno value of the pipe that could not be made; 0 once installed.
    int error() const { return m_error; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    // The self-pipe: the handler only writes the signal's number into it.
    FileDescriptor m_pipeRead;
    FileDescriptor m_pipeWrite;
    std::array<struct sigaction, 3> m_previousActions{};
    SocketWatch m_readable;
    int m_error = 0;
};
