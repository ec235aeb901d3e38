/*
 * Builds two rtnetlink requests, a dump of the IPv4 neighbour table and a route lookup for one
 * address, and turns the kernel's answers into entries, a route and a status. Each parser takes
 * one datagram and walks it on two levels: forEachMessage cuts it into messages, and
 * forEachAttribute cuts what follows a message's fixed header into attributes. Lengths found in
 * the data are checked against the octets left before they are used. The parsers keep no state
 * between calls, so a caller passes the request's sequence number with each datagram and goes on
 * while the status is More.
 */
#include "platform/NetlinkMessages.h"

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

// Rounds up to a multiple of 4, the boundary on which netlink places messages and attributes: 13
// gives 16, and 16 stays 16.
std::size_t align4(std::size_t length) {
    return (length + 3) & ~std::size_t{3};
}

// Copies instead of casting the pointer, since a position in an octet buffer need not be aligned
// for the wider type.
std::uint16_t readU16(const std::uint8_t* at) {
    std::uint16_t value;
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

// The length counts these 16 octets as well as the body, so the caller must know the body's size
// before appending it.
void putHeader(std::vector<std::uint8_t>& out, std::uint32_t length, std::uint16_t type,
               std::uint16_t flags, std::uint32_t sequence) {
    putU32(out, length);
    putU16(out, type);
    putU16(out, flags);
    putU32(out, sequence);
    putU32(out, 0); // port id: the kernel
}

// One message of a datagram, its payload bounded by its own length.
struct TMessage {
    std::uint16_t Type = 0;
    std::uint16_t Flags = 0;
    std::uint32_t Sequence = 0;
    // Points into the caller's datagram, so it is valid only while that buffer is left unchanged.
    const std::uint8_t* Payload = nullptr;
    std::size_t PayloadLength = 0;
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
        // A length of 0 would keep the walk on the same message for ever, and one beyond the
        // remaining octets would lead reads out of the datagram. The subtraction of HeaderLength
        // below also relies on this check.
        if (messageLength < HeaderLength || messageLength > remaining)
            return false;
        TMessage message;
        message.Type = readU16(data + offset + 4);
        message.Flags = readU16(data + offset + 6);
        message.Sequence = readU32(data + offset + 8);
        message.Payload = data + offset + HeaderLength;
        message.PayloadLength = messageLength - HeaderLength;
        // A visitor that returns false has seen enough: the walk succeeds, and the rest of the
        // datagram is not examined.
        if (!visit(message))
            return true;
        // The last message may come without its padding. One of 30 octets normally advances 32,
        // but only 30 when no more are left.
        offset += std::min(align4(messageLength), remaining);
    }
    return true;
}

// Walks the attributes that follow a fixed header of headerLength octets.
template <typename Visit>
bool forEachAttribute(const TMessage& message, std::size_t headerLength, Visit visit) {
    std::size_t offset = align4(headerLength);
    while (offset < message.PayloadLength) {
        const std::size_t remaining = message.PayloadLength - offset;
        if (remaining < AttributeHeader)
            return false;
        const std::uint16_t attributeLength = readU16(message.Payload + offset);
        // The two top bits of the type are flags (nested, network byte order), which would spoil
        // the comparisons with NDA_* and RTA_* values.
        const std::uint16_t type = readU16(message.Payload + offset + 2) & NLA_TYPE_MASK;
        if (attributeLength < AttributeHeader || attributeLength > remaining)
            return false;
        // Unlike in forEachMessage, false from this visitor means a malformed attribute and fails
        // the whole walk.
        if (!visit(type, message.Payload + offset + AttributeHeader,
                   std::size_t{attributeLength} - AttributeHeader))
            return false;
        offset += std::min(align4(attributeLength), remaining);
    }
    return true;
}

