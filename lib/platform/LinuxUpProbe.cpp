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

constexpr std::uint16_t EchoProbe = 0;
constexpr std::uint16_t EchoDataSize = 56;
constexpr std::uint8_t EchoTtl = 64;

bool provesAStack(int error) {
    // A connection made, or refused by the computer's own stack.
    return error == 0 || error == ECONNREFUSED;
}

} // namespace

LinuxUpProbe::LinuxUpProbe(QObject* parent) : UpProbe(parent) {
    connect(&m_nodeStatus, &NameQuerySocket::received, this, &LinuxUpProbe::nodeStatusReceived);
}

LinuxUpProbe::~LinuxUpProbe() = default;

void LinuxUpProbe::probe(Ipv4Address address) {
    if (address == 0 || address == INADDR_BROADCAST)
        return;
    m_hosts.try_emplace(address);
    sendNodeStatusQuery(address);
    startOrWait({address, EchoProbe});
    for (const std::uint16_t port : UpCheckTcpPorts)
        startOrWait({address, port});
}

void LinuxUpProbe::forget(Ipv4Address address) {
    if (const auto host = m_hosts.find(address); host != m_hosts.end()) {
        if (host->second.echo != nullptr)
            --m_openSockets;
        m_hosts.erase(host);
    }
    for (auto connection = m_connections.begin(); connection != m_connections.end();)
        if (connection->first.first == address) {
            connection = m_connections.erase(connection);
            --m_openSockets;
        } else {
            ++connection;
        }
    m_waiting.erase(
        std::remove_if(m_waiting.begin(), m_waiting.end(),
                       [address](const Probe& probe) { return probe.first == address; }),
        m_waiting.end());
    if (m_hosts.empty())
        m_nodeStatus.close();
    startWaiting();
}

// A connection attempt still under way is not started again, and a probe
// already waiting for a socket waits once.
bool LinuxUpProbe::pending(const Probe& probe) const {
    return (probe.second != EchoProbe && m_connections.count(probe) != 0) ||
           std::find(m_waiting.begin(), m_waiting.end(), probe) != m_waiting.end();
}

void LinuxUpProbe::startOrWait(const Probe& probe) {
    if (pending(probe))
        return;
    const bool needsSocket = probe.second != EchoProbe || m_hosts[probe.first].echo == nullptr;
    if (needsSocket && m_openSockets >= MaxOpenSockets) {
        m_waiting.push_back(probe);
        return;
    }
    start(probe);
}

void LinuxUpProbe::start(const Probe& probe) {
    if (probe.second == EchoProbe)
        sendEcho(probe.first);
    else
        connectTo(probe);
}

void LinuxUpProbe::startWaiting() {
    while (!m_waiting.empty() && m_openSockets < MaxOpenSockets) {
        const Probe probe = m_waiting.front();
        m_waiting.pop_front();
        start(probe);
    }
}

void LinuxUpProbe::sendEcho(Ipv4Address address) {
    if (m_echoUnavailable)
        return;
    Host& host = m_hosts[address];
    if (host.echo == nullptr) {
        QString failure;
        host.echo = EchoSocket::open(failure);
        if (host.echo == nullptr) {
            unavailable(m_echoUnavailable, failure);
            return;
        }
        ++m_openSockets;
        host.echoReadable.start(host.echo->handle(), this, [this, address] { readEcho(address); });
    }
    // A refused request (a broadcast address) is no answer; the other
    // probes still go.
    (void)host.echo->send(htonl(address), EchoDataSize, EchoTtl);
}

void LinuxUpProbe::readEcho(Ipv4Address address) {
    const auto host = m_hosts.find(address);
    if (host == m_hosts.end() || host->second.echo == nullptr)
        return;
    // An ICMP error (host unreachable) is no answer of the computer's.
    const std::optional<EchoOutcome> outcome = host->second.echo->readAnswer();
    if (outcome && outcome->replied && outcome->from == address)
        emit answered(address, UpAnswer{UpAnswer::Kind::Echo, 0});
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
    // Another probe may take its place, from the event loop: this may run
    // inside a signal of the connection just closed.
    QTimer::singleShot(0, this, &LinuxUpProbe::startWaiting);
}

void LinuxUpProbe::sendNodeStatusQuery(Ipv4Address address) {
    if (m_nodeStatusUnavailable)
        return;
    if (const QString failure = m_nodeStatus.open(); !failure.isEmpty()) {
        unavailable(m_nodeStatusUnavailable, failure);
        return;
    }
    Host& host = m_hosts[address];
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
