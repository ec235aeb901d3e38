// The vendor table: organizations and their postal addresses by OUI, read
// from the IEEE's oui.txt.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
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

private:
    std::string_view Keep(std::string_view text);

    const TOUIData* FHead = nullptr;
    std::deque<TOUIData> FRecords;
    // Texts are packed into large blocks rather than one allocation each.
    std::vector<std::unique_ptr<char[]>> FBlocks;
    std::size_t FBlockUsed = 0;
    std::size_t FBlockSize = 0;
};
