// A socket to the kernel's routing service (NETLINK_ROUTE). Any user may
// read the neighbour table and ask for routes through it.
#pragma once

#include "platform/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class NetlinkSocket {
public:
    // 0, or the errno value of the failure.
    int open();
    // Joins a multicast group (RTNLGRP_*) to be told of the kernel's changes.
    // 0, or the errno value of the failure.
    int subscribe(std::uint32_t group);
    // Makes room for bytes of queued notifications, as far as this user is
    // allowed (beyond net.core.rmem_max only with CAP_NET_ADMIN).
    void enlargeReceiveBuffer(int bytes);
    int handle() const { return m_socket.get(); }
    std::uint32_t nextSequence() { return ++m_sequence; }
    // 0, or the errno value of the failure.
    int send(const std::vector<std::uint8_t>& request);
    // Takes the next datagram queued, whole, without waiting for one.
    // 0, EAGAIN when none is queued, or the errno value of the failure;
    // ENOBUFS when notifications were lost.
    int receive(std::vector<std::uint8_t>& datagram);

private:
    FileDescriptor m_socket;
    std::uint32_t m_sequence = 0;
};
