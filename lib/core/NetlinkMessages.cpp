/*
 * Builds two requests to the kernel, for the IPv4 neighbour table and for the route to one
 * address, and parses the datagrams that answer them. Parsing is layered: forEachMessage() bounds
 * each message by the datagram, forEachAttribute() bounds each attribute by its message, and the
 * visitors pick out the values they need. The sequence number ties replies to their request;
 * messages with another number are passed over. A status of More means that the datagram did not
 * end the answer, so the next one has to be parsed too, and neighbour entries add up over those
 * calls.
 */
#include "core/NetlinkMessages.h"

#include <algorithm>
#include <cstring>

#include <linux/neighbour.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

namespace {

// Netlink carries its numbers in the host's own byte order.
constexpr std::size_t HeaderLength = 16;    // nlmsghdr
constexpr std::size_t NeighbourLength = 12; // ndmsg
constexpr std::size_t RouteLength = 12;     // rtmsg
constexpr std::size_t AttributeHeader = 4;  // rtattr
constexpr std::size_t CacheInfoLength = 16; // nda_cacheinfo

// Netlink starts messages and attributes on 4-octet boundaries: 13 becomes 16, and 16 stays 16.
std::size_t align4(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

std::uint16_t readU16(const std::uint8_t* at) {
    std::uint16_t value;
    // Copied rather than read through a cast pointer, which would need an aligned address.
    std::memcpy(&value, at, sizeof value);
    return value;
}

std::uint32_t readU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

void putU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    std::uint8_t octets[sizeof value];
    std::memcpy(octets, &value, sizeof value);
    out.insert(out.end(), octets, octets + sizeof value);
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    std::uint8_t octets[sizeof value];
    std::memcpy(octets, &value, sizeof value);
    out.insert(out.end(), octets, octets + sizeof value);
}

// The length covers these 16 octets and all that the caller appends afterwards, so it must be
// changed together with the body.
void putHeader(std::vector<std::uint8_t>& out, std::uint32_t length, std::uint16_t type,
               std::uint16_t flags, std::uint32_t sequence) {
    putU32(out, length);
    putU16(out, type);
    putU16(out, flags);
    putU32(out, sequence);
    putU32(out, 0); // port id: the kernel
}

// One message of a datagram, its payload bounded by its own length.
struct NetlinkMessage {
    std::uint16_t type = 0;
    std::uint16_t flags = 0;
    std::uint32_t sequence = 0;
    // Points into the datagram's buffer and is valid only as long as that is.
    const std::uint8_t* payload = nullptr;
    std::size_t payloadLength = 0;
};

// Walks the messages of one datagram. False on a malformed datagram.
template <typename Visit>
bool forEachMessage(const std::uint8_t* data, std::size_t length, Visit visit) {
    std::size_t offset = 0;
    while (offset < length) {
        const std::size_t remaining = length - offset;
        if (remaining < HeaderLength)
            return false;
        const std::uint32_t messageLength = readU32(data + offset);
        // The lower bound also keeps the walk moving: a length of 0 would leave the offset where
        // it is for ever.
        if (messageLength < HeaderLength || messageLength > remaining)
            return false;
        NetlinkMessage message;
        message.type = readU16(data + offset + 4);
        message.flags = readU16(data + offset + 6);
        message.sequence = readU32(data + offset + 8);
        message.payload = data + offset + HeaderLength;
        message.payloadLength = messageLength - HeaderLength;
        // A visitor that returns false has seen enough. That is no error, and the rest of the
        // datagram stays unchecked.
        if (!visit(message))
            return true;
        // The last message may come without its padding: with 29 octets left and a length of 29,
        // the aligned 32 would overshoot, and the smaller value ends exactly at the end.
        offset += std::min(align4(messageLength), remaining);
    }
    return true;
}

// Walks the attributes that follow a fixed header of headerLength octets.
template <typename Visit>
bool forEachAttribute(const NetlinkMessage& message, std::size_t headerLength, Visit visit) {
    std::size_t offset = align4(headerLength);
    while (offset < message.payloadLength) {
        const std::size_t remaining = message.payloadLength - offset;
        if (remaining < AttributeHeader)
            return false;
        const std::uint16_t attributeLength = readU16(message.payload + offset);
        // The top bits of the type field are flags (nested, network byte order) and would spoil
        // the comparison with the attribute numbers.
        const std::uint16_t type = readU16(message.payload + offset + 2) & NLA_TYPE_MASK;
        // The length counts the attribute's own 4-octet header, so 4 means an empty value and less
        // is malformed.
        if (attributeLength < AttributeHeader || attributeLength > remaining)
            return false;
        // Unlike in forEachMessage(), false from the visitor means that it rejected the value, and
        // the whole message then counts as malformed.
        if (!visit(type, message.payload + offset + AttributeHeader,
                   std::size_t{attributeLength} - AttributeHeader))
            return false;
        offset += std::min(align4(attributeLength), remaining);
    }
    return true;
}

bool readErrorMessage(const NetlinkMessage& message, int& error) {
    if (message.payloadLength < 4)
        return false;
    // The kernel sends the errno value negated: -2 becomes 2. Zero is an acknowledgement.
    error = -static_cast<std::int32_t>(readU32(message.payload));
    return true;
}

// Appends the IPv4 entry of one RTM_NEWNEIGH message. False when malformed.
bool parseNeighbour(const NetlinkMessage& message, std::vector<NeighbourEntry>& entries) {
    if (message.payloadLength < NeighbourLength)
        return false;
    // The first octet is the address family. An entry of another family is passed over and is not
    // an error.
    if (message.payload[0] != AF_INET)
        return true;
    NeighbourEntry entry;
    // Within ndmsg the interface index lies at octet 4 and the state at octet 8.
    entry.ifIndex = readU32(message.payload + 4);
    entry.state = readU16(message.payload + 8);
    bool hasAddress = false;
    const bool wellFormed =
        forEachAttribute(message, NeighbourLength,
                         [&](std::uint16_t type, const std::uint8_t* value, std::size_t length) {
                             if (type == NDA_DST) {
                                 if (length != entry.address.size())
                                     return false;
                                 std::copy_n(value, length, entry.address.begin());
                                 hasAddress = true;
                             } else if (type == NDA_LLADDR) {
                                 // The full length is kept even when the copy below is cut to the
                                 // array, so an address too long for it can still be recognised.
                                 entry.linkAddressLength = static_cast<std::uint32_t>(length);
                                 std::copy_n(value, std::min(length, entry.linkAddress.size()),
                                             entry.linkAddress.begin());
                             } else if (type == NDA_CACHEINFO) {
                                 // ndm_confirmed, ndm_used, ndm_updated, ndm_refcnt
                                 if (length < CacheInfoLength)
                                     return false;
                                 entry.hasCacheInfo = true;
                                 // The first of four 32-bit numbers is the time since
                                 // confirmation, the third, at octet 8, the time since the last
                                 // update.
                                 entry.confirmedTicksAgo = readU32(value);
                                 entry.updatedTicksAgo = readU32(value + 8);
                             }
                             return true;
                         });
    if (!wellFormed)
        return false;
    // Without a destination the entry says nothing about any address; it is left out, and the
    // message still counts as well formed.
    if (hasAddress)
        entries.push_back(entry);
    return true;
}

bool parseRoute(const NetlinkMessage& message, RouteAnswer& route) {
    if (message.payloadLength < RouteLength)
        return false;
    // Cleared first, so a structure used before carries no gateway or source address over into
    // this answer.
    route = RouteAnswer{};
    // Octet 7 of rtmsg is the route's type.
    route.type = message.payload[7];
    return forEachAttribute(message, RouteLength,
                            [&](std::uint16_t type, const std::uint8_t* value, std::size_t length) {
                                if (type == RTA_OIF) {
                                    if (length != 4)
                                        return false;
                                    route.outIfIndex = readU32(value);
                                } else if (type == RTA_GATEWAY || type == RTA_VIA ||
                                           type == RTA_MULTIPATH) {
                                    // The presence of any of the three is enough; their values are
                                    // not read.
                                    route.hasGateway = true;
                                } else if (type == RTA_PREFSRC) {
                                    if (length != route.preferredSource.size())
                                        return false;
                                    std::copy_n(value, length, route.preferredSource.begin());
                                    route.hasPreferredSource = true;
                                }
                                return true;
                            });
}

} // namespace