// The payload opens with a negative errno value, or 0 for an acknowledgement: a stored -13 gives
// an error of 13.
bool readErrorMessage(const TMessage& message, int& error) {
    if (message.PayloadLength < 4)
        return false;
    error = -static_cast<std::int32_t>(readU32(message.Payload));
    return true;
}

// Appends the IPv4 entry of one RTM_NEWNEIGH message. False when malformed.
bool parseNeighbour(const TMessage& message, std::vector<TNeighbourEntry>& entries) {
    if (message.PayloadLength < NeighbourLength)
        return false;
    // An entry of another address family is passed over as a success, so that it does not end the
    // dump.
    if (message.Payload[0] != AF_INET)
        return true;
    TNeighbourEntry entry;
    // In ndmsg the interface index lies at octet 4, behind the family and its padding, and the
    // state at octet 8.
    entry.IfIndex = readU32(message.Payload + 4);
    entry.State = readU16(message.Payload + 8);
    bool hasAddress = false;
    const bool wellFormed =
        forEachAttribute(message, NeighbourLength,
                         [&](std::uint16_t type, const std::uint8_t* value, std::size_t length) {
                             if (type == NDA_DST) {
                                 if (length != entry.Address.size())
                                     return false;
                                 std::copy_n(value, length, entry.Address.begin());
                                 hasAddress = true;
                             } else if (type == NDA_LLADDR) {
                                 // The length is kept as the kernel gave it, even when the address
                                 // is longer than the array and only its first octets are copied.
                                 entry.LinkAddressLength = static_cast<std::uint32_t>(length);
                                 std::copy_n(value, std::min(length, entry.LinkAddress.size()),
                                             entry.LinkAddress.begin());
                             }
                             return true;
                         });
    if (!wellFormed)
        return false;
    // Added only after all attributes have passed, so a malformed message leaves no half-filled
    // entry behind. An entry without NDA_DST has no address to be found by and is dropped.
    if (hasAddress)
        entries.push_back(entry);
    return true;
}

bool parseRoute(const TMessage& message, TRouteAnswer& route) {
    if (message.PayloadLength < RouteLength)
        return false;
    // Clears what an earlier reply left, since attributes absent from this message would otherwise
    // keep their old values.
    route = TRouteAnswer{};
    // Octet 7 of rtmsg is rtm_type, the kind of route, such as unicast or local.
    route.Type = message.Payload[7];
    return forEachAttribute(message, RouteLength,
                            [&](std::uint16_t type, const std::uint8_t* value, std::size_t length) {
                                if (type == RTA_OIF) {
                                    if (length != 4)
                                        return false;
                                    route.OutIfIndex = readU32(value);
                                } else if (type == RTA_GATEWAY || type == RTA_VIA ||
                                           type == RTA_MULTIPATH) {
                                    // Only the presence of a next hop is recorded, not its
                                    // address; a multipath route counts as having one without its
                                    // hops being read.
                                    route.HasGateway = true;
                                } else if (type == RTA_PREFSRC) {
                                    if (length != route.PreferredSource.size())
                                        return false;
                                    std::copy_n(value, length, route.PreferredSource.begin());
                                    route.HasPreferredSource = true;
                                }
                                return true;
                            });
}

} // namespace

std::vector<std::uint8_t> BuildNeighbourDumpRequest(std::uint32_t sequence) {
    std::vector<std::uint8_t> request;
    // The stated length is 16 + 12 = 28 octets, which the 1 + 11 octets appended below must
    // complete.
    putHeader(request, HeaderLength + NeighbourLength, RTM_GETNEIGH, NLM_F_REQUEST | NLM_F_DUMP,
              sequence);
    request.push_back(AF_INET);           // ndm_family
    request.insert(request.end(), 11, 0); // padding, ifindex, state, flags, type
    return request;
}

