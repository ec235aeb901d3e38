// The vendor table: organizations and their postal addresses by OUI, read
// from the IEEE's oui.txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class TStrFileStreamW;

// One vendor. Its texts are octets as the file holds them, kept by the table.
struct TOUIData {
    std::int32_t OUI = 0; // first octet * 65536 + second * 256 + third
    std::string_view Organization;
    std::string_view Address; // address lines joined by ", "; may be empty
    const TOUIData* Next = nullptr;
};

// A list of vendors, newest first, owning its records and their texts.
class TOUITable {
public:
    TOUITable() = default;
    ~TOUITable();
    TOUITable(const TOUITable&) = delete;
    TOUITable& operator=(const TOUITable&) = delete;

    // Reads the stream's lines until its end and adds every complete entry;
    // returns how many were added. Entries added before a failure stay.
    int Load(TStrFileStreamW& stream);
    // Puts a record at the head of the list.
    void Add(std::int32_t oui, std::string_view organization, std::string_view address);
    void Clear();
    // The first record from the head with this OUI, or none.
    const TOUIData* Find(std::int32_t oui) const;
    const TOUIData* First() const { return FHead; }
    bool Empty() const { return FHead == nullptr; }

    // Memory the table holds for its records and texts.
    std::size_t HeldBytes() const;

private:
    struct TBlock {
        char* Base;
        std::size_t Size;
    };
    void* Take(std::size_t size, std::size_t alignment);
    std::string_view Keep(std::string_view text);
    // Lengthens text, the table's newest text, by piece.
    void Extend(std::string_view& text, std::string_view piece);
    void Link(std::int32_t oui, std::string_view organization, std::string_view address);

    const TOUIData* FHead = nullptr;
    // Records and texts are packed into a few large blocks rather than one
    // allocation each.
    std::vector<TBlock> FBlocks;
    std::size_t FBlockUsed = 0;
};
