#include "platform/TerminationSignals.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> HandledSignals{SIGTERM, SIGHUP, SIGINT};

// The pipe's write end as the handler sees it: a signal handler reaches no
// object, only what is global. -1 while no object handles the signals.
int SignalPipe = -1;

extern "C" void onTerminationSignal(int signalNumber) {
    const int savedErrno = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = write(SignalPipe, &number, 1);
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    static_assert(HandledSignals.size() == std::tuple_size_v<decltype(m_previousActions)>);
    Q_ASSERT_X(SignalPipe < 0, "TerminationSignals", "only one may exist at a time");
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) {
        m_error = errno;
        return;
    }
    m_pipeRead.reset(fds[0]);
    m_pipeWrite.reset(fds[1]);
    SignalPipe = m_pipeWrite.get();

    m_readable.start(m_pipeRead.get(), this, [this] { readPipe(); });

    struct sigaction action = {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // After the first delivery the default action returns, so a second
    // signal still ends a program that no longer answers.
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        sigaction(HandledSignals[i], &action, &m_previousActions[i]);
}

// The handlers go before the pipe they write to.
TerminationSignals::~TerminationSignals() {
    if (m_error != 0)
        return;
    for (std::size_t i = 0; i < HandledSignals.size(); ++i)
        sigaction(HandledSignals[i], &m_previousActions[i], nullptr);
    m_readable.stop();
    SignalPipe = -1;
}

void TerminationSignals::readPipe() {
    unsigned char number = 0;
    while (read(m_pipeRead.get(), &number, 1) == 1)
        emit received(number);
}
