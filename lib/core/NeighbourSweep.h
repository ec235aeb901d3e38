// Asking every address of a network for its link-layer (MAC) address: what a
// network scan needs from the system's ARP services. Requests leave at a
// bounded rate; answers arrive as signals on the owner's thread and nothing
// ever waits in a call.
#pragma once

#include "core/Addresses.h"
#include "core/ScanRange.h"

#include <QList>
#include <QObject>

#include <cstdint>

class NeighbourSweep : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts asking each host address of the networks (network and broadcast
    // addresses excluded, this computer's own included) in turn. found()
    // follows for each address that answers, at most once per address;
    // probed() as requests leave; then finished() once the last request has
    // had its time to be answered. Never signals from inside this call. A
    // start() while a sweep is under way ends that one as stop() does.
    virtual void start(const QList<ScanRange>& networks) = 0;
    // Ends the sweep under way at once: nothing more is sent, no signal
    // follows for it. Harmless when none is under way.
    virtual void stop() = 0;

signals:
    // address in host order; mac in wire order.
    void found(std::uint32_t address, const MacAddress& mac);
    // How many addresses have been asked so far, of all the networks.
    void probed(int count);
    // The sweep cannot go on: error is the errno value. Ends it; no finished().
    void failed(int error);
    // A request could not be sent (error is the errno value): its address is
    // passed over (counted by probed(), never found) and the sweep goes on.
    // Said once a sweep, for the first such request.
    void unsent(int error);
    void finished();
};
