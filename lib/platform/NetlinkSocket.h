// A socket to the kernel's routing service (NETLINK_ROUTE). Any user may
// read the neighbour table and ask for routes through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class NetlinkSocket {
public:
    NetlinkSocket() = default;
    ~NetlinkSocket();
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // 0, or the errno value of the failure.
    int Open();
    // Joins a multicast group (RTNLGRP_*) to be told of the kernel's changes.
    // 0, or the errno value of the failure.
    int Subscribe(std::uint32_t group);
    int Handle() const { return FHandle; }
    std::uint32_t NextSequence() { return ++FSequence; }
    int Send(const std::vector<std::uint8_t>& request);
    // Waits up to milliseconds (0: not at all) for one datagram and puts it,
    // whole, in datagram. 0, ETIMEDOUT, or the errno value of the failure;
    // ENOBUFS when notifications were lost.
    int Receive(std::vector<std::uint8_t>& datagram, int milliseconds);

private:
    int FHandle = -1;
    std::uint32_t FSequence = 0;
};
