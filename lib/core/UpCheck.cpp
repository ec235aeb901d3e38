#include "core/UpCheck.h"

#include "core/NeighbourResolver.h"

#include <QCoreApplication>

#include <algorithm>

QString UpAnswer::text() const {
    switch (kind) {
    case Kind::Echo:
        return QCoreApplication::translate("UpAnswer", "echo");
    case Kind::Tcp:
        return QCoreApplication::translate("UpAnswer", "TCP %1").arg(port);
    case Kind::NetBios:
        break;
    }
    return QCoreApplication::translate("UpAnswer", "NetBIOS");
}

QString UpAnswer::key() const {
    switch (kind) {
    case Kind::Echo:
        return QStringLiteral("echo");
    case Kind::Tcp:
        return QStringLiteral("tcp/%1").arg(port);
    case Kind::NetBios:
        break;
    }
    return QStringLiteral("netbios");
}

UpCheck::UpCheck(UpProbe& probe, NeighbourResolver& neighbours, QObject* parent)
    : QObject(parent), m_probe(probe), m_neighbours(neighbours) {
    // A round a second, not a second ± 5 %.
    m_rounds.setTimerType(Qt::PreciseTimer);
    connect(&m_rounds, &QTimer::timeout, this, &UpCheck::sendRound);
    connect(&m_probe, &UpProbe::answered, this, &UpCheck::answered);
    connect(&m_probe, &UpProbe::probeUnavailable, this, [this](const QString& reason) {
        if (m_running)
            emit probeUnavailable(reason);
    });
}

UpCheck::~UpCheck() {
    stop();
}

void UpCheck::start(const QList<UpTarget>& targets, int seconds) {
    stop();
    m_targets.clear();
    for (const UpTarget& target : targets)
        m_targets.append(Pending{target, false, std::nullopt});
    m_seconds = std::max(seconds, 1);
    m_roundsSent = 0;
    m_left = static_cast<int>(m_targets.size());
    m_running = true;
    m_open = false;
    m_clock.start();
    // The first round leaves from the event loop, so that no answer (nor the
    // end of an empty check) comes before the caller has returned.
    m_rounds.start(0);
}

void UpCheck::setOpen(bool open) {
    m_open = open;
    // The end, when nothing is left to wait for, comes from the event loop.
    if (m_running && !open && m_left == 0)
        m_rounds.start(0);
}

int UpCheck::add(const UpTarget& target) {
    if (!m_running)
        return -1;
    m_targets.append(Pending{target, false, std::nullopt});
    ++m_left;
    // Until the first round has left, the target goes with it.
    if (m_roundsSent > 0)
        probe(target.address);
    return static_cast<int>(m_targets.size()) - 1;
}

void UpCheck::stop() {
    if (!m_running)
        return;
    m_running = false;
    m_rounds.stop();
    for (const Pending& pending : std::as_const(m_targets))
        if (!pending.settled)
            m_probe.forget(pending.target.address);
}

// The tick after the last round gives up.
void UpCheck::sendRound() {
    if (!m_running)
        return;
    if (m_left == 0 && !m_open) {
        end();
        return;
    }
    if (m_roundsSent == m_seconds) {
        for (int index = 0; index < m_targets.size(); ++index) {
            Pending& pending = m_targets[index];
            if (pending.settled)
                continue;
            UpResult result;
            result.state =
                pending.otherDevice ? UpResult::State::AnotherDevice : UpResult::State::NoReply;
            result.mac = pending.otherDevice;
            result.seconds = m_seconds;
            settle(index, result);
            if (!m_running)
                return;
        }
        end(); // an open check, or one whose targets were all settled before
        return;
    }
    if (m_roundsSent++ == 0)
        m_rounds.setInterval(RoundIntervalMs);
    QList<Ipv4Address> asked;
    for (const Pending& pending : std::as_const(m_targets))
        if (!pending.settled && !asked.contains(pending.target.address)) {
            asked << pending.target.address;
            m_probe.probe(pending.target.address);
        }
}

// A target that joins is probed unless another target of its address
// waits already, whose probes are its own.
void UpCheck::probe(Ipv4Address address) {
    const int waiting = static_cast<int>(
        std::count_if(m_targets.cbegin(), m_targets.cend(), [address](const Pending& pending) {
            return !pending.settled && pending.target.address == address;
        }));
    if (waiting == 1)
        m_probe.probe(address);
}

void UpCheck::answered(Ipv4Address address, const UpAnswer& answer) {
    if (!m_running)
        return;
    for (int index = 0; index < m_targets.size(); ++index) {
        Pending& pending = m_targets[index];
        if (pending.settled || pending.target.address != address)
            continue;
        UpResult result;
        result.answer = answer;
        if (!fromTarget(pending, result))
            continue;
        result.state = UpResult::State::Up;
        result.seconds = static_cast<int>((m_clock.elapsed() + 500) / 1000);
        settle(index, result);
        if (!m_running)
            return;
    }
}

bool UpCheck::fromTarget(Pending& pending, UpResult& result) {
    const Ipv4Address address = pending.target.address;
    // Behind a router the answer comes with the router's MAC address: it
    // cannot be checked, and counts.
    if (m_neighbours.linkBroadcast(address) == 0)
        return true;
    const NeighbourAnswer entry = m_neighbours.cachedEntry(address);
    if (entry.outcome == NeighbourAnswer::Outcome::Unsupported ||
        entry.outcome == NeighbourAnswer::Outcome::Failed)
        return true; // a table this program cannot read: unchecked
    if (entry.outcome != NeighbourAnswer::Outcome::Found || entry.linkAddress.size() != 6)
        return false; // not known yet: the next answer is checked again
    MacAddress mac{};
    std::copy(entry.linkAddress.begin(), entry.linkAddress.end(), mac.begin());
    if (pending.target.mac && *pending.target.mac != mac) {
        pending.otherDevice = mac;
        return false;
    }
    result.mac = mac;
    result.macChecked = pending.target.mac.has_value();
    return true;
}

void UpCheck::settle(int index, const UpResult& result) {
    Pending& pending = m_targets[index];
    pending.settled = true;
    --m_left;
    forgetIfDone(pending.target.address);
    emit settled(index, result);
    if (m_running && m_left == 0 && !m_open)
        end();
}

void UpCheck::forgetIfDone(Ipv4Address address) {
    const bool waiting =
        std::any_of(m_targets.cbegin(), m_targets.cend(), [address](const Pending& pending) {
            return !pending.settled && pending.target.address == address;
        });
    if (!waiting)
        m_probe.forget(address);
}

void UpCheck::end() {
    stop();
    emit finished();
}
