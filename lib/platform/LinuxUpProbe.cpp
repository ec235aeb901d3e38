#include "platform/LinuxUpProbe.h"

#include "core/EchoPinger.h"
#include "core/NetBiosNameService.h"
#include "core/NodeStatusReply.h"
#include "platform/EchoSocket.h"
#include "platform/RandomTransactionId.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <string_view>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace {

constexpr std::uint16_t EchoDataSize = 56;
constexpr std::uint8_t EchoTtl = 64;

bool provesAStack(int error) {
    // A connection made, or refused by the computer's own stack.
    return error == 0 || error == ECONNREFUSED;
}

} // namespace

LinuxUpProbe::LinuxUpProbe(QObject* parent) : UpProbe(parent) {
    connect(&m_nodeStatus, &NameQuerySocket::received, this, &LinuxUpProbe::nodeStatusReceived);
    m_clock.start();
    m_giveUp.setSingleShot(true);
    m_giveUp.setTimerType(Qt::PreciseTimer);
    connect(&m_giveUp, &QTimer::timeout, this, &LinuxUpProbe::giveUpLateAttempts);
    m_startWaiting.setSingleShot(true);
    m_startWaiting.setInterval(0);
    connect(&m_startWaiting, &QTimer::timeout, this, &LinuxUpProbe::startWaiting);
}

LinuxUpProbe::~LinuxUpProbe() = default;

void LinuxUpProbe::probe(Ipv4Address address) {
    if (address == 0 || address == INADDR_BROADCAST)
        return;
    Host& host = m_hosts[address];
    sendNodeStatusQuery(address, host);
    sendEcho(address);
    queueConnections(address, host);
    // From the event loop: a round's addresses all queue first, and take
    // their turns from the start.
    m_startWaiting.start();
}

void LinuxUpProbe::forget(Ipv4Address address) {
    const auto host = m_hosts.find(address);
    if (host == m_hosts.end())
        return;
    m_waiting -= static_cast<int>(host->second.ports.size());
    if (const auto turn = std::find(m_turns.begin(), m_turns.end(), address); turn != m_turns.end())
        m_turns.erase(turn);
    m_hosts.erase(host);
    for (auto connection = m_connections.lower_bound({address, 0});
         connection != m_connections.end() && connection->first.first == address;) {
        connection = m_connections.erase(connection);
        --m_openSockets;
    }
    m_echoAsked.erase(address);
    if (m_hosts.empty()) {
        closeEcho();
        m_nodeStatus.close();
        m_queuedMs.clear();
        m_started.clear();
    }
    m_startWaiting.start();
}

// One echo request a round goes to every address: an address asked again
// starts the next one, whose sequence number tells a late reply to the last
// from an answer. The replies already queued are read first, and told from
// the event loop.
void LinuxUpProbe::sendEcho(Ipv4Address address) {
    if (m_echoUnavailable)
        return;
    if (m_echo == nullptr) {
        QString failure;
        m_echo = EchoSocket::open(failure);
        if (m_echo == nullptr) {
            unavailable(m_echoUnavailable, failure);
            return;
        }
        ++m_openSockets;
        m_echoReadable.start(m_echo->handle(), this, [this] { readEcho(); });
    }
    // A refused request (a broadcast address) is no answer; the other
    // probes still go.
    if (m_echoAsked.empty() || m_echoAsked.count(address) != 0) {
        while (const std::optional<EchoOutcome> outcome = m_echo->readAnswer())
            if (outcome->replied && m_hosts.count(outcome->from) != 0)
                answerLater(outcome->from, UpAnswer{UpAnswer::Kind::Echo, 0});
        m_echoAsked.clear();
        (void)m_echo->send(htonl(address), EchoDataSize, EchoTtl);
    } else {
        (void)m_echo->sendAgainTo(htonl(address));
    }
    m_echoAsked.insert(address);
}

void LinuxUpProbe::readEcho() {
    // An answer may end the probes of the last address asked, and the
    // socket with them.
    while (m_echo != nullptr) {
        const std::optional<EchoOutcome> outcome = m_echo->readAnswer();
        if (!outcome)
            return;
        // An ICMP error (host unreachable) is no answer of the computer's.
        if (outcome->replied && m_hosts.count(outcome->from) != 0)
            emit answered(outcome->from, UpAnswer{UpAnswer::Kind::Echo, 0});
    }
}

void LinuxUpProbe::closeEcho() {
    if (m_echo == nullptr)
        return;
    m_echoReadable.stop();
    m_echo.reset();
    m_echoAsked.clear();
    --m_openSockets;
}

// Each port of UpCheckTcpPorts waits its turn unless it waits already; an
// attempt of the address's last round still unanswered is given up, for a
// new one (the round is over, and the computer may have woken since). An
// address with none waiting joins the back of the turns.
void LinuxUpProbe::queueConnections(Ipv4Address address, Host& host) {
    const bool hadTurn = !host.ports.empty();
    for (const std::uint16_t port : UpCheckTcpPorts) {
        if (m_connections.erase({address, port}) != 0)
            --m_openSockets;
        if (std::find(host.ports.begin(), host.ports.end(), port) == host.ports.end()) {
            host.ports.push_back(port);
            ++m_waiting;
            m_queuedMs.push_back(m_clock.elapsed());
        }
    }
    if (!hadTurn && !host.ports.empty())
        m_turns.push_back(address);
}

