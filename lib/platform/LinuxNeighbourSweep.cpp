#include "platform/LinuxNeighbourSweep.h"

#include "platform/KernelRouting.h"
#include "platform/NetlinkSocket.h"
#include "platform/SocketMessage.h"

#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <linux/errqueue.h>
#include <linux/neighbour.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Outcome = NeighbourAnswer::Outcome;

// The pace timer's period, one request's: each tick sends what has fallen
// due since the last, so that requests leave one by one, not in bursts.
constexpr int PaceTickMs = SweepRequestIntervalUs / 1000;
// After a stall of the event loop no more than this much is sent at once.
constexpr qint64 CatchUpUs = 20000;
// Notifications of a sweep of many addresses come in bursts.
constexpr int NotificationBuffer = 4 * 1024 * 1024;
// How often the table is read while entries are unconfirmed: a confirmation
// by TCP traffic changes no state and sends no notification.
constexpr int CheckIntervalMs = 500;
// Beyond the kernel's own check of an entry, before it counts as lost.
constexpr qint64 CheckMarginMs = 1000;
// A confirmation age is a whole number of clock ticks, counted in jiffies.
constexpr qint64 JiffySlackMs = 10;

int readLimit(const QString& path, int fallback) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fallback;
    bool ok = false;
    const int value = file.readLine(32).trimmed().toInt(&ok);
    return ok && value > 0 ? value : fallback;
}

int readLimit(const char* path, int fallback) {
    return readLimit(QString::fromLatin1(path), fallback);
}

