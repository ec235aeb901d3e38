// EchoPinger on the event loop: the request goes out from an EchoSocket, its
// answer is read when the socket turns readable (an ICMP error about the
// request makes it readable too), and a timer keeps the time-out. Nothing
// waits on the calling thread.
#pragma once

#include "core/EchoPinger.h"

#include <QTimer>

#include <cstdint>
#include <memory>

class EchoSocket;
class QSocketNotifier;
struct EchoAnswer;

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
    void open();
    void readAnswer();
    void timeOut();
    void finish(const EchoAnswer& answer);
    // cannotPing: the socket could not be opened or used at all.
    void finishLater(const QString& failure, bool cannotPing = false);

    std::unique_ptr<EchoSocket> FSocket;
    std::unique_ptr<QSocketNotifier> FReadable;
    QTimer FTimeout;
    // Counts the requests and cancels; an outcome queued for an earlier one
    // is dropped.
    std::uint64_t FRequest = 0;
};
