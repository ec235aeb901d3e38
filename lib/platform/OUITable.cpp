#include "platform/OUITable.h"

#include "core/Addresses.h"
#include "platform/LargeBlock.h"
#include "platform/LineReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace {

static_assert(std::is_trivially_destructible_v<TOUIData>);

bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

// A run of eight spaces, or of eight TABs, as the lists pad their lines with.
bool EightPadding(const char* at) {
    std::uint64_t octets;
    std::memcpy(&octets, at, sizeof octets);
    return octets == 0x2020202020202020ull || octets == 0x0909090909090909ull;
}

std::string_view TrimBlanks(std::string_view text) {
    while (text.size() >= 8 && EightPadding(text.data()))
        text.remove_prefix(8);
    while (text.size() >= 8 && EightPadding(text.data() + text.size() - 8))
        text.remove_suffix(8);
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

// Six hexadecimal digits from line[at]; false unless all six are there.
bool ParseHex24(std::string_view line, std::size_t at, std::uint32_t& value) {
    value = 0;
    for (std::size_t end = at + 6; at < end; ++at) {
        const int digit =
            at < line.size() ? HexDigitValue(static_cast<unsigned char>(line[at])) : -1;
        if (digit < 0)
            return false;
        value = value * 16 + std::uint32_t(digit);
    }
    return true;
}

// A block's range line: "D00000-DFFFFF     (base 16)\t\tNAME", the last three
// octets of the block's first and last address. A range of 2^20 addresses
// from a multiple of it is a 28-bit block, one of 2^12 a 36-bit block. False
// for any other line.
bool ParseRange(std::string_view line, int& bits, std::uint16_t& block) {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    if (line.size() < 14 || line[6] != '-' || !IsBlank(line[13]) || !ParseHex24(line, 0, first) ||
        !ParseHex24(line, 7, last) || last < first)
        return false;
    const std::uint32_t size = last - first + 1;
    if (size == 0x100000 && (first & 0xFFFFF) == 0) {
        bits = 28;
        block = std::uint16_t(first >> 20);
        return true;
    }
    if (size == 0x1000 && (first & 0xFFF) == 0) {
        bits = 36;
        block = std::uint16_t(first >> 12);
        return true;
    }
    return false;
}

// The index's key of a block: its length and its bits, never 0.
std::uint64_t BlockKey(int bits, std::uint32_t oui, std::uint32_t block) {
    return (std::uint64_t(bits) << 40) | (std::uint64_t(oui) << (bits - 24)) | block;
}

std::uint64_t KeyOf(const TOUIData& record) {
    return BlockKey(record.Bits, std::uint32_t(record.OUI), record.Block);
}

// Fibonacci hashing: the product's top bits, as many as the index needs.
std::size_t SlotOf(std::uint64_t key, int shift) {
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// The index is kept at most half full.
std::size_t IndexSizeFor(std::size_t records) {
    std::size_t size = 1024;
    while (size < records * 2)
        size *= 2;
    return size;
}

} // namespace

TOUITable::~TOUITable() {
    Clear();
}

TOUITable::TOUITable(TOUITable&& other) noexcept {
    *this = std::move(other);
}

TOUITable& TOUITable::operator=(TOUITable&& other) noexcept {
    if (this != &other) {
        Clear();
        std::swap(FHead, other.FHead);
        std::swap(FBlocks, other.FBlocks);
        std::swap(FBlockUsed, other.FBlockUsed);
        std::swap(FIndex, other.FIndex);
        std::swap(FIndexed, other.FIndexed);
        std::swap(FIndexShift, other.FIndexShift);
    }
    return *this;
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

void TOUITable::Extend(std::string_view& text, std::string_view separator, std::string_view piece) {
    if (text.empty()) {
        text = Keep(piece);
        return;
    }
    const std::size_t added = separator.size() + piece.size();
    char* end;
    if (FBlockUsed + added > FBlocks.back().Size) {
        // No room left behind it: move the text to a new block.
        const std::string_view old = text;
        char* place = static_cast<char*>(Take(old.size() + added, 1));
        std::memcpy(place, old.data(), old.size());
        text = {place, old.size()};
        end = place + old.size();
    } else {
        end = FBlocks.back().Base + FBlockUsed;
        FBlockUsed += added;
    }
    std::memcpy(end, separator.data(), separator.size());
    std::memcpy(end + separator.size(), piece.data(), piece.size());
    text = {text.data(), text.size() + added};
}

void TOUITable::Link(std::int32_t oui, int bits, std::uint16_t block, std::string_view organization,
                     std::string_view address) {
    TOUIData* record = new (Take(sizeof(TOUIData), alignof(TOUIData))) TOUIData;
    record->OUI = oui;
    record->Bits = std::uint8_t(bits);
    record->Block = block;
    record->Organization = organization;
    record->Address = address;
    record->Next = FHead;
    FHead = record;
}

void TOUITable::ReserveIndex(std::size_t records) {
    const std::size_t size = IndexSizeFor(records);
    if (size <= FIndex.size())
        return;
    std::vector<TIndexSlot> old(size);
    old.swap(FIndex);
    FIndexShift = 64;
    for (std::size_t bits = size; bits > 1; bits /= 2)
        --FIndexShift;
    FIndexed = 0;
    for (const TIndexSlot& slot : old)
        if (slot.Key != 0)
            Index(slot.Record);
}

void TOUITable::Index(const TOUIData* record) {
    if ((FIndexed + 1) * 2 > FIndex.size())
        ReserveIndex(FIndexed * 2 + 1);
    const std::uint64_t key = KeyOf(*record);
    const std::size_t mask = FIndex.size() - 1;
    for (std::size_t at = SlotOf(key, FIndexShift);; at = (at + 1) & mask) {
        TIndexSlot& slot = FIndex[at];
        if (slot.Key == 0) {
            slot = {key, record};
            ++FIndexed;
            return;
        }
        if (slot.Key == key) {
            slot.Record = record; // the newer entry wins
            return;
        }
    }
}

const TOUIData* TOUITable::Lookup(std::uint64_t key) const {
    if (FIndex.empty())
        return nullptr;
    const std::size_t mask = FIndex.size() - 1;
    for (std::size_t at = SlotOf(key, FIndexShift);; at = (at + 1) & mask) {
        const TIndexSlot& slot = FIndex[at];
        if (slot.Key == key)
            return slot.Record;
        if (slot.Key == 0)
            return nullptr;
    }
}

void TOUITable::Add(std::int32_t oui, std::string_view organization, std::string_view address) {
    const std::string_view keptOrganization = Keep(organization);
    Link(oui, 24, 0, keptOrganization, Keep(address));
    Index(FHead);
}

void TOUITable::IndexNewest(std::size_t count) {
    // The newest records, oldest first, so that a later entry of a block
    // wins as it does when records are indexed one by one.
    std::vector<const TOUIData*> records(count);
    const TOUIData* record = FHead;
    for (std::size_t at = count; at > 0 && record != nullptr; record = record->Next)
        records[--at] = record;
    ReserveIndex(FIndexed + count);
    // Each insertion reads a slot far from the last one: asking for the
    // slot a few records ahead lets those memory reads overlap.
    constexpr std::size_t Ahead = 8;
    for (std::size_t at = 0; at < count; ++at) {
        if (at + Ahead < count)
            __builtin_prefetch(&FIndex[SlotOf(KeyOf(*records[at + Ahead]), FIndexShift)]);
        Index(records[at]);
    }
}

void TOUITable::Clear() {
    // Records and their texts need no destruction: they are plain values.
    FHead = nullptr;
    for (const TBlock& block : FBlocks)
        FreeLargeBlock(block.Base, block.Size);
    FBlocks.clear();
    FBlockUsed = 0;
    FIndex.clear();
    FIndexed = 0;
}

std::size_t TOUITable::HeldBytes() const {
    std::size_t held = 0;
    for (const TBlock& block : FBlocks)
        held += block.Size;
    return held + FIndex.capacity() * sizeof(TIndexSlot);
}

const TOUIData* TOUITable::Find(std::int32_t oui) const {
    if (oui < 0 || oui > 0xFFFFFF)
        return nullptr;
    return Lookup(BlockKey(24, std::uint32_t(oui), 0));
}

const TOUIData* TOUITable::FindMAC(const TMACAddress& mac) const {
    const std::uint32_t oui = std::uint32_t(mac[5] << 16 | mac[4] << 8 | mac[3]);
    const std::uint32_t rest = std::uint32_t(mac[2] << 16 | mac[1] << 8 | mac[0]);
    if (const TOUIData* found = Lookup(BlockKey(36, oui, rest >> 12)))
        return found;
    if (const TOUIData* found = Lookup(BlockKey(28, oui, rest >> 20)))
        return found;
    return Lookup(BlockKey(24, oui, 0));
}

int TOUITable::Load(QIODevice& file) {
    return LoadEntries(file, false);
}

int TOUITable::LoadBlocks(QIODevice& file) {
    return LoadEntries(file, true);
}

int TOUITable::LoadEntries(QIODevice& file, bool blocks) {
    // The index sized once for the file (the lists spend more than 100
    // octets on each entry), short of what a huge file would ask; beyond
    // that it grows as it fills.
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > 0)
        ReserveIndex(FIndexed + std::size_t(std::min<qint64>(size / 100, 65536)));
    // The records are indexed together once the file is read (or as far as
    // it could be read): their slots can then be fetched ahead.
    LineReader lines(file);
    int count = 0;
    try {
        ReadEntries(lines, blocks, count);
    } catch (...) {
        IndexNewest(std::size_t(count));
        throw;
    }
    IndexNewest(std::size_t(count));
    return count;
}

void TOUITable::ReadEntries(LineReader& lines, bool blocks, int& count) {
    std::int32_t openOUI = -1;
    // An MA-L entry is a 24-bit block; a smaller block needs its range line.
    int bits = blocks ? 0 : 24;
    std::uint16_t block = 0;
    // The open entry's texts are kept in the table as they are read: an entry
    // that opens with an organization always becomes a record.
    std::string_view organization;
    std::string_view address;
    auto endEntry = [&] {
        if (openOUI >= 0 && !organization.empty() && bits != 0) {
            Link(openOUI, bits, block, organization, address);
            ++count;
        }
        openOUI = -1;
        bits = blocks ? 0 : 24;
        organization = {};
        address = {};
    };
    while (!lines.atEnd()) {
        const std::string_view line = lines.readLineView();
        if (openOUI < 0) {
            std::string_view name;
            if (ParseHeader(line, openOUI, name) && !name.empty())
                organization = Keep(name);
            else
                openOUI = -1;
            continue;
        }
        // Lines at the left margin, such as "(base 16)" lines, say nothing
        // new, but for the range of a smaller block.
        if (!line.empty() && !IsBlank(line.front())) {
            if (blocks && bits == 0)
                ParseRange(line, bits, block);
            continue;
        }
        const std::string_view text = TrimBlanks(line);
        if (text.empty()) {
            endEntry();
            continue;
        }
        Extend(address, ", ", text);
    }
    endEntry();
}
