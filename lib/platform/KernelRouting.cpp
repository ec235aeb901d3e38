// Reads of the kernel's neighbour table and routes over rtnetlink.
#include "platform/KernelRouting.h"
#include "platform/NetlinkSocket.h"

#include <cerrno>

namespace {

// A dump interrupted by a change of the table is asked for again.
constexpr int DumpAttempts = 3;

// Sends request and hands each datagram of the kernel's answer to
// parse(datagram, sequence, error), which returns a NetlinkStatus, until
// the answer is complete. 0, or the errno value of the failure; interrupted
// tells whether the table changed during a dump.
//
// Nothing here waits. The kernel handles a request to its routing socket
// within the sender's sendto() and queues the answer before that returns;
// a dump's next part is made within the recv() that takes the part before.
// No answer queued (EAGAIN) therefore means that the kernel gave none, and
// is reported as the failure it is.
template <class Parse>
int exchange(NetlinkSocket& socket, const std::vector<std::uint8_t>& request,
             std::uint32_t sequence, Parse parse, bool& interrupted) {
    interrupted = false;
    if (const int error = socket.send(request))
        return error;
    std::vector<std::uint8_t> datagram;
    for (;;) {
        if (const int error = socket.receive(datagram))
            return error;
        int answer = 0;
        switch (parse(datagram, sequence, answer)) {
        case NetlinkStatus::More:
            break;
        case NetlinkStatus::Done:
            return 0;
        case NetlinkStatus::Interrupted:
            interrupted = true;
            return 0;
        case NetlinkStatus::Error:
            return answer != 0 ? answer : EPROTO;
        case NetlinkStatus::Malformed:
            return EBADMSG;
        }
    }
}

} // namespace

int readNeighbourTable(std::vector<NeighbourEntry>& entries) {
    NetlinkSocket socket;
    if (const int error = socket.open())
        return error;
    const auto parse = [&entries](const std::vector<std::uint8_t>& datagram, std::uint32_t sequence,
                                  int& answer) {
        return parseNeighbourDump(datagram.data(), datagram.size(), sequence, entries, answer);
    };
    for (int attempt = 1;; ++attempt) {
        entries.clear();
        const std::uint32_t sequence = socket.nextSequence();
        bool interrupted = false;
        const int error =
            exchange(socket, buildNeighbourDumpRequest(sequence), sequence, parse, interrupted);
        if (error != 0 || !interrupted || attempt == DumpAttempts)
            return error;
    }
}

int lookupRoute(const std::array<std::uint8_t, 4>& address, RouteAnswer& route) {
    NetlinkSocket socket;
    if (const int error = socket.open())
        return error;
    const std::uint32_t sequence = socket.nextSequence();
    // A route answer is never interrupted: it is a single message.
    bool interrupted = false;
    return exchange(
        socket, buildRouteRequest(sequence, address), sequence,
        [&route](const std::vector<std::uint8_t>& datagram, std::uint32_t answered, int& answer) {
            return parseRouteReply(datagram.data(), datagram.size(), answered, route, answer);
        },
        interrupted);
}
