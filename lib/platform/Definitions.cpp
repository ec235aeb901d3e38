/*
 * Holds the two replaceable ARP entry points and converts address table rows to and from a flat
 * byte block. Static initialisation binds both entry points, and a later BindIPHelper call
 * replaces whatever they then hold. WriteIpNetTable and the two readers share one field layout, so
 * an offset changed in one must change in the other.
 */
#include "platform/Definitions.h"

#include "platform/SystemIpHelper.h"

#include <cstring>

// Must stay above BoundAtStartUp: objects in one file are initialised in order, and binding
// assigns to these.
TSendARP SendARP;
TGetIpNetTable GetIpNetTable;

namespace {

// Binds the entry points while the program starts, before any window exists.
const bool BoundAtStartUp = [] {
    BindIPHelper();
    return true;
}();

// memcpy lets the block have any alignment.
void putU32(std::uint8_t* at, std::uint32_t value) {
    std::memcpy(at, &value, sizeof value);
}

std::uint32_t readU32(const std::uint8_t* at) {
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

} // namespace

void BindIPHelper() {
    SendARP = SystemSendARP;
    GetIpNetTable = SystemGetIpNetTable;
}

bool ARPAvailable() {
    return static_cast<bool>(SendARP) || static_cast<bool>(GetIpNetTable);
}

std::size_t IpNetTableSize(std::size_t rows) {
    return IpNetTableHeaderSize + rows * IpNetRowSize;
}

void WriteIpNetTable(const std::vector<MIB_IPNETROW>& rows, std::uint8_t* block, std::size_t size) {
    // A short block is left untouched, and the caller is not told.
    if (size < IpNetTableSize(rows.size()))
        return;
    putU32(block, static_cast<std::uint32_t>(rows.size()));
    std::uint8_t* at = block + IpNetTableHeaderSize;
    for (const MIB_IPNETROW& row : rows) {
        putU32(at, row.dwIndex);
        putU32(at + 4, row.dwPhysAddrLen);
        std::memcpy(at + 8, row.bPhysAddr.data(), row.bPhysAddr.size());
        putU32(at + 16, row.dwAddr);
        putU32(at + 20, row.dwType);
        at += IpNetRowSize;
    }
}

bool ReadIpNetTableCount(const std::uint8_t* block, std::size_t size, std::uint32_t& count) {
    if (block == nullptr || size < IpNetTableHeaderSize)
        return false;
    count = readU32(block);
    return true;
}

bool ReadIpNetRow(const std::uint8_t* block, std::size_t size, std::uint32_t index,
                  MIB_IPNETROW& row) {
    // The header check comes first so the unsigned subtraction cannot wrap. Only whole rows count:
    // 52 octets give (52 - 4) / 24 = 2, so indexes 0 and 1 pass.
    if (block == nullptr || size < IpNetTableHeaderSize ||
        index >= (size - IpNetTableHeaderSize) / IpNetRowSize)
        return false;
    const std::uint8_t* at = block + IpNetTableHeaderSize + std::size_t{index} * IpNetRowSize;
    row.dwIndex = readU32(at);
    row.dwPhysAddrLen = readU32(at + 4);
    std::memcpy(row.bPhysAddr.data(), at + 8, row.bPhysAddr.size());
    row.dwAddr = readU32(at + 16);
    row.dwType = readU32(at + 20);
    return true;
}
