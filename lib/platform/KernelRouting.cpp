// Reads of the kernel's neighbour table and routes over rtnetlink.
#include "platform/KernelRouting.h"
#include "platform/NetlinkSocket.h"

#include <cerrno>

namespace {

// The kernel answers these requests at once; this only guards against a hang.
constexpr int AnswerWaitMs = 2000;
// A dump interrupted by a change of the table is asked for again.
constexpr int DumpAttempts = 3;

int dumpOnce(NetlinkSocket& socket, std::vector<TNeighbourEntry>& entries, bool& interrupted) {
    const std::uint32_t sequence = socket.NextSequence();
    if (const int error = socket.Send(BuildNeighbourDumpRequest(sequence)))
        return error;
    std::vector<std::uint8_t> datagram;
    for (;;) {
        if (const int error = socket.Receive(datagram, AnswerWaitMs))
            return error;
        int answer = 0;
        switch (ParseNeighbourDump(datagram.data(), datagram.size(), sequence, entries, answer)) {
        case TNetlinkStatus::More:
            break;
        case TNetlinkStatus::Done:
            return 0;
        case TNetlinkStatus::Interrupted:
            interrupted = true;
            return 0;
        case TNetlinkStatus::Error:
            return answer != 0 ? answer : EPROTO;
        case TNetlinkStatus::Malformed:
            return EBADMSG;
        }
    }
}

} // namespace

int ReadNeighbourTable(std::vector<TNeighbourEntry>& entries) {
    NetlinkSocket socket;
    if (const int error = socket.Open())
        return error;
    for (int attempt = 1;; ++attempt) {
        entries.clear();
        bool interrupted = false;
        const int error = dumpOnce(socket, entries, interrupted);
        if (error != 0 || !interrupted || attempt == DumpAttempts)
            return error;
    }
}

int LookupRoute(const std::array<std::uint8_t, 4>& address, TRouteAnswer& route) {
    NetlinkSocket socket;
    if (const int error = socket.Open())
        return error;
    const std::uint32_t sequence = socket.NextSequence();
    if (const int error = socket.Send(BuildRouteRequest(sequence, address)))
        return error;
    std::vector<std::uint8_t> datagram;
    for (;;) {
        if (const int error = socket.Receive(datagram, AnswerWaitMs))
            return error;
        int answer = 0;
        switch (ParseRouteReply(datagram.data(), datagram.size(), sequence, route, answer)) {
        case TNetlinkStatus::More:
        case TNetlinkStatus::Interrupted:
            break;
        case TNetlinkStatus::Done:
            return 0;
        case TNetlinkStatus::Error:
            return answer;
        case TNetlinkStatus::Malformed:
            return EBADMSG;
        }
    }
}
