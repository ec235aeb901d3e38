// The vendor table: organizations and their postal addresses by address
// block, read from the IEEE's lists: MA-L (oui.txt, 24-bit blocks) and the
// finer MA-M (mam.txt, 28-bit), MA-S (oui36.txt) and IAB (iab.txt, 36-bit).
#pragma once

#include "core/Addresses.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class QIODevice;
class LineReader;

// One vendor. Its texts are octets as the file holds them, kept by the table.
struct TOUIData {
    std::int32_t OUI = 0; // first octet * 65536 + second * 256 + third
    // The block's length in bits: 24 for an MA-L entry, 28 or 36 for a block
    // within OUI; Block holds its bits after the OUI's (4 or 12 of them).
    std::uint8_t Bits = 24;
    std::uint16_t Block = 0;
    std::string_view Organization;
    std::string_view Address; // address lines joined by ", "; may be empty
    const TOUIData* Next = nullptr;
};

// A list of vendors, newest first, owning its records and their texts, with
// an index from each block to its newest record.
class TOUITable {
public:
    TOUITable() = default;
    ~TOUITable();
    TOUITable(const TOUITable&) = delete;
    TOUITable& operator=(const TOUITable&) = delete;
    TOUITable(TOUITable&& other) noexcept;
    TOUITable& operator=(TOUITable&& other) noexcept;

    // Reads the lines of an MA-L list from the open device until its end and
    // adds every complete entry; returns how many were added. A read error
    // ends the list as its end does: the entries read before it stay.
    int Load(QIODevice& file);
    // The same for a list of smaller blocks (MA-M, MA-S, IAB): an entry also
    // needs its range line ("D00000-DFFFFF  (base 16) ...") at the left
    // margin, which gives a 28- or 36-bit block.
    int LoadBlocks(QIODevice& file);
    // Puts an MA-L record at the head of the list.
    void Add(std::int32_t oui, std::string_view organization, std::string_view address);
    void Clear();
    // The newest MA-L record with this OUI, or none.
    const TOUIData* Find(std::int32_t oui) const;
    // The newest record of the longest block holding mac: 36, then 28, then
    // 24 bits; or none.
    const TOUIData* FindMAC(const TMACAddress& mac) const;
    const TOUIData* First() const { return FHead; }
    bool Empty() const { return FHead == nullptr; }

    // Memory the table holds for its records, texts and index.
    std::size_t HeldBytes() const;

private:
    struct TBlock {
        char* Base;
        std::size_t Size;
    };
    struct TIndexSlot {
        std::uint64_t Key; // 0: empty
        const TOUIData* Record;
    };
    int LoadEntries(QIODevice& file, bool blocks);
    // Adds the lines' entries, counting them in count.
    void ReadEntries(LineReader& lines, bool blocks, int& count);
    void* Take(std::size_t size, std::size_t alignment);
    std::string_view Keep(std::string_view text);
    // Lengthens text, the table's newest text, by separator and piece; an
    // empty text becomes piece alone.
    void Extend(std::string_view& text, std::string_view separator, std::string_view piece);
    void Link(std::int32_t oui, int bits, std::uint16_t block, std::string_view organization,
              std::string_view address);
    void ReserveIndex(std::size_t records);
    void Index(const TOUIData* record);
    // Indexes the count newest records, as a load adds them.
    void IndexNewest(std::size_t count);
    const TOUIData* Lookup(std::uint64_t key) const;

    const TOUIData* FHead = nullptr;
    // Records and texts are packed into a few large blocks rather than one
    // allocation each.
    std::vector<TBlock> FBlocks;
    std::size_t FBlockUsed = 0;
    // Open addressing, linear probing; a power of two in size, at most half full.
    std::vector<TIndexSlot> FIndex;
    std::size_t FIndexed = 0;
    int FIndexShift = 64; // 64 - log2 of the index's size
};
