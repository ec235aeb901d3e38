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
struct OuiRecord {
    std::int32_t oui = 0; // first octet * 65536 + second * 256 + third
    // The block's length in bits: 24 for an MA-L entry, 28 or 36 for a block
    // within the OUI; block holds its bits after the OUI's (4 or 12 of them).
    std::uint8_t bits = 24;
    std::uint16_t block = 0;
    std::string_view organization;
    std::string_view address; // address lines joined by ", "; may be empty
    const OuiRecord* next = nullptr;
};

// A list of vendors, newest first, owning its records and their texts, with
// an index from each block to its newest record.
class OuiTable {
public:
    OuiTable() = default;
    ~OuiTable();
    OuiTable(const OuiTable&) = delete;
    OuiTable& operator=(const OuiTable&) = delete;
    OuiTable(OuiTable&& other) noexcept;
    OuiTable& operator=(OuiTable&& other) noexcept;

    // Reads the lines of an MA-L list from the open device until its end and
    // adds every complete entry; returns how many were added. A read error
    // ends the list as its end does: the entries read before it stay.
    int load(QIODevice& file);
    // The same for a list of smaller blocks (MA-M, MA-S, IAB): an entry also
    // needs its range line ("D00000-DFFFFF  (base 16) ...") at the left
    // margin, which gives a 28- or 36-bit block.
    int loadBlocks(QIODevice& file);
    // Puts an MA-L record at the head of the list.
    void add(std::int32_t oui, std::string_view organization, std::string_view address);
    void clear();
    // The newest MA-L record with this OUI, or none.
    const OuiRecord* find(std::int32_t oui) const;
    // The newest record of the longest block holding mac: 36, then 28, then
    // 24 bits; or none.
    const OuiRecord* findMac(const MacAddress& mac) const;
    const OuiRecord* first() const { return m_head; }
    bool isEmpty() const { return m_head == nullptr; }

    // Memory the table holds for its records, texts and index.
    std::size_t heldBytes() const;

private:
    struct Storage {
        char* base;
        std::size_t size;
    };
    struct IndexSlot {
        std::uint64_t key; // 0: empty
        const OuiRecord* record;
    };
    int loadEntries(QIODevice& file, bool blocks);
    // Adds the lines' entries, counting them in count.
    void readEntries(LineReader& lines, bool blocks, int& count);
    void* take(std::size_t size, std::size_t alignment);
    std::string_view keep(std::string_view text);
    // Lengthens text, the table's newest text, by separator and piece; an
    // empty text becomes piece alone.
    void extend(std::string_view& text, std::string_view separator, std::string_view piece);
    void link(std::int32_t oui, int bits, std::uint16_t block, std::string_view organization,
              std::string_view address);
    void reserveIndex(std::size_t records);
    void addToIndex(const OuiRecord* record);
    // Indexes the count newest records, as a load adds them.
    void indexNewest(std::size_t count);
    const OuiRecord* lookUp(std::uint64_t key) const;

    const OuiRecord* m_head = nullptr;
    // Records and texts are packed into a few large blocks of storage rather than one
    // allocation each.
    std::vector<Storage> m_storage;
    std::size_t m_storageUsed = 0;
    // Open addressing, linear probing; a power of two in size, at most half full.
    std::vector<IndexSlot> m_index;
    std::size_t m_indexed = 0;
    int m_indexShift = 64; // 64 - log2 of the index's size
};
