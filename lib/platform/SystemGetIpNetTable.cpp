// The table of IPv4 to link-layer addresses is the kernel's neighbour table,
// which any user may read over rtnetlink.
#include "core/QvDef.h"
#include "platform/Definitions.h"
#include "platform/SystemIpHelper.h"
#include "platform/WinErrorMap.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace {

MIB_IPNETROW rowOf(const TNeighbourEntry& entry) {
    MIB_IPNETROW row;
    row.dwIndex = entry.IfIndex;
    row.dwPhysAddrLen = entry.LinkAddressLength;
    // Copies no more than bPhysAddr can hold, while dwPhysAddrLen keeps the entry's own length.
    std::copy_n(entry.LinkAddress.begin(),
                std::min<std::size_t>(entry.LinkAddressLength, row.bPhysAddr.size()),
                row.bPhysAddr.begin());
    const TIPAddr address = (TIPAddr{entry.Address[0]} << 24) | (TIPAddr{entry.Address[1]} << 16) |
                            (TIPAddr{entry.Address[2]} << 8) | TIPAddr{entry.Address[3]};
    row.dwAddr = SwapIP(address);
    row.dwType = NeighbourRowType(entry.State);
    return row;
}

} // namespace

std::uint32_t SystemGetIpNetTable(std::uint8_t* table, std::uint32_t& size, bool sorted) {
    std::vector<TNeighbourEntry> entries;
    if (const int error = ReadNeighbourTable(entries))
        return WinErrorFromErrno(error);
    std::vector<MIB_IPNETROW> rows;
    rows.reserve(entries.size());
    for (const TNeighbourEntry& entry : entries)
        rows.push_back(rowOf(entry));
    if (sorted)
        std::stable_sort(rows.begin(), rows.end(),
                         [](const MIB_IPNETROW& a, const MIB_IPNETROW& b) {
                             return SwapIP(a.dwAddr) < SwapIP(b.dwAddr);
                         });
    const std::size_t needed = IpNetTableSize(rows.size());
    // Checked before the cast below, which would otherwise cut the length to 32 bits.
    if (needed > UINT32_MAX)
        return WinErrorFromErrno(EOVERFLOW);
    // A null table is a way to ask for the length: size receives the octets needed, and the caller
    // repeats the call with such a buffer. The table may grow in between, so the second call can
    // answer this again.
    if (table == nullptr || size < needed) {
        size = static_cast<std::uint32_t>(needed);
        return ArpAnswerBufferTooSmall;
    }
    WriteIpNetTable(rows, table, size);
    return ArpAnswerOK;
}
