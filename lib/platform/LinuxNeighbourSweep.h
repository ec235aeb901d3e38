// Every address of some networks asked for its MAC address, on Linux, in the
// event loop: the two mechanisms of NeighbourProbe.h for many targets at a
// time, paced by a timer and read through socket notifiers.
//
// - Packet socket (CAP_NET_RAW): one per interface, our own ARP requests.
//   A reply counts only when it answers one of them (core checkArpAnswer:
//   sent to this interface's addresses, for an address asked, arrived after
//   the first request for it left); every other reply is ignored and
//   counted. Each MAC address that answers for an address is found once.
//   Every address still silent SweepAnswerWaitMs after its first request
//   is asked once more, after the first requests of all the others.
//   The socket also sees the requests this computer sends by other means
//   (the kernel's, for the name queries of the hosts found): a reply to
//   this computer is unasked when, counted for its address and MAC address,
//   it goes beyond the requests for that address that had left when it
//   arrived (the sweep's own and every other). So a reply before any
//   request, a second reply to one request and one after the answer with no
//   new request are unasked; a host that answers each request once, the
//   sweep's first and second included, never is. A MAC address found with
//   unasked replies is told by unasked(). The first such reply of a MAC
//   address for an address in the sweep's first SweepAnswerWaitMs may
//   answer a request that left before the sweep watched: it is ignored,
//   not counted as unasked.
// - Kernel (any user): a zero-length datagram to each address's discard
//   port makes the kernel resolve it; its neighbour notifications tell who
//   answered. The kernel itself asks up to mcast_solicit (3) times, so the
//   sweep asks each address once. The kernel's neighbour table is small and
//   shared by every network namespace: no more addresses are left
//   unresolved at once than its limits allow (gc_thresh*), or answers would
//   be lost to "neighbor table overflow". An entry that already held a MAC
//   address when the sweep began tells nothing by itself (the host may have
//   gone): it is found unconfirmed unless the kernel confirms it after the
//   datagram or the host refuses the datagram (ICMP port unreachable, read
//   from the socket's error queue), then confirmed() or lost() once the
//   kernel's own check of it (DELAY, PROBE) has had its time, unless the
//   owner ends the check first (answeredElsewhere(), endCheck()). Each such
//   entry is told by heldBefore() as soon as the table is read, so that
//   the owner can ask its host by other means at once.
//
// This computer's own address on a network is found with the hardware
// address of its interface when its turn comes, as a resolution of it is.
#pragma once

#include "core/Generation.h"
#include "core/NeighbourSweep.h"
#include "platform/ArpSocket.h"
#include "platform/FileDescriptor.h"
#include "platform/NeighbourProbe.h"
#include "platform/NeighbourWatch.h"
#include "platform/SocketWatch.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <vector>

// One request each 2 ms: arp-scan's default bandwidth (256000 bit/s) for a
// minimal Ethernet frame of 64 octets with its FCS.
constexpr int SweepRequestIntervalUs = 2000;
// After a request, its answer is waited for this long before the address is
// asked again, and after the last request before the sweep ends. A host on
// a wire answers within a millisecond, and a Wi-Fi client in power save once
// its access point's next DTIM beacon has gone (100 to 300 ms).
constexpr int SweepAnswerWaitMs = 300;
// The kernel gives up on an address after about 3 s; one it has told
// nothing of after this long no longer counts as unresolved.
constexpr int SweepUnresolvedLimitMs = 5000;

// How many addresses the kernel mechanism leaves unresolved at most, from
// the neighbour table's limits (gc_thresh2 and gc_thresh3; 512 and 1024
// where they cannot be read): half the soft limit, and at most a quarter of
// the hard one, which the whole machine shares.
int sweepResolutionBudget(int gcThresh2, int gcThresh3);

class LinuxNeighbourSweep final : public NeighbourSweep {
    Q_OBJECT
public:
    explicit LinuxNeighbourSweep(ArpMechanism mechanism = ArpMechanism::Automatic,
                                 QObject* parent = nullptr);
    ~LinuxNeighbourSweep() override;

    // Used from the next start() on.
    void setMechanism(ArpMechanism mechanism) { m_mechanism = mechanism; }
    ArpMechanism mechanism() const { return m_mechanism; }
    // For tests: how many addresses the kernel mechanism leaves unresolved
    // at once, used from the next start() on; 0 (the default) takes it from
    // the neighbour table's limits.
    void setResolutionBudget(int budget) { m_fixedBudget = budget; }
    // For tests: once asked to, the pacing decision of each request a sweep
    // sends, in order, on the sweep's own clock (µs from its start): when it
    // fell due and the tick that sent it. A loaded machine delays the
    // frames, never these. Cleared by start().
    struct PaceStep {
        Ipv4Address address = 0;
        qint64 dueUs = 0;
        qint64 sentAtUs = 0;
    };
    void setPaceRecorded(bool recorded) { m_paceRecorded = recorded; }
    const std::vector<PaceStep>& paceRecord() const { return m_paceRecord; }

    void start(const QList<ScanRange>& networks) override;
    void stop() override;
    void answeredElsewhere(std::uint32_t address) override;
    void endCheck(std::uint32_t address) override;
    // Whether the requests leave on a packet socket (CAP_NET_RAW) rather than
    // through the kernel's own resolution: the mechanism of the sweep under
    // way, or the one a start() would use.
    bool sendsOwnRequests() const;

private:
    enum class Mark : std::uint8_t { Waiting, Asked, Found };
    struct Span {
        Ipv4Address first = 0;
        int count = 0;
        int startIndex = 0;
    };
    // A request to send: again is the second one for its address.
    struct Request {
        int index = 0;
        bool again = false;
    };
    // A neighbour entry that held a MAC address when the sweep began.
    struct Held {
        MacAddress mac{};
        std::uint16_t state = 0;
        qint64 askedMs = -1; // when the sweep's datagram left; -1 before
        bool answered = false;
    };

