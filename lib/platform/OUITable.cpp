#include "platform/OUITable.h"

#include "core/Addresses.h"
#include "platform/LargeBlock.h"
#include "platform/StrFileStream.h"

#include <cstring>
#include <new>
#include <type_traits>

namespace {

static_assert(std::is_trivially_destructible_v<TOUIData>);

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

TOUITable::~TOUITable() {
    Clear();
}

void* TOUITable::Take(std::size_t size, std::size_t alignment) {
    std::size_t place = (FBlockUsed + alignment - 1) & ~(alignment - 1);
    if (FBlocks.empty() || place + size > FBlocks.back().Size) {
        const std::size_t blockSize = LargeBlockRoundUp(size);
        FBlocks.reserve(FBlocks.size() + 1);
        FBlocks.push_back({static_cast<char*>(AllocateLargeBlock(blockSize)), blockSize});
        place = 0;
    }
    FBlockUsed = place + size;
    return FBlocks.back().Base + place;
}

std::string_view TOUITable::Keep(std::string_view text) {
    if (text.empty())
        return {};
    char* place = static_cast<char*>(Take(text.size(), 1));
    std::memcpy(place, text.data(), text.size());
    return {place, text.size()};
}

void TOUITable::Extend(std::string_view& text, std::string_view piece) {
    if (text.empty()) {
        text = Keep(piece);
        return;
    }
    if (FBlockUsed + piece.size() > FBlocks.back().Size) {
        // No room left behind it: move the text to a new block.
        const std::string_view old = text;
        char* place = static_cast<char*>(Take(old.size() + piece.size(), 1));
        std::memcpy(place, old.data(), old.size());
        std::memcpy(place + old.size(), piece.data(), piece.size());
        text = {place, old.size() + piece.size()};
        return;
    }
    std::memcpy(FBlocks.back().Base + FBlockUsed, piece.data(), piece.size());
    FBlockUsed += piece.size();
    text = {text.data(), text.size() + piece.size()};
}

void TOUITable::Link(std::int32_t oui, std::string_view organization, std::string_view address) {
    TOUIData* record = new (Take(sizeof(TOUIData), alignof(TOUIData))) TOUIData;
    record->OUI = oui;
    record->Organization = organization;
    record->Address = address;
    record->Next = FHead;
    FHead = record;
}

void TOUITable::Add(std::int32_t oui, std::string_view organization, std::string_view address) {
    const std::string_view keptOrganization = Keep(organization);
    Link(oui, keptOrganization, Keep(address));
}

void TOUITable::Clear() {
    // Records and their texts need no destruction: they are plain values.
    FHead = nullptr;
    for (const TBlock& block : FBlocks)
        FreeLargeBlock(block.Base, block.Size);
    FBlocks.clear();
    FBlockUsed = 0;
}

std::size_t TOUITable::HeldBytes() const {
    std::size_t held = 0;
    for (const TBlock& block : FBlocks)
        held += block.Size;
    return held;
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
    // The open entry's texts are kept in the table as they are read: an entry
    // that opens with an organization always becomes a record.
    std::string_view organization;
    std::string_view address;
    auto endEntry = [&] {
        if (openOUI >= 0 && !organization.empty()) {
            Link(openOUI, organization, address);
            ++count;
        }
        openOUI = -1;
        organization = {};
        address = {};
    };
    while (!stream.EndOfFile()) {
        const std::string_view line = stream.ReadLineView();
        if (openOUI < 0) {
            std::string_view name;
            if (ParseHeader(line, openOUI, name) && !name.empty())
                organization = Keep(name);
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
            Extend(address, ", ");
        Extend(address, text);
    }
    endEntry();
    return count;
}
