#include "platform/LinuxNeighbourSweep.h"

#include "platform/KernelRouting.h"
#include "platform/NetlinkSocket.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

// The pace timer's period: each tick sends what has fallen due since the last.
constexpr int PaceTickMs = 5;
// After a stall of the event loop no more than this much is sent at once.
constexpr qint64 CatchUpUs = 20000;
// Notifications of a sweep of many addresses come in bursts.
constexpr int NotificationBuffer = 4 * 1024 * 1024;

int readLimit(const char* path, int fallback) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const int value = file.readLine(32).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

bool retryLater(int error) {
    return error == ENOBUFS || error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

} // namespace

int sweepResolutionBudget(int gcThresh2, int gcThresh3) {
    return std::max(8, std::min(gcThresh2 / 2, gcThresh3 / 4));
}

LinuxNeighbourSweep::LinuxNeighbourSweep(ArpMechanism mechanism, QObject* parent)
    : NeighbourSweep(parent), m_mechanism(mechanism) {
    m_pace.setTimerType(Qt::PreciseTimer);
    m_pace.setInterval(PaceTickMs);
    m_grace.setTimerType(Qt::PreciseTimer);
    m_grace.setSingleShot(true);
    m_grace.setInterval(SweepAnswerWaitMs);
    connect(&m_pace, &QTimer::timeout, this, &LinuxNeighbourSweep::tick);
    connect(&m_grace, &QTimer::timeout, this, &LinuxNeighbourSweep::graceOver);
}

LinuxNeighbourSweep::~LinuxNeighbourSweep() {
    stop();
}

