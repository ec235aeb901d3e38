#include "platform/LinuxEchoPinger.h"

#include "core/Exception.h"
#include "platform/EchoSocket.h"
#include "platform/PingStatus.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace {

QString statusText(PingStatus status) {
    return QString::fromStdString(PingStatusText(status));
}

} // namespace

LinuxEchoPinger::LinuxEchoPinger(QObject* parent) : EchoPinger(parent) {
    FTimeout.setSingleShot(true);
    // A coarse timer may fire up to 5 % early.
    FTimeout.setTimerType(Qt::PreciseTimer);
    connect(&FTimeout, &QTimer::timeout, this, &LinuxEchoPinger::timeOut);
}

LinuxEchoPinger::~LinuxEchoPinger() {
    // The notifier goes before the socket it watches.
    FReadable.reset();
}

bool LinuxEchoPinger::isRaw() const {
    return FSocket != nullptr && FSocket->isRaw();
}

void LinuxEchoPinger::open() {
    if (FSocket != nullptr)
        return;
    FSocket = std::make_unique<EchoSocket>();
    FReadable = std::make_unique<QSocketNotifier>(FSocket->handle(), QSocketNotifier::Read);
    FReadable->setEnabled(false);
    connect(FReadable.get(), &QSocketNotifier::activated, this, &LinuxEchoPinger::readAnswer);
}

void LinuxEchoPinger::ping(std::uint32_t address, std::uint16_t dataSize, std::uint8_t ttl,
                           int timeoutMs) {
    cancel();
    if (address == INADDR_BROADCAST) {
        finishLater(statusText(PingStatus::BadDestination));
        return;
    }
    try {
        open();
        if (address == INADDR_ANY) {
            // 0.0.0.0 is no computer; the system would deliver it to this one.
            finishLater(statusText(PingStatus::BadDestination));
            return;
        }
        if (const std::optional<PingStatus> refused =
                FSocket->send(htonl(address), dataSize, ttl)) {
            finishLater(statusText(*refused));
            return;
        }
    } catch (const Exception& error) {
        finishLater(error.Message(), true);
        return;
    }
    FReadable->setEnabled(true);
    FTimeout.start(timeoutMs);
}

void LinuxEchoPinger::cancel() {
    ++FRequest;
    FTimeout.stop();
    if (FReadable != nullptr)
        FReadable->setEnabled(false);
}

void LinuxEchoPinger::readAnswer() {
    if (const std::optional<EchoAnswer> answer = FSocket->readAnswer())
        finish(*answer);
}

void LinuxEchoPinger::timeOut() {
    // An answer that came in time may still wait behind other events.
    if (const std::optional<EchoAnswer> answer = FSocket->readAnswer()) {
        finish(*answer);
        return;
    }
    EchoAnswer none;
    none.status = PingStatus::RequestTimedOut;
    finish(none);
}

void LinuxEchoPinger::finish(const EchoAnswer& answer) {
    cancel();
    EchoOutcome outcome;
    outcome.replied = answer.status == PingStatus::Success;
    outcome.from = ntohl(answer.from);
    outcome.roundTripMs = answer.roundTripMs;
    outcome.dataSize = answer.dataSize;
    outcome.ttl = answer.ttl;
    if (!outcome.replied)
        outcome.failure = statusText(answer.status);
    emit finished(outcome);
}

void LinuxEchoPinger::finishLater(const QString& failure, bool cannotPing) {
    EchoOutcome outcome;
    outcome.failure = failure;
    outcome.cannotPing = cannotPing;
    QMetaObject::invokeMethod(
        this,
        [this, outcome, request = FRequest] {
            if (request == FRequest)
                emit finished(outcome);
        },
        Qt::QueuedConnection);
}
