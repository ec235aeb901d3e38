// Every address of some networks asked for its MAC address, on Linux, in the
// event loop: the two mechanisms of NeighbourProbe.h for many targets at a
// time, paced by a timer and read through socket notifiers.
//
// - Packet socket (CAP_NET_RAW): one per interface, our own ARP requests,
//   the replies of whoever answers read from it.
// - Kernel (any user): a zero-length datagram to each address's discard
//   port makes the kernel resolve it; its neighbour notifications tell who
//   answered. The kernel's neighbour table is small and shared by every
//   network namespace: no more addresses are left unresolved at once than
//   its limits allow (gc_thresh*), or answers would be lost to "neighbor
//   table overflow".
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
#include <vector>

// One request each 2 ms: arp-scan's default bandwidth (256000 bit/s) for a
// minimal Ethernet frame of 64 octets with its FCS.
constexpr int SweepRequestIntervalUs = 2000;
// After the last request, answers are waited for this long. A host on a
// wire answers within a millisecond, and a Wi-Fi client in power save once
// its access point's next DTIM beacon has gone (100 to 300 ms); every
// address but the last ones has had the rest of the pass besides. No second
// request goes to a silent address: a pass over a /24 alone takes longer.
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

    void start(const QList<ScanRange>& networks) override;
    void stop() override;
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

    int openPacketSockets();
    int openKernel();
    void tick();
    // 0 when sent (or when the address needs no request); ENOBUFS, EAGAIN
    // or EINTR to try the address again later; a refusal (permissionDenied)
    // and, on a packet socket, any other errno end the sweep; any other
    // errno of the kernel mechanism is reported by unsent() and gives 0.
    int ask(int index);
    void readReplies();
    void judge(const std::vector<NeighbourEntry>& entries, bool wholeTable);
    void reportFound(int index, const MacAddress& mac);
    void graceOver();
    void failLater(int error);
    void fail(int error);
    // A request that could not leave: said once a sweep.
    void reportUnsent(int error);
    void reportProbed();
    bool finishedSending() const { return m_next >= m_total && m_retry.empty(); }

    Ipv4Address addressAt(int index) const;
    int indexOf(Ipv4Address address, unsigned ifIndex) const;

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
    std::deque<int> m_retry;
    int m_probed = 0;
    int m_probedReported = 0;
    bool m_unsentReported = false;
    QElapsedTimer m_clock;
    qint64 m_nextDueUs = 0;
    QTimer m_pace;
    QTimer m_grace;

    // Packet sockets by interface, kept open from one sweep to the next
    // (closing one waits for the kernel's network synchronisation).
    std::map<unsigned, std::unique_ptr<ArpSocket>> m_arpSockets;
    // One for each packet socket of the sweep, stopped before they close.
    std::deque<SocketWatch> m_readable;

    FileDescriptor m_nudges;
    NeighbourWatch m_changes;
    QHash<int, qint64> m_unresolved; // index -> when asked (ms)
    int m_budget = 0;
};
