// The kernel's neighbour table as it changes, through rtnetlink
// notifications: each change is told as the entries it carries, and when
// changes were lost (the socket's queue overflowed) the whole table is read
// and told instead. Used by the neighbour resolver and the sweep.
#pragma once

#include "core/NetlinkMessages.h"
#include "platform/NetlinkSocket.h"
#include "platform/SocketWatch.h"

#include <functional>
#include <memory>
#include <vector>

class QObject;

class NeighbourWatch {
public:
    // wholeTable: the entries are the table's, read after changes were lost.
    using Changed =
        std::function<void(const std::vector<NeighbourEntry>& entries, bool wholeTable)>;
    // The errno value of a read that failed; the watch has stopped.
    using Failed = std::function<void(int error)>;

    // Subscribes to the changes (room made for receiveBuffer octets of them,
    // when not 0), told in context's thread from the event loop: 0, or the
    // errno value of the failure. A callback may stop the watch.
    int start(QObject* context, Changed changed, Failed failed, int receiveBuffer = 0);
    void stop();
    bool watching() const { return m_socket != nullptr; }

private:
    void read();

    std::unique_ptr<NetlinkSocket> m_socket;
    SocketWatch m_readable; // after the socket: stopped before it closes
    Changed m_changed;
    Failed m_failed;
};