std::vector<std::uint8_t> BuildRouteRequest(std::uint32_t sequence,
                                            const std::array<std::uint8_t, 4>& address) {
    std::vector<std::uint8_t> request;
    // The length is 16 + 12 + 4 + 4 = 36 octets: both headers, then one attribute holding the
    // address.
    putHeader(request, HeaderLength + RouteLength + AttributeHeader + 4, RTM_GETROUTE,
              NLM_F_REQUEST, sequence);
    request.push_back(AF_INET); // rtm_family
    // All 32 bits of the destination count, as the question is about a single address and not a
    // network.
    request.push_back(32);      // rtm_dst_len
    request.insert(request.end(), 10, 0);
    // An attribute's length includes its own 4-octet header, so 4 octets of address make 8.
    putU16(request, AttributeHeader + 4);
    putU16(request, RTA_DST);
    request.insert(request.end(), address.begin(), address.end());
    return request;
}

// Entries are appended and never cleared here, so a dump spread over several datagrams gathers in
// one vector. Those read before an error or a malformed message stay in it, and the status tells
// whether the dump is complete.
TNetlinkStatus ParseNeighbourDump(const std::uint8_t* data, std::size_t length,
                                  std::uint32_t sequence, std::vector<TNeighbourEntry>& entries,
                                  int& error) {
    TNetlinkStatus status = TNetlinkStatus::More;
    const bool wellFormed = forEachMessage(data, length, [&](const TMessage& message) {
        // Messages with another number, such as the answer to an earlier request, are skipped
        // without touching the status.
        if (message.Sequence != sequence)
            return true;
        switch (message.Type) {
        case NLMSG_DONE:
            status = (message.Flags & NLM_F_DUMP_INTR) != 0 ? TNetlinkStatus::Interrupted
                                                            : TNetlinkStatus::Done;
            return false;
        case NLMSG_ERROR:
            if (!readErrorMessage(message, error))
                status = TNetlinkStatus::Malformed;
            else
                status = TNetlinkStatus::Error;
            return false;
        case RTM_NEWNEIGH:
            if (!parseNeighbour(message, entries)) {
                status = TNetlinkStatus::Malformed;
                return false;
            }
            return true;
        default:
            return true;
        }
    });
    // A broken message frame overrides the status; a stop by the visitor counts as well formed and
    // lets the status through.
    return wellFormed ? status : TNetlinkStatus::Malformed;
}

// The first route with the right sequence number settles the answer. The route is meaningful only
// with Done, and error only with Error; More means that this datagram held neither.
TNetlinkStatus ParseRouteReply(const std::uint8_t* data, std::size_t length, std::uint32_t sequence,
                               TRouteAnswer& route, int& error) {
    TNetlinkStatus status = TNetlinkStatus::More;
    const bool wellFormed = forEachMessage(data, length, [&](const TMessage& message) {
        if (message.Sequence != sequence)
            return true;
        if (message.Type == NLMSG_ERROR) {
            if (!readErrorMessage(message, error))
                status = TNetlinkStatus::Malformed;
            else
                status = error == 0 ? TNetlinkStatus::More : TNetlinkStatus::Error;
            // An error of 0 is a mere acknowledgement, so the walk goes on to look for the route
            // behind it.
            return status == TNetlinkStatus::More;
        }
        if (message.Type == RTM_NEWROUTE) {
            status = parseRoute(message, route) ? TNetlinkStatus::Done : TNetlinkStatus::Malformed;
            return false;
        }
        return true;
    });
    return wellFormed ? status : TNetlinkStatus::Malformed;
}

// The state is a set of bits: NUD_STALE alone gives true, as an ageing address is still known,
// while a state of 0 (NUD_NONE) or one with NUD_FAILED gives false.
bool NeighbourHoldsAddress(std::uint16_t state) {
    constexpr std::uint16_t resolved =
        NUD_REACHABLE | NUD_STALE | NUD_DELAY | NUD_PROBE | NUD_PERMANENT | NUD_NOARP;
    return (state & resolved) != 0 && (state & (NUD_INCOMPLETE | NUD_FAILED)) == 0;
}
