/*
 * Runs one ping at a time on the event loop. ping() withdraws the request before it, opens the
 * socket if need be, sends, then starts the read watch and the timer; an answer or the time-out
 * ends in finish(). Outcomes known without a request going out take finishLater(), which emits
 * from the event loop and not from within ping().
 */
#include "platform/LinuxEchoPinger.h"

#include "core/EchoStatusText.h"
#include "platform/EchoSocket.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>

LinuxEchoPinger::LinuxEchoPinger(QObject* parent) : EchoPinger(parent) {
    m_timeout.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    m_timeout.setTimerType(Qt::PreciseTimer);
    connect(&m_timeout, &QTimer::timeout, this, &LinuxEchoPinger::timeOut);
}

// Defined here, where EchoSocket is a complete type, as unique_ptr needs to delete it.
LinuxEchoPinger::~LinuxEchoPinger() = default;

bool LinuxEchoPinger::isRaw() const {
    return m_socket != nullptr && m_socket->isRaw();
}

std::optional<QString> LinuxEchoPinger::open() {
    if (m_socket != nullptr)
        return std::nullopt;
    QString failure;
    m_socket = EchoSocket::open(failure);
    if (m_socket == nullptr)
        return failure;
    m_readable.start(m_socket->handle(), this, [this] { readAnswer(); });
    // Stays off until ping() has a request out.
    m_readable.setEnabled(false);
    return std::nullopt;
}

void LinuxEchoPinger::ping(std::uint32_t address, std::uint16_t dataSize, std::uint8_t ttl,
                           int timeoutMs) {
    cancel();
    if (address == INADDR_BROADCAST) {
        finishLater(badDestinationStatusText());
        return;
    }
    if (const std::optional<QString> failure = open()) {
        // No socket: a second try would fare no better.
        EchoOutcome unusable;
        unusable.failure = *failure;
        unusable.cannotPing = true;
        finishLater(unusable);
        return;
    }
    // Checked after open(), so a socket that cannot be opened is reported first, even for 0.0.0.0.
    if (address == INADDR_ANY) {
        // 0.0.0.0 is no computer; the system would deliver it to this one.
        finishLater(badDestinationStatusText());
        return;
    }
    if (const std::optional<EchoOutcome> refused = m_socket->send(htonl(address), dataSize, ttl)) {
        finishLater(*refused);
        return;
    }
    m_readable.setEnabled(true);
    m_timeout.start(timeoutMs);
}

void LinuxEchoPinger::cancel() {
    m_request.cancel();
    m_timeout.stop();
    m_readable.setEnabled(false);
}

// Without an answer among the messages read, watch and timer simply run on.
void LinuxEchoPinger::readAnswer() {
    if (const std::optional<EchoOutcome> answer = m_socket->readAnswer())
        finish(*answer);
}

void LinuxEchoPinger::timeOut() {
    // An answer that came in time may still wait behind other events.
    if (const std::optional<EchoOutcome> answer = m_socket->readAnswer()) {
        finish(*answer);
        return;
    }
    EchoOutcome none;
    none.failure = timedOutStatusText();
    finish(none);
}

void LinuxEchoPinger::finish(const EchoOutcome& outcome) {
    // Must come before the signal: a slot may call ping() at once, and a later cancel() would stop
    // that new request.
    cancel();
    emit finished(outcome);
}

void LinuxEchoPinger::finishLater(const EchoOutcome& outcome) {
    // The lambda keeps the request current now, so a cancel() or ping() before it runs silences
    // it.
    QMetaObject::invokeMethod(
        this,
        [this, outcome, request = m_request.current()] {
            if (m_request.isCurrent(request))
                emit finished(outcome);
        },
        Qt::QueuedConnection);
}

void LinuxEchoPinger::finishLater(const QString& failure) {
    EchoOutcome outcome;
    outcome.failure = failure;
    finishLater(outcome);
}
