// The program's ping component: one ICMP echo request at a time, sent from
// an ICMP datagram ("ping") socket where the system allows it, otherwise
// from a raw socket. Ping blocks the calling thread until the reply, an
// ICMP error or the time-out, and reports through OnEchoReply before it
// returns.
#pragma once

#include "platform/PingStatus.h"

#include <QObject>

#include <cstdint>
#include <memory>
#include <string>

class EchoSocket;

// What the component keeps of the answer to the last request.
struct TPingReply {
    std::uint32_t Address = 0;               // source of the answer, network-order word
    std::uint32_t RTT = 0;                   // round trip in milliseconds
    std::uint16_t DataSize = 0;              // data octets in the reply
    std::uint8_t TTL = 0;                    // the reply's time to live
    PingStatus Status = PingStatus::Success; // outcome of this reply
};

class TPing : public QObject {
    Q_OBJECT
public:
    // Don't-fragment flag of the request's IP header, for Flags.
    static constexpr std::uint8_t FlagDontFragment = 0x02;

    explicit TPing(QObject* parent = nullptr);
    ~TPing() override;

    // Destination as a dotted quad.
    void SetAddress(const std::string& value) { FAddress = value; }
    const std::string& Address() const { return FAddress; }
    // Data octets of the request.
    void SetSize(std::uint16_t value) { FSize = value; }
    std::uint16_t Size() const { return FSize; }
    // Longest wait for the answer, in milliseconds.
    void SetTimeout(std::uint32_t value) { FTimeout = value; }
    std::uint32_t Timeout() const { return FTimeout; }
    void SetTTL(std::uint8_t value) { FTTL = value; }
    std::uint8_t TTL() const { return FTTL; }
    void SetFlags(std::uint8_t value) { FFlags = value; }
    std::uint8_t Flags() const { return FFlags; }

    // Opens the socket. Throws ESocketException when neither kind of socket
    // may be opened, with a message that says how to allow ping.
    void Open();
    void Close();
    bool IsOpen() const { return FSocket != nullptr; }
    // True when the open socket is a raw one (no ping socket allowed).
    bool IsRaw() const;

    // Sends one echo request to Address and waits up to Timeout for the
    // answer; opens the socket first when it is not open (and throws as
    // Open does). OnEchoReply is raised exactly once before it returns, and
    // the result is true. When Address is no destination a request can go to
    // (not a dotted quad, or a broadcast address), nothing is sent, no
    // OnEchoReply is raised, ErrorCode is BadDestination and the result is
    // false.
    bool Ping();

    // The answer to the last request.
    const TPingReply& Reply() const { return FReply; }
    // Outcome of the last request.
    PingStatus ErrorCode() const { return FErrorCode; }
    std::string ErrorString() const;

signals:
    // The number of replies to the request: 1, or 0 when none came.
    void OnEchoReply(TPing* sender, int status);

private:
    bool awaitAnswer(std::int64_t deadline);
    void finish(int replies);

    std::string FAddress;
    std::uint16_t FSize = 32;
    std::uint32_t FTimeout = 4000;
    std::uint8_t FTTL = 64;
    std::uint8_t FFlags = 0;
    std::unique_ptr<EchoSocket> FSocket;
    TPingReply FReply;
    PingStatus FErrorCode = PingStatus::Success;
};