bool retryLater(int error) {
    return error == ENOBUFS || error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// An errno value that an ICMP error of an earlier datagram leaves pending on
// a socket with IP_RECVERR, to be told by the next send in place of its own.
bool maybeEarlierError(int error) {
    return error == ECONNREFUSED || error == EHOSTUNREACH || error == ENETUNREACH ||
           error == EHOSTDOWN || error == EPROTO;
}

// How long the kernel takes at most to check an entry a datagram found
// STALE: delay_first_probe_time, then ucast_solicit unicast requests
// retrans_time_ms apart.
qint64 kernelCheckMs(const QString& ifName) {
    const QString folder = QStringLiteral("/proc/sys/net/ipv4/neigh/%1/").arg(ifName);
    const qint64 delaySeconds = readLimit(folder + QStringLiteral("delay_first_probe_time"), 5);
    const qint64 unicast = readLimit(folder + QStringLiteral("ucast_solicit"), 3);
    const qint64 retransMs = readLimit(folder + QStringLiteral("retrans_time_ms"), 1000);
    return delaySeconds * 1000 + unicast * retransMs + CheckMarginMs;
}

// Reads the socket's error queue and what else waits, and appends the
// addresses whose own stack refused a datagram (ICMP port unreachable from
// the address it went to). 0, or the errno value of a failed read.
int readPortRefusals(int socket, std::vector<Ipv4Address>& refusedBy) {
    for (;;) {
        sockaddr_in destination{};
        char ignored[1];
        iovec part{ignored, sizeof ignored};
        char control[CMSG_SPACE(sizeof(sock_extended_err) + sizeof(sockaddr_in)) + 64];
        msghdr message = socketMessage(destination, part, control);
        if (::recvmsg(socket, &message, MSG_ERRQUEUE | MSG_DONTWAIT) < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                return errno;
            break;
        }
        for (cmsghdr* each = CMSG_FIRSTHDR(&message); each != nullptr;
             each = CMSG_NXTHDR(&message, each)) {
            if (each->cmsg_level != SOL_IP || each->cmsg_type != IP_RECVERR ||
                each->cmsg_len < CMSG_LEN(sizeof(sock_extended_err) + sizeof(sockaddr_in)))
                continue;
            sock_extended_err error{};
            std::memcpy(&error, CMSG_DATA(each), sizeof error);
            sockaddr_in offender{};
            std::memcpy(&offender, CMSG_DATA(each) + sizeof error, sizeof offender);
            // Unreachable errors the kernel makes itself (a failed
            // resolution) come from this computer's own address.
            if (error.ee_origin == SO_EE_ORIGIN_ICMP && error.ee_type == ICMP_DEST_UNREACH &&
                error.ee_code == ICMP_PORT_UNREACH && offender.sin_family == AF_INET &&
                offender.sin_addr.s_addr == destination.sin_addr.s_addr)
                refusedBy.push_back(ntohl(destination.sin_addr.s_addr));
        }
    }
    // Anything sent back to the socket is not wanted either.
    char datagram[512];
    while (::recv(socket, datagram, sizeof datagram, MSG_DONTWAIT) >= 0 || errno == EINTR) {
    }
    return 0;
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
    m_check.setInterval(CheckIntervalMs);
    connect(&m_pace, &QTimer::timeout, this, &LinuxNeighbourSweep::tick);
    connect(&m_grace, &QTimer::timeout, this, &LinuxNeighbourSweep::graceOver);
    connect(&m_check, &QTimer::timeout, this, &LinuxNeighbourSweep::checkUnconfirmed);
    const long ticks = ::sysconf(_SC_CLK_TCK);
    if (ticks > 0 && ticks <= 1000)
        m_tickMs = static_cast<int>(1000 / ticks);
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
    m_askedNs.assign(static_cast<std::size_t>(m_total), 0);
    m_againNs.assign(static_cast<std::size_t>(m_total), 0);
    m_otherRequests.clear();
    m_replies.clear();
    m_again.clear();
    m_held.clear();
    m_unconfirmed.clear();
    m_next = 0;
    m_probed = 0;
    m_probedReported = 0;
    m_unsentReported = false;
    m_ignored = 0;
    m_answerWaitOver = false;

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
    m_startNs = arpClockNs();
    m_nextDueUs = 0;
    m_paceRecord.clear();
    // The first requests leave from the event loop: nothing signals from here.
    m_pace.start();
    if (!m_ownRequests)
        tellHeldLater();
}

// As soon as the event loop runs, with the first requests, so that the owner
// can ask their hosts while the sweep runs rather than after it.
void LinuxNeighbourSweep::tellHeldLater() {
    const std::uint64_t run = m_run.current();
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            QList<int> indexes = m_held.keys();
            std::sort(indexes.begin(), indexes.end());
            for (const int index : std::as_const(indexes)) {
                if (!m_run.isCurrent(run))
                    return;
                emit heldBefore(addressAt(index));
            }
        },
        Qt::QueuedConnection);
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
            socket = std::make_unique<ArpSocket>(ArpSocket::Sees::RequestsLeavingToo);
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
    // A host that refuses the datagram has answered: its refusal is queued.
    const int on = 1;
    if (::setsockopt(m_nudges.get(), SOL_IP, IP_RECVERR, &on, sizeof on) != 0)
        return errno;
    m_refusals.start(m_nudges.get(), this, [this] { readRefusals(); });
    m_unresolved.clear();
    m_budget =
        m_fixedBudget > 0
            ? m_fixedBudget
            : sweepResolutionBudget(readLimit("/proc/sys/net/ipv4/neigh/default/gc_thresh2", 512),
                                    readLimit("/proc/sys/net/ipv4/neigh/default/gc_thresh3", 1024));
    m_checkMs.clear();
    for (const ScanRange& network : std::as_const(m_networks))
        m_checkMs.push_back(kernelCheckMs(network.interfaceName));
    // The entries that hold a MAC address before the sweep asks anything.
    std::vector<NeighbourEntry> entries;
    if (const int error = readNeighbourTable(entries))
        return error;
    for (const NeighbourEntry& entry : entries) {
        const Ipv4Address address = qFromBigEndian<Ipv4Address>(entry.address.data());
        const int index = indexOf(address, entry.ifIndex);
        if (index < 0 || !neighbourHoldsAddress(entry.state) || entry.linkAddressLength != 6 ||
            address == m_networks.at(static_cast<qsizetype>(networkOf(index))).ownAddress)
            continue;
        Held held;
        std::copy_n(entry.linkAddress.begin(), held.mac.size(), held.mac.begin());
        held.state = entry.state;
        m_held.insert(index, held);
    }
    return 0;
}

