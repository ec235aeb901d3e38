// The packet socket of ARP requests and replies, for a process with CAP_NET_RAW.
#pragma once

#include "core/ArpPacket.h"
#include "core/NeighbourResolver.h"
#include "core/NetlinkMessages.h"
#include "platform/FileDescriptor.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// An ARP packet as it came in (or went out), and when (CLOCK_REALTIME,
// nanoseconds).
struct ReceivedArp {
    ArpPacket octets{};
    std::int64_t arrivedNs = 0;
    // A request this computer sent other than through the socket that read
    // it (the kernel's own resolution, another program's): only a socket
    // that sees them (ArpSocket::Sees::RequestsLeavingToo) reads them.
    bool leaving = false;
};

// CLOCK_REALTIME in nanoseconds: the clock of a packet's arrival time.
std::int64_t arpClockNs();

// A packet socket bound for ARP to the route's interface, and the request
// for target it broadcasts there. It stays open from one target to the
// next: closing a packet socket waits for the kernel's network
// synchronisation, tens of milliseconds on a quiet machine.
class ArpSocket {
public:
    // What readIncoming() reads: the ARP replies that come in, and where
    // asked for the requests that leave too. Those take a socket of every
    // protocol (each packet the interface sends or receives is offered to
    // its filter), which only a sweep keeps open.
    enum class Sees : std::uint8_t { RepliesComingIn, RequestsLeavingToo };

    explicit ArpSocket(Sees sees = Sees::RepliesComingIn) : m_sees(sees) {}

    // Opens the socket when it is not open yet, binds it to the route's
    // interface and drops the replies that came before. Nothing when the
    // socket is ready for target; Unsupported when this user may not open
    // it or the link does not speak Ethernet ARP; Failed otherwise.
    std::optional<NeighbourAnswer> open(const std::array<std::uint8_t, 4>& target,
                                        const RouteAnswer& route);
    // open() for any target on one interface: the socket is ready for
    // sendRequestFor() and readIncoming() when nothing is returned.
    std::optional<NeighbourAnswer> bindTo(unsigned ifIndex);
    int handle() const { return m_socket.get(); }
    // Broadcasts the request once: 0, or the errno value of the failure.
    int sendRequest();
    // Broadcasts a request for target from senderIp (host order) on the
    // interface bound to: 0, or the errno value of the failure.
    int sendRequestFor(Ipv4Address senderIp, Ipv4Address target);
    // Reads every packet waiting, without waiting for more: Found for the
    // target's reply, Failed when reading fails, nothing otherwise.
    std::optional<NeighbourAnswer> readReplies();
    // The hardware address of the interface bound to.
    const MacAddress& ownMac() const { return m_ownMac; }
    // Reads every packet waiting, without waiting for more, and appends the
    // ARP replies that came in (never this computer's own going out) and,
    // where the socket sees them, the requests that left, each with the
    // time it arrived or left: 0, or the errno value of a failed read.
    int readIncoming(std::vector<ReceivedArp>& packets);

private:
    int broadcast(const ArpPacket& request);

    Sees m_sees;
    FileDescriptor m_socket;
    int m_ifIndex = 0; // the interface bound to; 0 while unbound
    MacAddress m_ownMac{};
    Ipv4Address m_target = 0;
    ArpPacket m_request{};
};