std::vector<std::uint8_t> buildNeighbourDumpRequest(std::uint32_t sequence) {
    std::vector<std::uint8_t> request;
    putHeader(request, HeaderLength + NeighbourLength, RTM_GETNEIGH, NLM_F_REQUEST | NLM_F_DUMP,
              sequence);
    // The family octet and the 11 zeros make up the 12 octets of ndmsg that the header's length of
    // 28 counts.
    request.push_back(AF_INET);           // ndm_family
    request.insert(request.end(), 11, 0); // padding, ifindex, state, flags, type
    return request;
}

std::vector<std::uint8_t> buildRouteRequest(std::uint32_t sequence,
                                            const std::array<std::uint8_t, 4>& address) {
    std::vector<std::uint8_t> request;
    // 16 + 12 + 4 + 4 = 36 octets: header, rtmsg, attribute header and address.
    putHeader(request, HeaderLength + RouteLength + AttributeHeader + 4, RTM_GETROUTE,
              NLM_F_REQUEST, sequence);
    request.push_back(AF_INET); // rtm_family
    // All 32 bits of the destination count: the question is about one address, not a network.
    request.push_back(32);      // rtm_dst_len
    // Fills rtmsg up to its 12 octets, so that the attribute begins where the kernel looks for it.
    request.insert(request.end(), 10, 0);
    putU16(request, AttributeHeader + 4);
    putU16(request, RTA_DST);
    request.insert(request.end(), address.begin(), address.end());
    return request;
}