// Each address in turn starts one attempt, while sockets are free.
void LinuxUpProbe::startWaiting() {
    while (!m_turns.empty() && m_openSockets < MaxOpenSockets) {
        const Ipv4Address address = m_turns.front();
        m_turns.pop_front();
        Host& host = m_hosts.at(address);
        const std::uint16_t port = host.ports.front();
        host.ports.pop_front();
        --m_waiting;
        if (!host.ports.empty())
            m_turns.push_back(address);
        connectTo({address, port});
    }
    scheduleGiveUp();
}

void LinuxUpProbe::connectTo(const Probe& probe) {
    FileDescriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket)
        return;
    sockaddr_in destination{};
    destination.sin_family = AF_INET;
    destination.sin_addr.s_addr = htonl(probe.first);
    destination.sin_port = htons(probe.second);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&destination),
                  sizeof destination) != 0 &&
        errno != EINPROGRESS) {
        if (provesAStack(errno))
            answerLater(probe.first, UpAnswer{UpAnswer::Kind::Tcp, probe.second});
        return;
    }
    // Made in its place: a watch is not moved.
    Connection& connection = m_connections[probe];
    connection.socket = std::move(socket);
    connection.writable.start(
        connection.socket.get(), this, [this, probe] { connectionEnded(probe); },
        QSocketNotifier::Write);
    connection.serial = ++m_lastSerial;
    connection.startedMs = m_clock.elapsed();
    m_started.push_back({probe, connection.serial});
    ++m_openSockets;
}

void LinuxUpProbe::connectionEnded(const Probe& probe) {
    const auto connection = m_connections.find(probe);
    if (connection == m_connections.end())
        return;
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(connection->second.socket.get(), SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    closeConnection(probe);
    if (provesAStack(error))
        emit answered(probe.first, UpAnswer{UpAnswer::Kind::Tcp, probe.second});
}

void LinuxUpProbe::closeConnection(const Probe& probe) {
    if (m_connections.erase(probe) != 0)
        --m_openSockets;
    // Another attempt may take its place, from the event loop: this may run
    // inside a signal of the connection just closed.
    m_startWaiting.start();
}

// The sockets shared out over a round: while attempts wait, each gets its
// share of MaxOpenSockets sockets for AttemptMs among the attempts queued
// in the last AttemptMs, so that all of them have started within a round.
qint64 LinuxUpProbe::attemptLimitMs() {
    const qint64 now = m_clock.elapsed();
    while (!m_queuedMs.empty() && m_queuedMs.front() <= now - AttemptMs)
        m_queuedMs.pop_front();
    if (m_waiting == 0)
        return AttemptMs;
    const qint64 queued = std::max<qint64>(static_cast<qint64>(m_queuedMs.size()), 1);
    return std::clamp<qint64>(qint64(AttemptMs) * MaxOpenSockets / queued, ShortestAttemptMs,
                              AttemptMs);
}

void LinuxUpProbe::giveUpLateAttempts() {
    const qint64 latestStart = m_clock.elapsed() - attemptLimitMs();
    while (!m_started.empty()) {
        const Started started = m_started.front();
        const auto connection = m_connections.find(started.probe);
        if (connection != m_connections.end() && connection->second.serial == started.serial) {
            if (connection->second.startedMs > latestStart)
                break;
            m_connections.erase(connection);
            --m_openSockets;
        }
        m_started.pop_front();
    }
    startWaiting();
}

// The give-up timer fires when the oldest attempt under way has had its time.
void LinuxUpProbe::scheduleGiveUp() {
    while (!m_started.empty()) {
        const auto connection = m_connections.find(m_started.front().probe);
        if (connection != m_connections.end() &&
            connection->second.serial == m_started.front().serial) {
            const qint64 due = connection->second.startedMs + attemptLimitMs() - m_clock.elapsed();
            m_giveUp.start(static_cast<int>(std::max<qint64>(due, 0)));
            return;
        }
        m_started.pop_front();
    }
    m_giveUp.stop();
}

void LinuxUpProbe::sendNodeStatusQuery(Ipv4Address address, Host& host) {
    if (m_nodeStatusUnavailable)
        return;
    if (const QString failure = m_nodeStatus.open(); !failure.isEmpty()) {
        unavailable(m_nodeStatusUnavailable, failure);
        return;
    }
    host.transactionId = randomTransactionId();
    const std::string request = nodeStatusRequest(host.transactionId);
    // A query that cannot leave (no route) is no answer.
    (void)m_nodeStatus.send(address, NameServicePort,
                            QByteArray(request.data(), static_cast<qsizetype>(request.size())));
}

void LinuxUpProbe::nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                                      std::uint16_t sourcePort) {
    const auto host = m_hosts.find(source);
    if (host == m_hosts.end())
        return;
    const std::string_view octets(datagram.constData(), static_cast<std::size_t>(datagram.size()));
    const std::uint16_t id = host->second.transactionId;
    // Samba answers with no MAC address, which Get MAC refuses; its name
    // still shows a running computer, even one that is not shown.
    bool nameDropped = false;
    if (checkNodeStatusReply(octets, source, sourcePort, id, source).ok ||
        (sourcePort == NameServicePort &&
         (!nodeStatusName(octets, id, &nameDropped).isEmpty() || nameDropped)))
        emit answered(source, UpAnswer{UpAnswer::Kind::NetBios, 0});
}

void LinuxUpProbe::answerLater(Ipv4Address address, const UpAnswer& answer) {
    QTimer::singleShot(0, this, [this, address, answer] {
        if (m_hosts.count(address) != 0)
            emit answered(address, answer);
    });
}

void LinuxUpProbe::unavailable(bool& toldAlready, const QString& reason) {
    if (toldAlready)
        return;
    toldAlready = true;
    QTimer::singleShot(0, this, [this, reason] { emit probeUnavailable(reason); });
}