    // The replies of one MAC address for one address, to this computer.
    struct Replies {
        MacAddress mac{};
        int asked = 0;         // within the requests for the address
        int unasked = 0;       // beyond them
        int told = 0;          // the unasked count unasked() told last
        bool pardoned = false; // one early reply beyond them let pass
        bool found = false;
    };

    int openPacketSockets();
    int openKernel();
    void tick();
    // 0 when sent (or when the address needs no request); ENOBUFS, EAGAIN
    // or EINTR to try the address again later; a refusal (permissionDenied)
    // and, on a packet socket, any other errno end the sweep; any other
    // errno of the kernel mechanism is reported by unsent() and gives 0.
    int ask(int index);
    int askOwn(int index, std::size_t network);
    int nudge(int index);
    // The next request due, or nothing (wait set when it is not due yet).
    std::optional<Request> nextRequest(qint64 nowMs, bool& wait);
    void readReplies();
    // A reply that passed checkArpAnswer, for the sweep's address index.
    void judgeReply(int index, const MacAddress& mac, std::int64_t arrivedNs);
    // The requests for index that had left by the time atNs.
    int requestsBefore(int index, std::int64_t atNs) const;
    Replies& repliesOf(int index, const MacAddress& mac);
    // Tells the unasked replies of a MAC address found, when more came
    // since they were told.
    void tellUnasked(int index, Replies& from);
    void readRefusals();
    // Tells heldBefore() for each entry held, from the event loop.
    void tellHeldLater();
    void judge(const std::vector<NeighbourEntry>& entries, bool wholeTable);
    void judgeHeld(int index, const NeighbourEntry& entry, bool wholeTable);
    // Reports a held entry once it is asked: found when it answered, or
    // unconfirmed once the answer wait is over; confirmed when it answers
    // after that.
    void settleHeld(int index);
    void heldFailed(int index);
    // Reads the whole neighbour table and judges it: false when that ended
    // the sweep.
    bool judgeWholeTable();
    void checkUnconfirmed();
    void reportFound(int index, const MacAddress& mac, bool unconfirmed = false);
    void graceOver();
    void finishWhenSettled();
    void finish();
    void failLater(int error);
    void fail(int error);
    // A request that could not leave: said once a sweep.
    void reportUnsent(int error);
    void reportProbed();
    bool finishedSending() const { return m_next >= m_total && m_retry.empty() && m_again.empty(); }

    std::size_t networkOf(int index) const;
    Ipv4Address addressAt(int index) const;
    int indexOf(Ipv4Address address, unsigned ifIndex) const;
    // The same on any interface (the first network that holds address).
    int indexOf(Ipv4Address address) const;

    ArpMechanism m_mechanism;
    bool m_active = false;
    bool m_ownRequests = false;
    Generation m_run; // a queued signal of an ended sweep is dropped
    QList<ScanRange> m_networks;
    std::vector<Span> m_spans;
    std::vector<Mark> m_marks;
    std::vector<bool> m_own; // per network: whether its own address is reported
    std::vector<MacAddress> m_ownMacs;
    int m_total = 0;
    int m_next = 0;
    std::deque<Request> m_retry;
    int m_probed = 0;
    int m_probedReported = 0;
    bool m_unsentReported = false;
    int m_ignored = 0;
    bool m_answerWaitOver = false;
    QElapsedTimer m_clock;
    qint64 m_nextDueUs = 0;
    bool m_paceRecorded = false;
    std::vector<PaceStep> m_paceRecord;
    QTimer m_pace;
    QTimer m_grace;

    // Packet socket: per address when its first and second request left
    // (arpClockNs, 0 before), how many other requests of this computer's
    // left for it, the replies of each MAC address for it, and the
    // addresses to ask again with when their first request left (ms).
    std::vector<std::int64_t> m_askedNs;
    std::vector<std::int64_t> m_againNs;
    QHash<int, int> m_otherRequests;
    QHash<int, QList<Replies>> m_replies;
    std::deque<std::pair<int, qint64>> m_again;
    std::int64_t m_startNs = 0; // when the sweep began (arpClockNs)

    // Packet sockets by interface, kept open from one sweep to the next
    // (closing one waits for the kernel's network synchronisation).
    std::map<unsigned, std::unique_ptr<ArpSocket>> m_arpSockets;
    // One for each packet socket of the sweep, stopped before they close.
    std::deque<SocketWatch> m_readable;

    FileDescriptor m_nudges;
    SocketWatch m_refusals; // the nudge socket's errors (IP_RECVERR)
    NeighbourWatch m_changes;
    QHash<int, qint64> m_unresolved; // index -> when asked (ms)
    int m_budget = 0;
    int m_fixedBudget = 0;
    QHash<int, Held> m_held;
    QHash<int, qint64> m_unconfirmed; // index -> when it counts as lost (ms)
    std::vector<qint64> m_checkMs;    // per network: how long the kernel's check takes
    QTimer m_check;                   // reads the table while entries are unconfirmed
    int m_tickMs = 10;                // a clock tick of NDA_CACHEINFO
};
