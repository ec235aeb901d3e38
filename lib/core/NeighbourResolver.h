// Learning the link-layer (MAC) address of an IPv4 neighbour: what Get MAC
// needs from the system's ARP services. One resolution at a time; answers
// arrive as signals on the owner's thread and nothing ever waits in a call.
#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QObject>

#include <cstdint>

struct NeighbourAnswer {
    enum class Outcome : std::uint8_t {
        Found,       // linkAddress holds the address, as long as the link has it
        NoAnswer,    // nobody answered for the address, or it is not on a link of ours
        Unsupported, // the service cannot work on this system or for this user
        Failed,      // a system call failed: error is its errno value
    };
    Outcome outcome = Outcome::NoAnswer;
    QByteArray linkAddress;
    int error = 0;
};
Q_DECLARE_METATYPE(NeighbourAnswer)

class NeighbourResolver : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the network for the address's link-layer address: ARP requests
    // on its link, or the kernel's own resolution. answered() follows once,
    // never from inside this call, unless cancel() comes first.
    virtual void resolve(std::uint32_t address) = 0;
    // Ends the resolution under way: no answer follows and nothing more is
    // sent for it. Harmless when none is under way.
    virtual void cancel() = 0;
    // What the kernel's neighbour table holds for the address now, without
    // asking the network: Found for a complete entry, NoAnswer for none.
    virtual NeighbourAnswer cachedEntry(std::uint32_t address) = 0;
    // The broadcast address of this computer's network that holds address
    // on one of its own links, or 0 when there is none: behind a router,
    // this computer's own address, a link without broadcast, or when the
    // system cannot tell. Asks only this computer, and answers at once.
    virtual std::uint32_t linkBroadcast(std::uint32_t address) = 0;

signals:
    void answered(const NeighbourAnswer& answer);
};
