// UpProbe on Linux, without privilege: echo requests from one EchoSocket
// (one request a round, sent to every address asked), node-status queries
// from one UDP socket, and a non-blocking TCP connect() to each port (a
// connection made or refused is an answer; nothing is sent on it and it is
// closed at once). The echo request and the node-status query of an address
// leave at once; its connection attempts take their turns with every other
// address's, one port each in turn, on no more than MaxOpenSockets echo and
// TCP sockets. An attempt that has not been answered is given up when its
// address is probed again (its next round) or after a round, and sooner
// while others wait for a socket: a silent address cannot hold the sockets
// that the other addresses' attempts need.
#pragma once

#include "core/UpProbe.h"
#include "platform/FileDescriptor.h"
#include "platform/LinuxNameQuerySocket.h"
#include "platform/SocketWatch.h"

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <set>
#include <utility>

class EchoSocket;

class LinuxUpProbe final : public UpProbe {
    Q_OBJECT
public:
    static constexpr int MaxOpenSockets = 256;
    // The longest an attempt waits for its answer: a round of UpCheck.
    static constexpr int AttemptMs = 1000;
    // The shortest, however many wait: a computer on the LAN answers a
    // connection attempt within a few milliseconds.
    static constexpr int ShortestAttemptMs = 20;

    explicit LinuxUpProbe(QObject* parent = nullptr);
    ~LinuxUpProbe() override;

    void probe(Ipv4Address address) override;
    void forget(Ipv4Address address) override;

    // Echo and TCP sockets open now, and connection attempts waiting for one.
    int openSockets() const { return m_openSockets; }
    int waitingProbes() const { return m_waiting; }

private:
    // One connection attempt: an address and a TCP port.
    using Probe = std::pair<Ipv4Address, std::uint16_t>;
    struct Host {
        std::uint16_t transactionId = 0;
        std::deque<std::uint16_t> ports; // attempts waiting for a socket, in order
    };
    struct Connection {
        FileDescriptor socket;
        SocketWatch writable; // after the socket: stopped before it closes
        std::uint64_t serial = 0;
        qint64 startedMs = 0;
    };
    struct Started {
        Probe probe;
        std::uint64_t serial = 0;
    };

    void sendEcho(Ipv4Address address);
    void readEcho();
    void closeEcho();
    void queueConnections(Ipv4Address address, Host& host);
    void startWaiting();
    void connectTo(const Probe& probe);
    void connectionEnded(const Probe& probe);
    void closeConnection(const Probe& probe);
    qint64 attemptLimitMs();
    void giveUpLateAttempts();
    void scheduleGiveUp();
    void sendNodeStatusQuery(Ipv4Address address, Host& host);
    void nodeStatusReceived(const QByteArray& datagram, std::uint32_t source,
                            std::uint16_t sourcePort);
    void answerLater(Ipv4Address address, const UpAnswer& answer);
    void unavailable(bool& toldAlready, const QString& reason);

    std::map<Ipv4Address, Host> m_hosts;
    // The addresses with attempts waiting, in turn: each takes one and goes
    // to the back.
    std::deque<Ipv4Address> m_turns;
    int m_waiting = 0;
    std::deque<qint64> m_queuedMs; // when each attempt of the last round was queued
    QTimer m_startWaiting;
    std::map<Probe, Connection> m_connections;
    // The connections in the order they started (some closed since).
    std::deque<Started> m_started;
    std::uint64_t m_lastSerial = 0;
    QElapsedTimer m_clock;
    QTimer m_giveUp;
    int m_openSockets = 0;
    std::unique_ptr<EchoSocket> m_echo;
    SocketWatch m_echoReadable; // after the socket: stopped before it closes
    // The addresses the echo request out went to: one asked again starts the
    // next request.
    std::set<Ipv4Address> m_echoAsked;
    LinuxNameQuerySocket m_nodeStatus;
    bool m_echoUnavailable = false;
    bool m_nodeStatusUnavailable = false;
};
