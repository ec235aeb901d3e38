#include "platform/LinuxNeighbourResolver.h"

#include "platform/KernelRouting.h"
#include "platform/NetlinkSocket.h"

#include <QSocketNotifier>

#include <cerrno>

#include <linux/rtnetlink.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

} // namespace

LinuxNeighbourResolver::LinuxNeighbourResolver(TArpMechanism mechanism, QObject* parent)
    : NeighbourResolver(parent), FMechanism(mechanism) {
    // A coarse timer may fire 5 % early: the requests keep their full interval.
    FRequestTimer.setTimerType(Qt::PreciseTimer);
    FRequestTimer.setInterval(ArpRequestInterval);
    FDeadline.setTimerType(Qt::PreciseTimer);
    FDeadline.setSingleShot(true);
    FDeadline.setInterval(KernelResolutionWait);
    connect(&FRequestTimer, &QTimer::timeout, this, &LinuxNeighbourResolver::requestTimeUp);
    connect(&FDeadline, &QTimer::timeout, this,
            [this] { conclude(NeighbourOutcome(Outcome::NoAnswer)); });
}

LinuxNeighbourResolver::~LinuxNeighbourResolver() {
    stop();
}

void LinuxNeighbourResolver::resolve(std::uint32_t address) {
    cancel();
    FActive = true;
    FTarget = IPv4Octets(address);
    if (std::optional<NeighbourAnswer> answer = CheckArpRoute(FTarget, FRoute)) {
        conclude(*answer);
        return;
    }
    if (FMechanism == TArpMechanism::Kernel)
        startKernel();
    else
        startPacketSocket();
}

void LinuxNeighbourResolver::cancel() {
    stop();
    ++FRun;
}

NeighbourAnswer LinuxNeighbourResolver::cachedEntry(std::uint32_t address) {
    std::vector<TNeighbourEntry> entries;
    if (const int error = ReadNeighbourTable(entries))
        return PermissionDenied(error) ? NeighbourOutcome(Outcome::Unsupported)
                                       : NeighbourOutcome(Outcome::Failed, error);
    const std::array<std::uint8_t, 4> target = IPv4Octets(address);
    // Entries still being resolved, failed or without state hold no address.
    for (const TNeighbourEntry& entry : entries)
        if (entry.Address == target && NeighbourHoldsAddress(entry.State))
            return NeighbourFound(LinkAddressOf(entry));
    return NeighbourOutcome(Outcome::NoAnswer);
}

std::uint32_t LinuxNeighbourResolver::linkBroadcast(std::uint32_t address) {
    return LinkBroadcastAddress(IPv4Octets(address));
}

void LinuxNeighbourResolver::startPacketSocket() {
    if (!FArpSocket)
        FArpSocket = std::make_unique<TArpSocket>();
    if (std::optional<NeighbourAnswer> answer = FArpSocket->Open(FTarget, FRoute)) {
        if (answer->outcome == Outcome::Unsupported && FMechanism == TArpMechanism::Automatic)
            startKernel();
        else
            conclude(*answer);
        return;
    }
    watch(FArpSocket->Handle(), &LinuxNeighbourResolver::readReplies);
    FRequestsSent = 0;
    sendRequest();
    if (FActive)
        FRequestTimer.start();
}

void LinuxNeighbourResolver::sendRequest() {
    if (const int error = FArpSocket->SendRequest()) {
        conclude(NeighbourOutcome(Outcome::Failed, error));
        return;
    }
    ++FRequestsSent;
}

// One interval after each request: the next request, or silence after the last.
void LinuxNeighbourResolver::requestTimeUp() {
    if (FRequestsSent >= ArpRequests)
        conclude(NeighbourOutcome(Outcome::NoAnswer));
    else
        sendRequest();
}

void LinuxNeighbourResolver::readReplies() {
    if (std::optional<NeighbourAnswer> answer = FArpSocket->ReadReplies())
        conclude(*answer);
}

// Subscribed to the kernel's neighbour changes before the datagram that
// starts the resolution, and the table read once after it: no change
// between the two goes unseen.
void LinuxNeighbourResolver::startKernel() {
    FChanges = std::make_unique<NetlinkSocket>();
    int error = FChanges->open();
    if (error == 0)
        error = FChanges->subscribe(RTNLGRP_NEIGH);
    if (error == 0)
        error = StartKernelResolution(FTarget);
    if (error != 0) {
        conclude(NeighbourOutcome(Outcome::Failed, error));
        return;
    }
    watch(FChanges->handle(), &LinuxNeighbourResolver::readNeighbourChanges);
    FVerdict.emplace(FRoute.OutIfIndex, FTarget);
    FDeadline.start();
    judgeTable();
}

void LinuxNeighbourResolver::judgeTable() {
    std::vector<TNeighbourEntry> entries;
    if (const int error = ReadNeighbourTable(entries))
        conclude(NeighbourOutcome(Outcome::Failed, error));
    else if (std::optional<NeighbourAnswer> answer = FVerdict->Judge(entries))
        conclude(*answer);
}

void LinuxNeighbourResolver::readNeighbourChanges() {
    std::vector<std::uint8_t> datagram;
    while (FActive) {
        const int error = FChanges->receive(datagram);
        if (error == EAGAIN) // every change queued is read
            return;
        if (error == ENOBUFS) { // changes were lost: the table tells where they led
            judgeTable();
            continue;
        }
        if (error != 0) {
            conclude(NeighbourOutcome(Outcome::Failed, error));
            return;
        }
        // Changes carry sequence number 0. A malformed datagram tells
        // nothing; the deadline still ends the wait.
        std::vector<TNeighbourEntry> entries;
        int answer = 0;
        if (ParseNeighbourDump(datagram.data(), datagram.size(), 0, entries, answer) ==
            TNetlinkStatus::Malformed)
            continue;
        if (std::optional<NeighbourAnswer> verdict = FVerdict->Judge(entries))
            conclude(*verdict);
    }
}

void LinuxNeighbourResolver::watch(int handle, void (LinuxNeighbourResolver::*read)()) {
    FNotifier = new QSocketNotifier(handle, QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, read);
}

void LinuxNeighbourResolver::conclude(const NeighbourAnswer& answer) {
    if (!FActive)
        return;
    stop();
    const std::uint64_t run = FRun;
    QMetaObject::invokeMethod(
        this,
        [this, run, answer] {
            if (run == FRun)
                emit answered(answer);
        },
        Qt::QueuedConnection);
}

void LinuxNeighbourResolver::stop() {
    FActive = false;
    FRequestTimer.stop();
    FDeadline.stop();
    // The notifier may be the sender of the signal being handled: it goes
    // later, but hears nothing more from now on.
    if (FNotifier != nullptr) {
        FNotifier->setEnabled(false);
        FNotifier->disconnect(this);
        FNotifier->deleteLater();
        FNotifier = nullptr;
    }
    // The packet socket stays open for the next resolution (see TArpSocket).
    FChanges.reset();
    FVerdict.reset();
}
