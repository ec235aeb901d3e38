// UpProbe on Linux, without privilege: an echo request from an EchoSocket of
// the address's own, a non-blocking TCP connect() to each port (a connection
// made or refused is an answer; nothing is sent on it and it is closed at
// once), and node-status queries from one UDP socket. No more than
// MaxOpenSockets echo and TCP sockets are open at once: the rest of the
// probes wait for one to close.
#pragma once

#include "core/UpProbe.h"
#include "platform/FileDescriptor.h"
#include "platform/LinuxNameQuerySocket.h"
#include "platform/SocketWatch.h"

#include <QList>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <utility>

class EchoSocket;

class LinuxUpProbe final : public UpProbe {
    Q_OBJECT
public:
    static constexpr int MaxOpenSockets = 256;

    explicit LinuxUpProbe(QObject* parent = nullptr);
    ~LinuxUpProbe() override;

    void probe(Ipv4Address address) override;
    void forget(Ipv4Address address) override;

    // Echo and TCP sockets open now, and probes waiting for one.
    int openSockets() const { return m_openSockets; }
    int waitingProbes() const { return static_cast<int>(m_waiting.size()); }

private:
    // One probe that needs a socket of its own: port 0 is the echo request.
    using Probe = std::pair<Ipv4Address, std::uint16_t>;
    struct Host {
        std::unique_ptr<EchoSocket> echo;
        SocketWatch echoReadable; // after the socket: stopped before it closes
        std::uint16_t transactionId = 0;
    };
    struct Connection {
        FileDescriptor socket;
        SocketWatch writable; // after the socket: stopped before it closes
    };

    bool pending(const Probe& probe) const;
    void startOrWait(const Probe& probe);
    void start(const Probe& probe);
    void sendEcho(Ipv4Address address);
    void readEcho(Ipv4Address address);
    void connectTo(const Probe& probe);
    void connectionEnded(const Probe& probe);
    void closeConnection(const Probe& probe);
    void sendNodeStatusQuery(Ipv4Address address);
    void nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                            std::uint16_t sourcePort);
    void startWaiting();
    void answerLater(Ipv4Address address, const UpAnswer& answer);
    void unavailable(bool& toldAlready, const QString& reason);

    std::map<Ipv4Address, Host> m_hosts;
    std::map<Probe, Connection> m_connections;
    std::deque<Probe> m_waiting;
    int m_openSockets = 0;
    LinuxNameQuerySocket m_nodeStatus;
    bool m_echoUnavailable = false;
    bool m_nodeStatusUnavailable = false;
};
