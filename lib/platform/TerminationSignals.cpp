#include "platform/TerminationSignals.h"

#include "core/Exception.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGHUP, SIGINT};

// The self-pipe: the handler only writes the signal's number into it.
int PipeRead = -1;
int PipeWrite = -1;
std::array<struct sigaction, HandledSignals.size()> PreviousActions{};

extern "C" void OnTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(PipeWrite, &number, 1);
    errno = savedErrno;
}

} // namespace

TTerminationSignals::TTerminationSignals(QObject* parent) : QObject(parent) {
    if (PipeRead >= 0)
        throw Exception("Termination Signals Already Handled");
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
        throw Exception("Cannot Create Signal Pipe");
    PipeRead = fds[0];
    PipeWrite = fds[1];

    FNotifier = new QSocketNotifier(PipeRead, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, &TTerminationSignals::ReadPipe);

    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // After the first delivery the default action returns, so a second
    // signal still ends a program that no longer answers.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        sigaction(HandledSignals[i], &action, &PreviousActions[i]);
}

TTerminationSignals::~TTerminationSignals() {
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        sigaction(HandledSignals[i], &PreviousActions[i], nullptr);
    delete FNotifier;
    close(PipeRead);
    close(PipeWrite);
    PipeRead = PipeWrite = -1;
}

void TTerminationSignals::ReadPipe() {
    unsigned char number = 0;
    while (read(PipeRead, &number, 1) == 1)
        emit Received(number);
}
