// Asking a computer whether its network stack runs, without privilege: an
// ICMP echo request, a TCP connection attempt to the ports desktops and
// servers commonly listen on, and a NetBIOS node-status query, all at once.
// Any answer shows a running computer, a refused connection too; ARP does
// not, since many adapters answer it for their sleeping computer.
#pragma once

#include "core/Addresses.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <array>
#include <cstdint>

// Windows (135, 139, 445, 3389), Unix (22), web servers and printers (80,
// 443), macOS file sharing (548), screen sharing (5900) and iOS devices
// (62078).
inline constexpr std::array<std::uint16_t, 10> UpCheckTcpPorts{22,  80,  135,  139,  443,
                                                               445, 548, 3389, 5900, 62078};

// What answered one of the probes.
struct UpAnswer {
    enum class Kind : std::uint8_t { Echo, Tcp, NetBios };
    Kind kind = Kind::Echo;
    std::uint16_t port = 0; // the TCP port, for Tcp

    // For people: "echo", "TCP 3389", "NetBIOS"; for scripts: "echo",
    // "tcp/3389", "netbios".
    QString text() const;
    QString key() const;
};
Q_DECLARE_METATYPE(UpAnswer)

class UpProbe : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // One round of probes to address: an echo request, a node-status query,
    // and a connection attempt to each port of UpCheckTcpPorts that has none
    // pending for address. Answers come as signals, never from inside
    // this call.
    virtual void probe(Ipv4Address address) = 0;
    // Ends every probe of address: its connection attempts are closed and no
    // further answer of it is told.
    virtual void forget(Ipv4Address address) = 0;

signals:
    // address answered; for one round, each kind of probe may answer.
    void answered(Ipv4Address address, const UpAnswer& answer);
    // Something that hinders every probe of this kind (a socket that may not
    // be opened): told once, for a notice; the other probes go on.
    void probeUnavailable(const QString& reason);
};
