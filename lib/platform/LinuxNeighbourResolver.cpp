/*
 * Finds the link address of one IPv4 address at a time, either with ARP requests from a packet
 * socket or by making the kernel resolve it and judging its neighbour table. resolve() checks the
 * route first, which may already settle the answer, and otherwise starts one of the two paths.
 * Both end in conclude(), which stops the timers and watches and queues the answer, so answered()
 * is not emitted from inside resolve(). m_active tells whether a resolution is under way, m_run
 * whether a queued answer still counts.
 */
#include "platform/LinuxNeighbourResolver.h"

#include "platform/KernelRouting.h"

#include <cerrno>

#include <linux/rtnetlink.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

} // namespace

LinuxNeighbourResolver::LinuxNeighbourResolver(ArpMechanism mechanism, QObject* parent)
    : NeighbourResolver(parent), m_mechanism(mechanism) {
    // A coarse timer may fire 5 % early: the requests keep their full interval.
    m_requestTimer.setTimerType(Qt::PreciseTimer);
    m_requestTimer.setInterval(ArpRequestInterval);
    m_deadline.setTimerType(Qt::PreciseTimer);
    m_deadline.setSingleShot(true);
    // Only the kernel path starts this timer; the packet socket path ends by counting its
    // requests.
    m_deadline.setInterval(KernelResolutionWait);
    connect(&m_requestTimer, &QTimer::timeout, this, &LinuxNeighbourResolver::requestTimeUp);
    connect(&m_deadline, &QTimer::timeout, this,
            [this] { conclude(neighbourOutcome(Outcome::NoAnswer)); });
}

LinuxNeighbourResolver::~LinuxNeighbourResolver() {
    stop();
}

void LinuxNeighbourResolver::resolve(std::uint32_t address) {
    cancel();
    // Set before the route check, since conclude() ignores an answer while this is false.
    m_active = true;
    m_target = ipv4Octets(address);
    if (std::optional<NeighbourAnswer> answer = checkArpRoute(m_target, m_route)) {
        conclude(*answer);
        return;
    }
    if (m_mechanism == ArpMechanism::Kernel)
        startKernel();
    else
        startPacketSocket();
}

void LinuxNeighbourResolver::cancel() {
    stop();
    // Drops an answer that conclude() has queued but not yet delivered; stop() alone would let it
    // through.
    m_run.cancel();
}

NeighbourAnswer LinuxNeighbourResolver::cachedEntry(std::uint32_t address) {
    std::vector<NeighbourEntry> entries;
    if (const int error = readNeighbourTable(entries))
        return permissionDenied(error) ? neighbourOutcome(Outcome::Unsupported)
                                       : neighbourOutcome(Outcome::Failed, error);
    const std::array<std::uint8_t, 4> target = ipv4Octets(address);
    // Entries still being resolved, failed or without state hold no address.
    for (const NeighbourEntry& entry : entries)
        if (entry.address == target && neighbourHoldsAddress(entry.state))
            return neighbourFound(linkAddressOf(entry));
    return neighbourOutcome(Outcome::NoAnswer);
}

std::uint32_t LinuxNeighbourResolver::linkBroadcast(std::uint32_t address) {
    return linkBroadcastAddress(ipv4Octets(address));
}

void LinuxNeighbourResolver::startPacketSocket() {
    if (!m_arpSocket)
        m_arpSocket = std::make_unique<ArpSocket>();
    if (std::optional<NeighbourAnswer> answer = m_arpSocket->open(m_target, m_route)) {
        // Only the automatic mechanism falls back to the kernel; a packet socket asked for
        // explicitly reports Unsupported.
        if (answer->outcome == Outcome::Unsupported && m_mechanism == ArpMechanism::Automatic)
            startKernel();
        else
            conclude(*answer);
        return;
    }
    watch(m_arpSocket->handle(), &LinuxNeighbourResolver::readReplies);
    m_requestsSent = 0;
    sendRequest();
    // A failed first request has concluded already, and the timer must not run on after that.
    if (m_active)
        m_requestTimer.start();
}

void LinuxNeighbourResolver::sendRequest() {
    if (const int error = m_arpSocket->sendRequest()) {
        conclude(neighbourOutcome(Outcome::Failed, error));
        return;
    }
    ++m_requestsSent;
}

// One interval after each request: the next request, or silence after the last.
void LinuxNeighbourResolver::requestTimeUp() {
    // Were ArpRequests 3, the first two timeouts would send requests two and three, and the third
    // would conclude NoAnswer.
    if (m_requestsSent >= ArpRequests)
        conclude(neighbourOutcome(Outcome::NoAnswer));
    else
        sendRequest();
}

void LinuxNeighbourResolver::readReplies() {
    if (std::optional<NeighbourAnswer> answer = m_arpSocket->readReplies())
        conclude(*answer);
}

// Subscribed to the kernel's neighbour changes before the datagram that
// starts the resolution, and the table read once after it: no change
// between the two goes unseen.
void LinuxNeighbourResolver::startKernel() {
    int error = m_changes.start(
        this, [this](const std::vector<NeighbourEntry>& entries, bool) { judge(entries); },
        [this](int failure) { conclude(neighbourOutcome(Outcome::Failed, failure)); });
    if (error == 0)
        error = startKernelResolution(m_target);
    if (error != 0) {
        conclude(neighbourOutcome(Outcome::Failed, error));
        return;
    }
    m_verdict.emplace(m_route.outIfIndex, m_target);
    // Runs before the table is read, because that read may conclude and stop() must then find the
    // timer to stop it.
    m_deadline.start();
    judgeTable();
}

void LinuxNeighbourResolver::judgeTable() {
    std::vector<NeighbourEntry> entries;
    if (const int error = readNeighbourTable(entries))
        conclude(neighbourOutcome(Outcome::Failed, error));
    else
        judge(entries);
}

void LinuxNeighbourResolver::judge(const std::vector<NeighbourEntry>& entries) {
    if (std::optional<NeighbourAnswer> answer = m_verdict->judge(entries))
        conclude(*answer);
}

void LinuxNeighbourResolver::watch(int handle, void (LinuxNeighbourResolver::*read)()) {
    m_readable.start(handle, this, [this, read] { (this->*read)(); });
}

// The first answer wins: later ones find m_active false. The answer is copied into the queued
// call, as the caller's object is gone by then.
void LinuxNeighbourResolver::conclude(const NeighbourAnswer& answer) {
    if (!m_active)
        return;
    stop();
    QMetaObject::invokeMethod(
        this,
        [this, run = m_run.current(), answer] {
            if (m_run.isCurrent(run))
                emit answered(answer);
        },
        Qt::QueuedConnection);
}

// Leaves m_run alone, or conclude() would discard its own answer.
void LinuxNeighbourResolver::stop() {
    m_active = false;
    m_requestTimer.stop();
    m_deadline.stop();
    // Hears nothing more from now on, even from the callback under way.
    m_readable.stop();
    // The packet socket stays open for the next resolution (see ArpSocket).
    m_changes.stop();
    // judge() uses the verdict unchecked, so it goes only after the change callbacks have stopped.
    m_verdict.reset();
}
