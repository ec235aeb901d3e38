/*
 * Runs one echo request from start to end in the calling thread. Ping checks the address, opens
 * the socket if needed, sends, and lets awaitAnswer poll until an answer or the deadline. FReply
 * and FErrorCode carry the outcome, and are set before finish raises the signal, so a slot can
 * read them.
 */
#include "platform/TPing.h"

#include "platform/ESocketException.h"
#include "platform/EchoSocket.h"

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>

namespace {

std::int64_t monotonicNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TPing::TPing(QObject* parent) : QObject(parent) {}

// Defined here, where EchoSocket is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
TPing::~TPing() = default;

void TPing::Open() {
    // An open socket is kept, so repeated pings share one until Close.
    if (!IsOpen())
        FSocket = std::make_unique<EchoSocket>();
}

void TPing::Close() {
    FSocket.reset();
}

bool TPing::IsRaw() const {
    return FSocket != nullptr && FSocket->isRaw();
}

std::string TPing::ErrorString() const {
    return PingStatusText(FErrorCode);
}

void TPing::finish(int replies) {
    emit OnEchoReply(this, replies);
}

bool TPing::Ping() {
    // Reset first, so that no path out of here leaves the previous request's answer behind.
    FReply = TPingReply{};
    FErrorCode = PingStatus::Success;
    in_addr destination{};
    if (::inet_pton(AF_INET, FAddress.c_str(), &destination) != 1 ||
        destination.s_addr == htonl(INADDR_BROADCAST)) {
        FErrorCode = PingStatus::BadDestination;
        return false;
    }
    Open();
    if (destination.s_addr == htonl(INADDR_ANY)) {
        // 0.0.0.0 is no computer; the system would deliver it to this one.
        FErrorCode = FReply.Status = PingStatus::BadDestination;
        finish(0);
        return true;
    }

    // Taken before sending, so the time spent in send counts towards the time-out.
    const std::int64_t deadline = monotonicNanoseconds() + std::int64_t(FTimeout) * 1000000;
    const std::optional<PingStatus> refused =
        FSocket->send(destination.s_addr, FSize, FTTL, (FFlags & FlagDontFragment) != 0);
    if (refused == PingStatus::BadDestination) {
        // A broadcast address: nothing was sent.
        FErrorCode = PingStatus::BadDestination;
        return false;
    }
    // Any other refusal counts as a finished request: the signal reports 0 replies and the result
    // is true.
    if (refused) {
        FErrorCode = FReply.Status = *refused;
        finish(0);
        return true;
    }
    if (!awaitAnswer(deadline))
        FErrorCode = FReply.Status = PingStatus::RequestTimedOut;
    // An ICMP error is also an answer, but only Success counts as a reply.
    finish(FReply.Status == PingStatus::Success ? 1 : 0);
    return true;
}

bool TPing::awaitAnswer(std::int64_t deadline) {
    for (;;) {
        // Read before the clock is checked, so an answer that is already waiting is taken even if
        // the deadline has just passed.
        if (const std::optional<EchoAnswer> answer = FSocket->readAnswer()) {
            FReply.Address = answer->from;
            FReply.RTT = answer->roundTripMs;
            FReply.DataSize = answer->dataSize;
            FReply.TTL = answer->ttl;
            FReply.Status = FErrorCode = answer->status;
            return true;
        }
        const std::int64_t remaining = deadline - monotonicNanoseconds();
        if (remaining <= 0)
            return false;
        pollfd watch{FSocket->handle(), POLLIN, 0};
        // Rounded up to whole milliseconds: 1500000 ns waits 2 ms. Rounding down would make the
        // last fraction a busy loop of zero waits.
        const int waitMs = static_cast<int>((remaining + 999999) / 1000000);
        if (::poll(&watch, 1, waitMs) < 0 && errno != EINTR) // EINTR: a signal; wait on
            throw ESocketException("Waiting for the echo reply failed: " + SocketErrorDesc(errno));
    }
}
