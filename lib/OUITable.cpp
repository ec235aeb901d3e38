/*
 * Turns the text of a vendor list into records found by their 24-bit OUI. Load reads line by line,
 * lets ParseHeader recognize the start of an entry, gathers the address lines after it and hands
 * the finished entry to Add. Add copies both texts through Keep into blocks the table owns and
 * links the record in at the head, so records and their texts last until Clear or the end of the
 * table.
 */
#include "OUITable.h"

#include "QvDef.h"
#include "StrFileStream.h"

#include <QByteArray>

#include <cstring>

namespace {

constexpr std::size_t TextBlockSize = 64 * 1024;

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An entry header line: "AC-DE-48   (hex)\t\tEXAMPLE NETWORKS LTD." gives the
// OUI and the organization (which may come out empty). False when the line is
// no header line.
bool ParseHeader(std::string_view line, std::int32_t& oui, std::string_view& organization) {
    // Eleven octets cover the fixed places read below, up to the blank at index 8.
    if (line.size() < 11)
        return false;
    std::size_t cursor = 0;
    std::uint8_t first = 0;
    std::uint8_t second = 0;
    std::uint8_t third = 0;
    if (!ParseHexByte(line, cursor, first) || line[2] != '-')
        return false;
    cursor = 3;
    if (!ParseHexByte(line, cursor, second) || line[5] != '-')
        return false;
    cursor = 6;
    if (!ParseHexByte(line, cursor, third) || !IsBlank(line[8]))
        return false;
    // AC-DE-48 gives 172 * 65536 + 222 * 256 + 72 = 11329096.
    oui = first * 65536 + second * 256 + third;
    // Skip the blanks, the word "(hex)" and the blanks after it.
    cursor = 8;
    while (cursor < line.size() && IsBlank(line[cursor]))
        ++cursor;
    while (cursor < line.size() && !IsBlank(line[cursor]))
        ++cursor;
    organization = TrimBlanks(line.substr(cursor));
    return true;
}

} // namespace

std::string_view TOUITable::Keep(std::string_view text) {
    if (text.empty())
        return {};
    // A text that does not fit starts a new block, and one longer than TextBlockSize gets a block
    // of its own size. Older blocks stay where they are, so views already handed out keep pointing
    // at their text.
    if (FBlockSize - FBlockUsed < text.size()) {
        FBlockSize = std::max(TextBlockSize, text.size());
        FBlocks.push_back(std::make_unique_for_overwrite<char[]>(FBlockSize));
        FBlockUsed = 0;
    }
    char* place = FBlocks.back().get() + FBlockUsed;
    std::memcpy(place, text.data(), text.size());
    FBlockUsed += text.size();
    return {place, text.size()};
}

void TOUITable::Add(std::int32_t oui, std::string_view organization, std::string_view address) {
    // A deque does not move its elements when it grows at the end, so the Next pointers stay good.
    TOUIData& record = FRecords.emplace_back();
    record.OUI = oui;
    record.Organization = Keep(organization);
    record.Address = Keep(address);
    record.Next = FHead;
    FHead = &record;
}

void TOUITable::Clear() {
    FHead = nullptr;
    FRecords.clear();
    FBlocks.clear();
    // With both at 0 the next Keep allocates a block before it touches FBlocks.back().
    FBlockUsed = FBlockSize = 0;
}

const TOUIData* TOUITable::Find(std::int32_t oui) const {
    for (const TOUIData* record = FHead; record; record = record->Next)
        if (record->OUI == oui)
            return record;
    return nullptr;
}

int TOUITable::Load(TStrFileStreamW& stream) {
    int count = 0;
    std::int32_t openOUI = -1;
    std::string organization;
    std::string address;
    auto endEntry = [&] {
        if (openOUI >= 0 && !organization.empty()) {
            Add(openOUI, organization, address);
            ++count;
        }
        openOUI = -1;
        organization.clear();
        address.clear();
    };
    QByteArray buffer;
    while (!stream.EndOfFile()) {
        stream.ReadLine(buffer);
        const std::string_view line(buffer.constData(), static_cast<std::size_t>(buffer.size()));
        if (openOUI < 0) {
            std::string_view name;
            // ParseHeader sets openOUI even when the organization is empty, so the else branch
            // closes the entry again.
            if (ParseHeader(line, openOUI, name) && !name.empty())
                organization.assign(name);
            else
                openOUI = -1;
            continue;
        }
        // Lines at the left margin, such as "(base 16)" lines, say nothing new.
        if (!line.empty() && !IsBlank(line.front()))
            continue;
        const std::string_view text = TrimBlanks(line);
        if (text.empty()) {
            endEntry();
            continue;
        }
        if (!address.empty())
            address += ", ";
        address += text;
    }
    // The last entry may end with the stream instead of a blank line.
    endEntry();
    return count;
}
