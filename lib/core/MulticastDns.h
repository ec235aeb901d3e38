// A host's name for its own IPv4 address, asked of that host alone by
// multicast DNS (RFC 6762): one query sent by unicast to its port 5353 from
// an ordinary port, which the host answers as a plain DNS server would
// ("legacy unicast", RFC 6762 6.7): by unicast to that port, with the
// query's ID and question. Pure functions over octets; wire numbers are
// big-endian.
#pragma once

#include "core/Addresses.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

constexpr std::uint16_t MulticastDnsPort = 5353;

// A standard query, ID id and flags 0, with one question: the reverse name
// of address (d.c.b.a.in-addr.arpa), type PTR, class IN. The class has no
// unicast-response bit: the query's source port asks for a unicast answer
// already.
QByteArray reverseNameQuery(Ipv4Address address, std::uint16_t id);

struct ReverseName {
    // The name without a trailing dot or ".local" label: the name a person
    // calls the computer by. Empty: the datagram gives none.
    QString name;
    // Whether a ".local" label was taken off.
    bool local = false;
    // The answer named the host, but by a name that is not isShowableName()
    // (a control character, a direction control, ...): dropped, name is empty.
    bool dropped = false;
};

// The host's name in an answer to reverseNameQuery(address, id): the target
// of the first PTR record of class IN (cache-flush bit aside) whose owner is
// the query's name, in a response with that ID, opcode 0, RCODE 0 and not
// truncated, whose every record reads to its end. Names are read with their
// compression pointers (backward only), up to 255 octets; a label that is no
// UTF-8 or holds a full stop gives no name, and one that is not
// isShowableName() a dropped one.
ReverseName reverseNameFromReply(QByteArrayView datagram, std::uint16_t id, Ipv4Address address);
