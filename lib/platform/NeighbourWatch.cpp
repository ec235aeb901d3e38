/*
 * Keeps one netlink socket subscribed to neighbour changes and passes what it reads to the
 * caller's callbacks. start leads to read through the socket notifier, and read empties the queue
 * on each wake-up. A lost change leads to a read of the whole table, and any other error ends the
 * watch before it is told.
 */
#include "platform/NeighbourWatch.h"

#include "platform/KernelRouting.h"

#include <cerrno>

#include <linux/rtnetlink.h>

int NeighbourWatch::start(QObject* context, Changed changed, Failed failed, int receiveBuffer) {
    stop();
    auto socket = std::make_unique<NetlinkSocket>();
    if (const int error = socket->open())
        return error;
    if (receiveBuffer > 0)
        socket->enlargeReceiveBuffer(receiveBuffer);
    if (const int error = socket->subscribe(RTNLGRP_NEIGH))
        return error;
    // Stored only once opening and subscribing have worked, so a failed start leaves the watch
    // stopped.
    m_socket = std::move(socket);
    m_changed = std::move(changed);
    m_failed = std::move(failed);
    m_readable.start(m_socket->handle(), context, [this] { read(); });
    return 0;
}

void NeighbourWatch::stop() {
    m_readable.stop();
    m_socket.reset();
}

void NeighbourWatch::read() {
    std::vector<std::uint8_t> datagram;
    // Checked again on each pass, because a callback may have stopped the watch and released the
    // socket.
    while (watching()) {
        const int error = m_socket->receive(datagram);
        if (error == EAGAIN) // every change queued is read
            return;
        std::vector<NeighbourEntry> entries;
        if (error == ENOBUFS) { // changes were lost: the table tells where they led
            if (const int failed = readNeighbourTable(entries)) {
                stop();
                m_failed(failed);
                return;
            }
            m_changed(entries, true);
            continue;
        }
        if (error != 0) {
            stop();
            m_failed(error);
            return;
        }
        // Changes carry sequence number 0; a malformed datagram tells nothing.
        int answer = 0;
        if (parseNeighbourDump(datagram.data(), datagram.size(), 0, entries, answer) !=
            NetlinkStatus::Malformed)
            m_changed(entries, false);
    }
}