// Entries are appended and the list is never cleared here; those read before an error or a
// malformed message stay in it.
NetlinkStatus parseNeighbourDump(const std::uint8_t* data, std::size_t length,
                                 std::uint32_t sequence, std::vector<NeighbourEntry>& entries,
                                 int& error) {
    NetlinkStatus status = NetlinkStatus::More;
    const bool wellFormed = forEachMessage(data, length, [&](const NetlinkMessage& message) {
        // Returning true passes over the message and goes on to the next.
        if (message.sequence != sequence)
            return true;
        switch (message.type) {
        case NLMSG_DONE:
            // The kernel sets this flag when the table changed during the dump, so the entries may
            // not fit together; the status tells this apart from a complete list.
            status = (message.flags & NLM_F_DUMP_INTR) != 0 ? NetlinkStatus::Interrupted
                                                            : NetlinkStatus::Done;
            return false;
        case NLMSG_ERROR:
            if (!readErrorMessage(message, error))
                status = NetlinkStatus::Malformed;
            else
                status = NetlinkStatus::Error;
            return false;
        case RTM_NEWNEIGH:
            if (!parseNeighbour(message, entries)) {
                status = NetlinkStatus::Malformed;
                return false;
            }
            return true;
        default:
            return true;
        }
    });
    // A framing error outweighs whatever status was set. When a visitor stops the walk,
    // forEachMessage() returns true and the status it set stands.
    return wellFormed ? status : NetlinkStatus::Malformed;
}

NetlinkStatus parseRouteReply(const std::uint8_t* data, std::size_t length, std::uint32_t sequence,
                              RouteAnswer& route, int& error) {
    NetlinkStatus status = NetlinkStatus::More;
    const bool wellFormed = forEachMessage(data, length, [&](const NetlinkMessage& message) {
        if (message.sequence != sequence)
            return true;
        if (message.type == NLMSG_ERROR) {
            // An error code of 0 only acknowledges the request, so the status stays More and the
            // walk goes on to look for the route.
            if (!readErrorMessage(message, error))
                status = NetlinkStatus::Malformed;
            else
                status = error == 0 ? NetlinkStatus::More : NetlinkStatus::Error;
            return status == NetlinkStatus::More;
        }
        if (message.type == RTM_NEWROUTE) {
            // One route message is the whole answer: unlike a dump, no NLMSG_DONE is waited for.
            status = parseRoute(message, route) ? NetlinkStatus::Done : NetlinkStatus::Malformed;
            return false;
        }
        return true;
    });
    return wellFormed ? status : NetlinkStatus::Malformed;
}

bool neighbourHoldsAddress(std::uint16_t state) {
    constexpr std::uint16_t resolved =
        NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
    // The state is a set of bits. NUD_STALE alone passes, since the address is still held though
    // no longer confirmed; a state of 0 fails the first test, and NUD_INCOMPLETE or NUD_FAILED
    // rules an entry out whatever else is set.
    return (state & resolved) != 0 && (state & (NUD_INCOMPLETE | NUD_FAILED)) == 0;
}
