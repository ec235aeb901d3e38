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
    // addresses excluded, this computer's own included) in turn, and once
    // more each address that did not answer where the sweep sends its own
    // requests. found() follows for each answer; probed() as requests leave;
    // then finished() once the last request has had its time to be answered
    // and every unconfirmed answer is confirmed or lost. Never signals from
    // inside this call. A start() while a sweep is under way ends that one
    // as stop() does.
    virtual void start(const QList<ScanRange>& networks) = 0;
    // Ends the sweep under way at once: nothing more is sent, no signal
    // follows for it. Harmless when none is under way.
    virtual void stop() = 0;
    // The host at address answered something else during the scan (a name
    // query, or its refusal, an echo): an unconfirmed answer for it needs no
    // more checking, and neither confirmed() nor lost() follows for it; an
    // entry held before that the sweep has not reported yet is found as a
    // fresh answer is.
    virtual void answeredElsewhere(std::uint32_t address) { Q_UNUSED(address); }
    // The owner settles the unconfirmed answer for address without the
    // kernel's check (nothing of its host answered in time): neither
    // confirmed() nor lost() follows for it, and finished() does not wait
    // for it.
    virtual void endCheck(std::uint32_t address) { Q_UNUSED(address); }

signals:
    // An answer for address (host order) from mac (wire order). Only a reply
    // to this sweep's own request for that address counts; each MAC address
    // that answers for an address is told once, so two for one address is an
    // address conflict. unconfirmed: the kernel already held this entry when
    // the sweep began and has not confirmed it since, so the host may have
    // gone; confirmed() or lost() follows for it.
    void found(std::uint32_t address, const MacAddress& mac, bool unconfirmed);
    // The kernel's table held a MAC address for address when the sweep
    // began (where the kernel resolves): its answer will be unconfirmed
    // unless its host answers something, so it can be asked at once. Told
    // for each such entry as soon as the table is read, before the sweep
    // asks the address.
    void heldBefore(std::uint32_t address);
    // The kernel has confirmed the unconfirmed entry of address.
    void confirmed(std::uint32_t address);
    // The unconfirmed entry of address failed its check, or was not confirmed
    // in the time the kernel's check takes.
    void lost(std::uint32_t address);
    // The MAC address mac, found for address, has sent ARP replies to this
    // computer that no request asked for (where the sweep sends its own
    // requests and sees every request this computer sends): count of them
    // so far. Told once it is found with one, and once more with the count
    // at the end, just before ignored(), when more came.
    void unasked(std::uint32_t address, const MacAddress& mac, int count);
    // How many addresses have been asked so far, of all the networks.
    void probed(int count);
    // ARP replies that answered no request of this sweep (gratuitous,
    // broadcast, for another host, from a group or zero MAC address, forged,
    // unasked): how many were ignored, said once just before finished() when
    // there were any.
    void ignored(int count);
    // The sweep cannot go on: error is the errno value. Ends it; no finished().
    void failed(int error);
    // A request could not be sent (error is the errno value): its address is
    // passed over (counted by probed(), never found) and the sweep goes on.
    // Said once a sweep, for the first such request.
    void unsent(int error);
    void finished();
};
