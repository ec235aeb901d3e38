// Whether computers are up: a round of probes a second to each (UpProbe)
// until it answers or the time allowed has passed. On one of this
// computer's own networks an answer counts only when the neighbour entry
// of its address then holds the computer's own MAC address: another MAC
// address there is another device, such as one that DHCP gave the address
// to while the computer slept.
#pragma once

#include "core/Addresses.h"
#include "core/UpProbe.h"

#include <QElapsedTimer>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <optional>

class NeighbourResolver;

struct UpTarget {
    Ipv4Address address = 0;
    // The computer's own MAC address, when known: only its answers count.
    std::optional<MacAddress> mac;
};

struct UpResult {
    enum class State : std::uint8_t {
        Up,
        NoReply,       // nothing answered in the time allowed
        AnotherDevice, // only a device with another MAC address answered
    };
    State state = State::NoReply;
    UpAnswer answer; // Up: what answered
    // Up: the MAC address the answer came from, when the neighbour table
    // tells; AnotherDevice: that device's.
    std::optional<MacAddress> mac;
    // Up: the answer's MAC address was compared with the target's (false
    // behind a router, or for a target whose MAC address is not known).
    bool macChecked = false;
    // Up: seconds from the start to the answer, rounded; otherwise the
    // seconds allowed.
    int seconds = 0;
};
Q_DECLARE_METATYPE(UpResult)

class UpCheck : public QObject {
    Q_OBJECT
public:
    static constexpr int RoundIntervalMs = 1000;

    UpCheck(UpProbe& probe, NeighbourResolver& neighbours, QObject* parent = nullptr);
    ~UpCheck() override;

    // Checks every target at once for seconds (at least 1): a round of
    // probes at the start and every second after it, then it gives up.
    // settled() follows once for each target, finished() after the last,
    // never from inside this call. A check under way is ended first.
    void start(const QList<UpTarget>& targets, int seconds);
    // While open, targets may join the check under way (add), and it ends
    // only when its time is up; closed again (as every check starts), it
    // ends once every target has settled.
    void setOpen(bool open);
    // A target that joins the check under way: its probes leave at once and
    // then with every round, until the check's time is up. Its index (for
    // settled()) follows the last; -1 when no check runs.
    int add(const UpTarget& target);
    // Ends the check: nothing more is sent, and no signal follows.
    void stop();
    bool running() const { return m_running; }

signals:
    void settled(int index, const UpResult& result);
    void finished();
    // A kind of probe this computer cannot send (for a notice).
    void probeUnavailable(const QString& reason);

private:
    struct Pending {
        UpTarget target;
        bool settled = false;
        std::optional<MacAddress> otherDevice;
    };

    void sendRound();
    void probe(Ipv4Address address);
    void answered(Ipv4Address address, const UpAnswer& answer);
    // Whether an answer from address comes from the target's own adapter;
    // sets result's MAC fields, or notes another device.
    bool fromTarget(Pending& pending, UpResult& result);
    void settle(int index, const UpResult& result);
    void forgetIfDone(Ipv4Address address);
    void end();

    UpProbe& m_probe;
    NeighbourResolver& m_neighbours;
    QList<Pending> m_targets;
    QTimer m_rounds;
    QElapsedTimer m_clock;
    int m_seconds = 0;
    int m_roundsSent = 0;
    int m_left = 0;
    bool m_running = false;
    bool m_open = false;
};
