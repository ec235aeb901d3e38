// EchoPinger on the event loop: the request goes out from an EchoSocket, its
// answer is read when the socket turns readable (an ICMP error about the
// request makes it readable too), and a timer keeps the time-out. Nothing
// waits on the calling thread.
#pragma once

#include "core/EchoPinger.h"
#include "core/Generation.h"
#include "platform/SocketWatch.h"

#include <QTimer>

#include <cstdint>
#include <memory>
#include <optional>

class EchoSocket;

class LinuxEchoPinger : public EchoPinger {
    Q_OBJECT
public:
    // The socket opens at the first ping, and again at the next one when
    // the system refused it.
    explicit LinuxEchoPinger(QObject* parent = nullptr);
    ~LinuxEchoPinger() override;

    // 255.255.255.255 and 0.0.0.0 finish with "Bad Destination", so does an
    // address the system refuses as a broadcast one; a socket that may not
    // be opened finishes with the reason and how to allow ping.
    void ping(std::uint32_t address, std::uint16_t dataSize, std::uint8_t ttl,
              int timeoutMs) override;
    void cancel() override;

    // True once a raw socket is open (ping sockets not allowed).
    bool isRaw() const;

private:
    // Nothing when the socket is open; otherwise why it could not be.
    std::optional<QString> open();
    void readAnswer();
    void timeOut();
    void finish(const EchoOutcome& outcome);
    void finishLater(const EchoOutcome& outcome);
    void finishLater(const QString& failure);

    std::unique_ptr<EchoSocket> m_socket;
    SocketWatch m_readable; // after the socket: stopped before it closes
    QTimer m_timeout;
    // An outcome queued for an earlier request is dropped.
    Generation m_request;
};
