// The system's ARP services, bound once when the program starts as two
// replaceable entry points. Either may be unbound (empty); the ARP method
// of Get MAC is available while at least one is bound.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// Answers of the services that Get MAC tells apart; any other non-zero
// answer is an error code that WinErrorText describes.
inline constexpr std::uint32_t ArpAnswerOK = 0;
inline constexpr std::uint32_t ArpAnswerNoAnswer = 31;        // nothing answered for the address
inline constexpr std::uint32_t ArpAnswerNotSupported = 50;    // the service cannot work here
inline constexpr std::uint32_t ArpAnswerBufferTooSmall = 122; // the size needed is returned

// One resolution of an IPv4 address to its link-layer address.
//   destination, source: IPv4 addresses as network-order words (SwapIP);
//     source 0 lets the system choose.
//   address: a buffer of addressLength octets, filled in transmission order.
//   addressLength: in, the size of the buffer; out, the length of the
//     link-layer address (only the octets that fit are written).
// Blocks until it has an answer.
using TSendARP = std::function<std::uint32_t(std::uint32_t destination, std::uint32_t source,
                                             std::uint8_t* address, std::uint32_t& addressLength)>;

// The system's table of IPv4 to link-layer address entries, written into a
// table block (see below). With no block or one smaller than size it answers
// ArpAnswerBufferTooSmall and sets size to the octets needed; with a block of
// that size it answers 0 and fills the block. sorted false keeps the system's
// own order.
using TGetIpNetTable =
    std::function<std::uint32_t(std::uint8_t* table, std::uint32_t& size, bool sorted)>;

extern TSendARP SendARP;
extern TGetIpNetTable GetIpNetTable;

// Binds both entry points to this system's own services. Runs once at
// start-up; tests call it to undo their fakes.
void BindIPHelper();
// True while SendARP or GetIpNetTable is bound.
bool ARPAvailable();

// One entry of the table.
struct MIB_IPNETROW {
    std::uint32_t dwIndex = 0;               // interface index
    std::uint32_t dwPhysAddrLen = 0;         // octets of the link-layer address
    std::array<std::uint8_t, 8> bPhysAddr{}; // its first octets, transmission order
    std::uint32_t dwAddr = 0;                // IPv4 address as a network-order word
    std::uint32_t dwType = 0;                // 2 invalid, 3 dynamic, 4 static
};

// The table block: dwNumEntries (32 bits) followed by that many rows of 24
// octets (dwIndex, dwPhysAddrLen, bPhysAddr, dwAddr, dwType), each number
// in the host's byte order. Written and read field by field.
inline constexpr std::size_t IpNetTableHeaderSize = 4;
inline constexpr std::size_t IpNetRowSize = 24;
std::size_t IpNetTableSize(std::size_t rows);
// Writes the count and the rows; the block must hold IpNetTableSize(rows.size()).
void WriteIpNetTable(const std::vector<MIB_IPNETROW>& rows, std::uint8_t* block, std::size_t size);
// False when the block is too small to hold what is asked for.
bool ReadIpNetTableCount(const std::uint8_t* block, std::size_t size, std::uint32_t& count);
bool ReadIpNetRow(const std::uint8_t* block, std::size_t size, std::uint32_t index,
                  MIB_IPNETROW& row);