bool LinuxNeighbourSweep::sendsOwnRequests() const {
    if (m_active)
        return m_ownRequests;
    switch (m_mechanism) {
    case ArpMechanism::PacketSocket:
        return true;
    case ArpMechanism::Kernel:
        return false;
    case ArpMechanism::Automatic:
        break;
    }
    if (!m_arpSockets.empty())
        return true;
    // Unbound, a packet socket has no receiver to unhook and closes at once.
    const FileDescriptor probe(::socket(AF_PACKET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    return probe.isValid();
}

void LinuxNeighbourSweep::start(const QList<ScanRange>& networks) {
    stop();
    m_active = true;
    m_networks = networks;
    m_spans.clear();
    m_own.assign(static_cast<std::size_t>(networks.size()), false);
    m_ownMacs.assign(static_cast<std::size_t>(networks.size()), MacAddress{});
    m_total = 0;
    for (qsizetype n = 0; n < networks.size(); ++n) {
        const int count = static_cast<int>(networks.at(n).hostCount()); // no more than a /16
        m_spans.push_back({networks.at(n).firstHost(), count, m_total});
        m_total += count;
        // This computer's own address answers with its interface's address.
        RouteAnswer route;
        const std::optional<NeighbourAnswer> own =
            checkArpRoute(ipv4Octets(networks.at(n).ownAddress), route);
        if (own && own->outcome == Outcome::Found && own->linkAddress.size() == 6) {
            m_own[static_cast<std::size_t>(n)] = true;
            std::memcpy(m_ownMacs[static_cast<std::size_t>(n)].data(), own->linkAddress.constData(),
                        6);
        }
    }
    m_marks.assign(static_cast<std::size_t>(m_total), Mark::Waiting);
    m_next = 0;
    m_probed = 0;
    m_probedReported = 0;
    m_unsentReported = false;

    int error = 0;
    m_ownRequests = m_mechanism != ArpMechanism::Kernel;
    if (m_ownRequests) {
        error = openPacketSockets();
        if (error == EPERM && m_mechanism == ArpMechanism::Automatic) {
            m_ownRequests = false;
            error = 0;
        }
    }
    if (!m_ownRequests && error == 0)
        error = openKernel();
    if (error != 0) {
        failLater(error);
        return;
    }
    m_clock.start();
    m_nextDueUs = 0;
    // The first requests leave from the event loop: nothing signals from here.
    m_pace.start();
}

// EPERM when this user may not open one, or a link does not speak Ethernet ARP.
int LinuxNeighbourSweep::openPacketSockets() {
    std::vector<unsigned> opened;
    for (const ScanRange& network : std::as_const(m_networks)) {
        const unsigned ifIndex = network.interfaceIndex;
        if (std::find(opened.begin(), opened.end(), ifIndex) != opened.end())
            continue;
        std::unique_ptr<ArpSocket>& socket = m_arpSockets[ifIndex];
        if (!socket)
            socket = std::make_unique<ArpSocket>();
        if (std::optional<NeighbourAnswer> refused = socket->bindTo(ifIndex)) {
            m_arpSockets.erase(ifIndex);
            return refused->outcome == Outcome::Unsupported ? EPERM : refused->error;
        }
        opened.push_back(ifIndex);
        m_readable.emplace_back().start(socket->handle(), this, [this] { readReplies(); });
    }
    return 0;
}

// Subscribed to the kernel's neighbour changes before the first datagram:
// no change that a datagram causes goes unseen.
int LinuxNeighbourSweep::openKernel() {
    if (const int error = m_changes.start(
            this,
            [this](const std::vector<NeighbourEntry>& entries, bool wholeTable) {
                judge(entries, wholeTable);
            },
            [this](int error) { fail(error); }, NotificationBuffer))
        return error;
    m_nudges.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!m_nudges)
        return errno;
    m_unresolved.clear();
    m_budget =
        sweepResolutionBudget(readLimit("/proc/sys/net/ipv4/neigh/default/gc_thresh2", 512),
                              readLimit("/proc/sys/net/ipv4/neigh/default/gc_thresh3", 1024));
    return 0;
}

void LinuxNeighbourSweep::stop() {
    m_run.cancel();
    m_active = false;
    m_pace.stop();
    m_grace.stop();
    // Hears nothing more from now on, even from the callback under way.
    m_readable.clear();
    m_changes.stop();
    m_nudges.reset();
    m_unresolved.clear();
    m_retry.clear();
}

void LinuxNeighbourSweep::tick() {
    const std::uint64_t run = m_run.current();
    const qint64 now = m_clock.nsecsElapsed() / 1000;
    m_nextDueUs = std::max(m_nextDueUs, now - CatchUpUs);
    if (!m_ownRequests) {
        // An address the kernel told nothing of for long is given up.
        const qint64 oldest = now / 1000 - SweepUnresolvedLimitMs;
        m_unresolved.removeIf([oldest](const auto& each) { return each.value() < oldest; });
    }
    while (m_nextDueUs <= now && !finishedSending()) {
        if (!m_ownRequests && m_unresolved.size() >= m_budget) {
            // Waiting for the kernel lends no credit for a burst later.
            m_nextDueUs = now;
            break;
        }
        const bool retried = !m_retry.empty();
        const int index = retried ? m_retry.front() : m_next;
        const int error = ask(index);
        if (!m_run.isCurrent(run))
            return;
        if (retryLater(error)) {
            if (!retried) {
                m_retry.push_front(index);
                ++m_next;
            }
            break;
        }
        if (error != 0) {
            fail(error);
            return;
        }
        if (retried)
            m_retry.pop_front();
        else
            ++m_next;
        ++m_probed;
        m_nextDueUs += SweepRequestIntervalUs;
    }
    reportProbed();
    if (!m_run.isCurrent(run))
        return;
    if (finishedSending()) {
        m_pace.stop();
        m_grace.start();
    }
}

int LinuxNeighbourSweep::ask(int index) {
    const auto span =
        std::upper_bound(m_spans.begin(), m_spans.end(), index,
                         [](int wanted, const Span& each) { return wanted < each.startIndex; }) -
        1;
    const std::size_t network = static_cast<std::size_t>(span - m_spans.begin());
    const ScanRange& on = m_networks.at(static_cast<qsizetype>(network));
    const Ipv4Address address = addressAt(index);
    if (address == on.ownAddress) {
        if (m_own[network])
            reportFound(index, m_ownMacs[network]);
        return 0;
    }
    if (m_ownRequests)
        return m_arpSockets[on.interfaceIndex]->sendRequestFor(on.ownAddress, address);

    const int error = sendKernelNudge(m_nudges.get(), address);
    if (error == 0) {
        if (m_marks[static_cast<std::size_t>(index)] == Mark::Waiting)
            m_marks[static_cast<std::size_t>(index)] = Mark::Asked;
        if (m_marks[static_cast<std::size_t>(index)] == Mark::Asked)
            m_unresolved.insert(index, m_clock.elapsed());
        return 0;
    }
    // A resolution that failed before is reported on the next datagram.
    if (error == EHOSTUNREACH || error == ENETUNREACH) {
        m_marks[static_cast<std::size_t>(index)] = Mark::Asked;
        return 0;
    }
    if (permissionDenied(error) || retryLater(error))
        return error;
    // Not sent: nothing can answer it, but the other addresses may be asked.
    reportUnsent(error);
    return 0;
}

void LinuxNeighbourSweep::readReplies() {
    const std::uint64_t run = m_run.current();
    std::vector<ArpReply> replies;
    for (const auto& [ifIndex, socket] : m_arpSockets) {
        replies.clear();
        if (const int error = socket->readAnyReplies(replies)) {
            fail(error);
            return;
        }
        for (const ArpReply& reply : replies) {
            // This computer's own address is told by its interface, never by
            // another host that claims it.
            const int index = indexOf(reply.senderIp, ifIndex);
            const bool own = std::any_of(
                m_networks.cbegin(), m_networks.cend(),
                [&reply](const ScanRange& each) { return each.ownAddress == reply.senderIp; });
            if (index >= 0 && !own && m_marks[static_cast<std::size_t>(index)] != Mark::Found)
                reportFound(index, reply.senderMac);
            if (!m_run.isCurrent(run))
                return;
        }
    }
}

// Entries of addresses not asked yet are left for their turn: only the
// answer to this sweep's own datagram counts. Any entry that holds an
// address (whatever the kernel did before) counts as found.
void LinuxNeighbourSweep::judge(const std::vector<NeighbourEntry>& entries, bool wholeTable) {
    const std::uint64_t run = m_run.current();
    QHash<int, qint64> seen;
    for (const NeighbourEntry& entry : entries) {
        const int index = indexOf(qFromBigEndian<Ipv4Address>(entry.address.data()), entry.ifIndex);
        if (index < 0 || m_marks[static_cast<std::size_t>(index)] != Mark::Asked)
            continue;
        if (neighbourHoldsAddress(entry.state) && entry.linkAddressLength == 6) {
            MacAddress mac{};
            std::copy_n(entry.linkAddress.begin(), mac.size(), mac.begin());
            m_unresolved.remove(index);
            reportFound(index, mac);
            if (!m_run.isCurrent(run))
                return;
        } else if ((entry.state & NUD_FAILED) != 0) {
            m_unresolved.remove(index);
        } else if (wholeTable && m_unresolved.contains(index)) {
            seen.insert(index, m_unresolved.value(index));
        }
    }
    // An address the table no longer holds failed and was collected.
    if (wholeTable)
        m_unresolved = seen;
}

void LinuxNeighbourSweep::reportFound(int index, const MacAddress& mac) {
    m_marks[static_cast<std::size_t>(index)] = Mark::Found;
    emit found(addressAt(index), mac, false);
}

void LinuxNeighbourSweep::graceOver() {
    const std::uint64_t run = m_run.current();
    if (!m_ownRequests) {
        // Addresses that answered without a change (an entry that was
        // complete already) show in the table.
        std::vector<NeighbourEntry> entries;
        if (const int error = readNeighbourTable(entries)) {
            fail(error);
            return;
        }
        judge(entries, true);
        if (!m_run.isCurrent(run))
            return;
    }
    stop();
    emit finished();
}

void LinuxNeighbourSweep::failLater(int error) {
    const std::uint64_t run = m_run.current();
    QMetaObject::invokeMethod(
        this,
        [this, run, error] {
            if (m_run.isCurrent(run))
                fail(error);
        },
        Qt::QueuedConnection);
}

void LinuxNeighbourSweep::fail(int error) {
    stop();
    emit failed(error);
}

void LinuxNeighbourSweep::reportUnsent(int error) {
    if (std::exchange(m_unsentReported, true))
        return;
    emit unsent(error);
}

void LinuxNeighbourSweep::reportProbed() {
    if (m_probed == m_probedReported)
        return;
    m_probedReported = m_probed;
    emit probed(m_probed);
}

Ipv4Address LinuxNeighbourSweep::addressAt(int index) const {
    const auto span =
        std::upper_bound(m_spans.begin(), m_spans.end(), index,
                         [](int wanted, const Span& each) { return wanted < each.startIndex; }) -
        1;
    return span->first + static_cast<Ipv4Address>(index - span->startIndex);
}

int LinuxNeighbourSweep::indexOf(Ipv4Address address, unsigned ifIndex) const {
    for (std::size_t n = 0; n < m_spans.size(); ++n) {
        const Span& span = m_spans[n];
        if (m_networks.at(static_cast<qsizetype>(n)).interfaceIndex == ifIndex &&
            address - span.first < static_cast<Ipv4Address>(span.count))
            return span.startIndex + static_cast<int>(address - span.first);
    }
    return -1;
}