void LinuxNeighbourSweep::stop() {
    m_run.cancel();
    m_active = false;
    m_pace.stop();
    m_grace.stop();
    m_check.stop();
    // Hears nothing more from now on, even from the callback under way.
    m_readable.clear();
    m_changes.stop();
    m_refusals.stop();
    m_nudges.reset();
    m_unresolved.clear();
    m_retry.clear();
    m_again.clear();
    m_unconfirmed.clear();
}

void LinuxNeighbourSweep::answeredElsewhere(std::uint32_t address) {
    if (!m_active || m_ownRequests)
        return;
    const int index = indexOf(address);
    const auto held = m_held.find(index);
    if (held != m_held.end())
        held->answered = true; // found plainly when it is
    if (m_unconfirmed.remove(index))
        finishWhenSettled();
}

void LinuxNeighbourSweep::endCheck(std::uint32_t address) {
    if (!m_active || m_ownRequests)
        return;
    if (m_unconfirmed.remove(indexOf(address)))
        finishWhenSettled();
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
    while (m_nextDueUs <= now) {
        bool wait = false;
        const std::optional<Request> request = nextRequest(now / 1000, wait);
        if (!request) {
            // Waiting lends no credit for a burst later.
            if (wait)
                m_nextDueUs = now;
            break;
        }
        const int error = ask(request->index);
        if (!m_run.isCurrent(run))
            return;
        if (retryLater(error)) {
            m_retry.push_front(*request);
            break;
        }
        if (error != 0) {
            fail(error);
            return;
        }
        if (!request->again)
            ++m_probed;
        if (m_paceRecorded)
            m_paceRecord.push_back({addressAt(request->index), m_nextDueUs, now});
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

// The first requests come first, then those asked again: the sweep sends
// the same number of requests either way, and each address asked again has
// had the longest wait for its first answer.
std::optional<LinuxNeighbourSweep::Request> LinuxNeighbourSweep::nextRequest(qint64 nowMs,
                                                                             bool& wait) {
    if (!m_ownRequests && m_unresolved.size() >= m_budget) {
        wait = true;
        return std::nullopt;
    }
    if (!m_retry.empty()) {
        const Request request = m_retry.front();
        m_retry.pop_front();
        return request;
    }
    if (m_next < m_total)
        return Request{m_next++, false};
    while (!m_again.empty()) {
        const auto [index, askedMs] = m_again.front();
        if (m_marks[static_cast<std::size_t>(index)] == Mark::Found) {
            m_again.pop_front();
            continue;
        }
        if (askedMs + SweepAnswerWaitMs > nowMs) {
            wait = true;
            return std::nullopt;
        }
        m_again.pop_front();
        return Request{index, true};
    }
    return std::nullopt;
}

int LinuxNeighbourSweep::ask(int index) {
    const std::size_t network = networkOf(index);
    const ScanRange& on = m_networks.at(static_cast<qsizetype>(network));
    const Ipv4Address address = addressAt(index);
    if (address == on.ownAddress) {
        if (m_own[network])
            reportFound(index, m_ownMacs[network]);
        return 0;
    }
    if (!m_ownRequests)
        return nudge(index);
    const std::int64_t leavesNs = arpClockNs();
    if (const int error = m_arpSockets[on.interfaceIndex]->sendRequestFor(on.ownAddress, address))
        return error;
    std::int64_t& askedNs = m_askedNs[static_cast<std::size_t>(index)];
    if (askedNs == 0) {
        askedNs = leavesNs;
        m_marks[static_cast<std::size_t>(index)] = Mark::Asked;
        m_again.emplace_back(index, m_clock.elapsed());
    } else {
        m_againNs[static_cast<std::size_t>(index)] = leavesNs;
    }
    return 0;
}

int LinuxNeighbourSweep::nudge(int index) {
    const Ipv4Address address = addressAt(index);
    const auto held = m_held.find(index);
    const qint64 leavesMs = m_clock.elapsed();
    int error = sendKernelNudge(m_nudges.get(), address);
    if (maybeEarlierError(error))
        error = sendKernelNudge(m_nudges.get(), address);
    if (error == 0) {
        if (m_marks[static_cast<std::size_t>(index)] == Mark::Waiting)
            m_marks[static_cast<std::size_t>(index)] = Mark::Asked;
        if (held != m_held.end()) {
            // No resolution starts for an entry that holds an address.
            if (held->askedMs < 0)
                held->askedMs = leavesMs;
            // Its host answered the owner already: found now, not once the
            // table is read again.
            if (held->answered)
                settleHeld(index);
        } else if (m_marks[static_cast<std::size_t>(index)] == Mark::Asked) {
            m_unresolved.insert(index, leavesMs);
        }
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
    std::vector<ReceivedArp> packets;
    for (const auto& [ifIndex, socket] : m_arpSockets) {
        packets.clear();
        if (const int error = socket->readIncoming(packets)) {
            fail(error);
            return;
        }
        for (const ReceivedArp& packet : packets) {
            // A reply sent to this computer by a host of a network on the
            // interface, or a request of this computer's for one of them
            // (each read before the replies that answer it).
            int index = -1;
            ArpReply reply;
            for (std::size_t n = 0; n < m_spans.size() && index < 0; ++n) {
                const ScanRange& on = m_networks.at(static_cast<qsizetype>(n));
                if (on.interfaceIndex != ifIndex)
                    continue;
                Ipv4Address address = 0;
                if (packet.leaving) {
                    const std::optional<Ipv4Address> target =
                        arpRequestTarget(packet.octets, on.ownAddress, socket->ownMac());
                    if (!target)
                        continue;
                    address = *target;
                } else {
                    reply = checkArpAnswer(packet.octets, on.ownAddress, socket->ownMac());
                    if (reply.check != ArpCheck::Reply)
                        continue;
                    address = reply.senderIp;
                }
                const Span& span = m_spans[n];
                if (address - span.first < static_cast<Ipv4Address>(span.count))
                    index = span.startIndex + static_cast<int>(address - span.first);
            }
            if (packet.leaving) {
                if (index >= 0)
                    ++m_otherRequests[index];
                continue;
            }
            // This computer's own address is told by its interface, never by
            // another host that claims it.
            const bool own =
                index >= 0 && std::any_of(m_networks.cbegin(), m_networks.cend(),
                                          [this, index](const ScanRange& each) {
                                              return each.ownAddress == addressAt(index);
                                          });
            if (index < 0 || own) {
                ++m_ignored;
                continue;
            }
            judgeReply(index, reply.senderMac, packet.arrivedNs);
            if (!m_run.isCurrent(run))
                return;
        }
    }
}

// Found when it is the first reply of its MAC address to the sweep's own
// request; ignored when it answers no request of the sweep's, and counted
// as unasked when it answers no request at all (see the class's comment).
void LinuxNeighbourSweep::judgeReply(int index, const MacAddress& mac, std::int64_t arrivedNs) {
    Replies& from = repliesOf(index, mac);
    if (from.asked >= requestsBefore(index, arrivedNs)) {
        ++m_ignored;
        // One request of this computer's may have left before the sweep
        // watched, in time for an answer in the sweep's first answer wait
        // (the kernel asks an address no more than once a second).
        const bool early = arrivedNs < m_startNs + std::int64_t{SweepAnswerWaitMs} * 1000000;
        if (early && !std::exchange(from.pardoned, true))
            return;
        ++from.unasked;
        if (from.told == 0)
            tellUnasked(index, from);
        return;
    }
    ++from.asked;
    const std::int64_t askedNs = m_askedNs[static_cast<std::size_t>(index)];
    if (askedNs == 0 || arrivedNs < askedNs) {
        ++m_ignored; // the answer to a request of another's
        return;
    }
    if (std::exchange(from.found, true))
        return;
    const std::uint64_t run = m_run.current();
    reportFound(index, mac);
    if (m_run.isCurrent(run))
        tellUnasked(index, from);
}

int LinuxNeighbourSweep::requestsBefore(int index, std::int64_t atNs) const {
    const auto leftBy = [atNs](std::int64_t leftNs) { return leftNs != 0 && leftNs <= atNs; };
    return int(leftBy(m_askedNs[static_cast<std::size_t>(index)])) +
           int(leftBy(m_againNs[static_cast<std::size_t>(index)])) + m_otherRequests.value(index);
}

LinuxNeighbourSweep::Replies& LinuxNeighbourSweep::repliesOf(int index, const MacAddress& mac) {
    QList<Replies>& each = m_replies[index];
    const auto found =
        std::find_if(each.begin(), each.end(), [&mac](const Replies& r) { return r.mac == mac; });
    if (found != each.end())
        return *found;
    Replies& added = each.emplace_back();
    added.mac = mac;
    return added;
}

void LinuxNeighbourSweep::tellUnasked(int index, Replies& from) {
    if (!from.found || from.unasked == from.told)
        return;
    from.told = from.unasked;
    emit unasked(addressAt(index), from.mac, from.unasked);
}

void LinuxNeighbourSweep::readRefusals() {
    const std::uint64_t run = m_run.current();
    std::vector<Ipv4Address> refusedBy;
    if (const int error = readPortRefusals(m_nudges.get(), refusedBy)) {
        fail(error);
        return;
    }
    for (const Ipv4Address address : refusedBy) {
        const int index = indexOf(address);
        const auto held = m_held.find(index);
        // Any other address is found by its resolution.
        if (held == m_held.end() || held->askedMs < 0)
            continue;
        held->answered = true;
        settleHeld(index);
        if (!m_run.isCurrent(run))
            return;
    }
}

// Entries of addresses not asked yet are left for their turn: only the
// answer to this sweep's own datagram counts. An entry that did not hold an
// address when the sweep began counts as found once it holds one.
void LinuxNeighbourSweep::judge(const std::vector<NeighbourEntry>& entries, bool wholeTable) {
    const std::uint64_t run = m_run.current();
    QHash<int, qint64> seen;
    QList<int> present;
    for (const NeighbourEntry& entry : entries) {
        const int index = indexOf(qFromBigEndian<Ipv4Address>(entry.address.data()), entry.ifIndex);
        if (index < 0)
            continue;
        if (m_held.contains(index)) {
            present.append(index);
            judgeHeld(index, entry, wholeTable);
            if (!m_run.isCurrent(run))
                return;
            continue;
        }
        if (m_marks[static_cast<std::size_t>(index)] != Mark::Asked)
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
    if (!wholeTable)
        return;
    // An address the table no longer holds failed and was collected.
    m_unresolved = seen;
    const QList<int> unconfirmed = m_unconfirmed.keys();
    for (const int index : unconfirmed) {
        if (present.contains(index))
            continue;
        heldFailed(index);
        if (!m_run.isCurrent(run))
            return;
    }
}

void LinuxNeighbourSweep::judgeHeld(int index, const NeighbourEntry& entry, bool wholeTable) {
    Held& held = m_held[index];
    const bool holds = neighbourHoldsAddress(entry.state) && entry.linkAddressLength == 6;
    if (held.askedMs < 0) {
        // Gone before the sweep asked: its resolution is a fresh one.
        if (!holds) {
            m_held.remove(index);
            return;
        }
        std::copy_n(entry.linkAddress.begin(), held.mac.size(), held.mac.begin());
        held.state = entry.state;
        return;
    }
    if (!holds) {
        if ((entry.state & NUD_FAILED) != 0)
            heldFailed(index);
        return;
    }
    // Confirmed after the datagram left: a change into REACHABLE, or a
    // confirmation age (rounded down to a tick) that places it after.
    const bool intoReachable =
        !wholeTable && (entry.state & NUD_REACHABLE) != 0 && (held.state & NUD_REACHABLE) == 0;
    const qint64 confirmedBefore =
        m_clock.elapsed() - (qint64{entry.confirmedTicksAgo} + 1) * m_tickMs - JiffySlackMs;
    if (intoReachable || (entry.hasCacheInfo && confirmedBefore > held.askedMs))
        held.answered = true;
    std::copy_n(entry.linkAddress.begin(), held.mac.size(), held.mac.begin());
    held.state = entry.state;
    settleHeld(index);
}

void LinuxNeighbourSweep::settleHeld(int index) {
    const Held& held = m_held[index];
    Mark& mark = m_marks[static_cast<std::size_t>(index)];
    if (mark == Mark::Asked) {
        if (held.answered) {
            reportFound(index, held.mac);
        } else if (m_answerWaitOver) {
            m_unconfirmed.insert(index, held.askedMs + m_checkMs[networkOf(index)]);
            if (!m_check.isActive())
                m_check.start();
            reportFound(index, held.mac, true);
        }
        return;
    }
    if (held.answered && m_unconfirmed.remove(index)) {
        emit confirmed(addressAt(index));
        finishWhenSettled();
    }
}

// An unconfirmed entry that failed is lost; one not reported yet is left
// to a resolution of its own, should one follow.
void LinuxNeighbourSweep::heldFailed(int index) {
    if (m_unconfirmed.remove(index)) {
        emit lost(addressAt(index));
        finishWhenSettled();
    } else if (m_marks[static_cast<std::size_t>(index)] == Mark::Asked) {
        m_held.remove(index);
    }
}

bool LinuxNeighbourSweep::judgeWholeTable() {
    const std::uint64_t run = m_run.current();
    std::vector<NeighbourEntry> entries;
    if (const int error = readNeighbourTable(entries)) {
        fail(error);
        return false;
    }
    judge(entries, true);
    return m_run.isCurrent(run);
}

void LinuxNeighbourSweep::checkUnconfirmed() {
    const std::uint64_t run = m_run.current();
    if (!judgeWholeTable())
        return;
    const qint64 now = m_clock.elapsed();
    const QList<int> unconfirmed = m_unconfirmed.keys();
    for (const int index : unconfirmed) {
        if (m_unconfirmed.value(index) > now || !m_unconfirmed.remove(index))
            continue;
        emit lost(addressAt(index));
        if (!m_run.isCurrent(run))
            return;
    }
    finishWhenSettled();
}

void LinuxNeighbourSweep::reportFound(int index, const MacAddress& mac, bool unconfirmed) {
    m_marks[static_cast<std::size_t>(index)] = Mark::Found;
    emit found(addressAt(index), mac, unconfirmed);
}

void LinuxNeighbourSweep::graceOver() {
    m_answerWaitOver = true;
    // Without privilege, addresses that answered without a change (an entry
    // that was complete already) show in the table; the entries held before
    // the sweep that did not answer are found unconfirmed.
    if (!m_ownRequests && !judgeWholeTable())
        return;
    finishWhenSettled();
}

// Finished once the answer wait is over and no entry waits for its check.
// Never from inside a call of the owner's: from the event loop.
void LinuxNeighbourSweep::finishWhenSettled() {
    if (!m_answerWaitOver || !m_unconfirmed.isEmpty())
        return;
    const std::uint64_t run = m_run.current();
    QMetaObject::invokeMethod(
        this,
        [this, run] {
            if (m_run.isCurrent(run) && m_answerWaitOver && m_unconfirmed.isEmpty())
                finish();
        },
        Qt::QueuedConnection);
}

void LinuxNeighbourSweep::finish() {
    const int ignoredReplies = m_ignored;
    stop();
    const std::uint64_t run = m_run.current();
    // The unasked replies that came since they were told, by address.
    QList<int> indexes = m_replies.keys();
    std::sort(indexes.begin(), indexes.end());
    for (const int index : std::as_const(indexes)) {
        for (Replies& from : m_replies[index]) {
            tellUnasked(index, from);
            if (!m_run.isCurrent(run))
                return;
        }
    }
    if (ignoredReplies > 0)
        emit ignored(ignoredReplies);
    if (m_run.isCurrent(run))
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

std::size_t LinuxNeighbourSweep::networkOf(int index) const {
    const auto span =
        std::upper_bound(m_spans.begin(), m_spans.end(), index,
                         [](int wanted, const Span& each) { return wanted < each.startIndex; }) -
        1;
    return static_cast<std::size_t>(span - m_spans.begin());
}

Ipv4Address LinuxNeighbourSweep::addressAt(int index) const {
    const Span& span = m_spans[networkOf(index)];
    return span.first + static_cast<Ipv4Address>(index - span.startIndex);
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

int LinuxNeighbourSweep::indexOf(Ipv4Address address) const {
    for (const Span& span : m_spans) {
        if (address - span.first < static_cast<Ipv4Address>(span.count))
            return span.startIndex + static_cast<int>(address - span.first);
    }
    return -1;
}
