// The program's UDP socket component: POSIX datagram sockets driven by the
// Qt event loop, with an asynchronous name lookup (the system's resolver on
// a thread of its own) whose completion arrives on the owner's thread.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <string>

#include <netinet/in.h>

class QSocketNotifier;

class UdpSocket : public QObject {
    Q_OBJECT
public:
    explicit UdpSocket(QObject* parent = nullptr);
    ~UdpSocket() override;

    // Settable only while the socket is closed; throws ESocketException otherwise.
    void SetProto(const std::string& value);
    void SetAddr(const std::string& value);
    void SetPort(const std::string& value);
    void SetLocalAddr(const std::string& value);
    void SetLocalPort(const std::string& value);
    // Asks for broadcast permission whatever Addr is.
    void SetBroadcast(bool value);
    const std::string& Proto() const { return FProto; }
    const std::string& Addr() const { return FAddr; }
    const std::string& Port() const { return FPort; }
    const std::string& LocalAddr() const { return FLocalAddr; }
    const std::string& LocalPort() const { return FLocalPort; }

    // Opens a datagram socket bound to LocalAddr:LocalPort and records
    // Addr:Port as the destination of Send. Sends nothing. Asks for broadcast
    // permission exactly when Addr is 255.255.255.255 or Broadcast is set.
    void Connect();
    // One datagram to Addr:Port; returns the number of octets sent.
    int Send(const void* data, std::size_t length);
    // The same, out of the interface with this index.
    int SendVia(const void* data, std::size_t length, unsigned interfaceIndex);
    // Harmless when already closed.
    void Close();
    bool IsOpen() const { return FHandle >= 0; }

    // recvfrom: octet count of one datagram, or -1 with LastError set.
    int ReceiveFrom(void* buffer, std::size_t length, sockaddr_in& from, socklen_t& fromLength);
    int LastError() const { return FLastError; }

    // Starts a lookup; completion comes through OnDnsLookupDone on this
    // object's thread. A dotted quad the system's parser accepts completes
    // before DnsLookup returns. An earlier outstanding lookup is abandoned.
    void DnsLookup(const std::string& name);
    // Abandons an outstanding lookup; no completion is reported for it.
    void CancelDnsLookup();
    bool DnsLookupPending() const { return FLookupId >= 0; }
    // First IPv4 address of the last successful lookup, as a dotted quad.
    const std::string& DnsResult() const { return FDnsResult; }

signals:
    void OnDnsLookupDone(std::uint16_t error);
    void OnDataAvailable(std::uint16_t errorCode);

private:
    void requireClosed(const char* property) const;
    [[noreturn]] void fail(const char* operation, int errorCode);
    void lookupFinished(int id, bool ok, const std::string& firstAddress);
    void readyRead();

    std::string FProto = "tcp";
    std::string FAddr;
    std::string FPort;
    std::string FLocalAddr = "0.0.0.0";
    std::string FLocalPort = "0";
    bool FBroadcast = false;
    int FHandle = -1;
    int FLastError = 0;
    sockaddr_in FDestination{};
    QSocketNotifier* FNotifier = nullptr;
    int FLookupId = -1;
    int FLastLookupId = 0;
    std::string FDnsResult;
    struct LookupRelay;
    std::shared_ptr<LookupRelay> FLookupRelay;
};
