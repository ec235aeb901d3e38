#include "platform/OuiTable.h"

#include "core/Addresses.h"
#include "core/VendorListText.h"
#include "platform/LargeBlock.h"
#include "platform/LineReader.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace {

static_assert(std::is_trivially_destructible_v<OuiRecord>);

// The index's key of a block: its length and its bits, never 0.
std::uint64_t blockKey(int bits, std::uint32_t oui, std::uint32_t block) {
    return (std::uint64_t(bits) << 40) | (std::uint64_t(oui) << (bits - 24)) | block;
}

std::uint64_t keyOf(const OuiRecord& record) {
    return blockKey(record.bits, std::uint32_t(record.oui), record.block);
}

// Fibonacci hashing: the product's top bits, as many as the index needs.
std::size_t slotOf(std::uint64_t key, int shift) {
    return std::size_t((key * 0x9E3779B97F4A7C15ull) >> shift);
}

// The index is kept at most half full.
std::size_t indexSizeFor(std::size_t records) {
    std::size_t size = 1024;
    while (size < records * 2)
        size *= 2;
    return size;
}

} // namespace

OuiTable::~OuiTable() {
    clear();
}

OuiTable::OuiTable(OuiTable&& other) noexcept {
    *this = std::move(other);
}

OuiTable& OuiTable::operator=(OuiTable&& other) noexcept {
    if (this != &other) {
        clear();
        std::swap(m_head, other.m_head);
        std::swap(m_storage, other.m_storage);
        std::swap(m_storageUsed, other.m_storageUsed);
        std::swap(m_index, other.m_index);
        std::swap(m_indexed, other.m_indexed);
        std::swap(m_indexShift, other.m_indexShift);
    }
    return *this;
}

void* OuiTable::take(std::size_t size, std::size_t alignment) {
    std::size_t place = (m_storageUsed + alignment - 1) & ~(alignment - 1);
    if (m_storage.empty() || place + size > m_storage.back().size) {
        const std::size_t blockSize = largeBlockRoundUp(size);
        m_storage.reserve(m_storage.size() + 1);
        m_storage.push_back({static_cast<char*>(allocateLargeBlock(blockSize)), blockSize});
        place = 0;
    }
    m_storageUsed = place + size;
    return m_storage.back().base + place;
}

std::string_view OuiTable::keep(std::string_view text) {
    if (text.empty())
        return {};
    char* place = static_cast<char*>(take(text.size(), 1));
    std::memcpy(place, text.data(), text.size());
    return {place, text.size()};
}

void OuiTable::extend(std::string_view& text, std::string_view separator, std::string_view piece) {
    if (text.empty()) {
        text = keep(piece);
        return;
    }
    const std::size_t added = separator.size() + piece.size();
    char* end;
    if (m_storageUsed + added > m_storage.back().size) {
        // No room left behind it: move the text to a new block.
        const std::string_view old = text;
        char* place = static_cast<char*>(take(old.size() + added, 1));
        std::memcpy(place, old.data(), old.size());
        text = {place, old.size()};
        end = place + old.size();
    } else {
        end = m_storage.back().base + m_storageUsed;
        m_storageUsed += added;
    }
    std::memcpy(end, separator.data(), separator.size());
    std::memcpy(end + separator.size(), piece.data(), piece.size());
    text = {text.data(), text.size() + added};
}

void OuiTable::link(std::int32_t oui, int bits, std::uint16_t block, std::string_view organization,
                    std::string_view address) {
    OuiRecord* record = new (take(sizeof(OuiRecord), alignof(OuiRecord))) OuiRecord;
    record->oui = oui;
    record->bits = std::uint8_t(bits);
    record->block = block;
    record->organization = organization;
    record->address = address;
    record->next = m_head;
    m_head = record;
}

void OuiTable::reserveIndex(std::size_t records) {
    const std::size_t size = indexSizeFor(records);
    if (size <= m_index.size())
        return;
    std::vector<IndexSlot> old(size);
    old.swap(m_index);
    m_indexShift = 64;
    for (std::size_t bits = size; bits > 1; bits /= 2)
        --m_indexShift;
    m_indexed = 0;
    for (const IndexSlot& slot : old)
        if (slot.key != 0)
            addToIndex(slot.record);
}

void OuiTable::addToIndex(const OuiRecord* record) {
    if ((m_indexed + 1) * 2 > m_index.size())
        reserveIndex(m_indexed * 2 + 1);
    const std::uint64_t key = keyOf(*record);
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t at = slotOf(key, m_indexShift);; at = (at + 1) & mask) {
        IndexSlot& slot = m_index[at];
        if (slot.key == 0) {
            slot = {key, record};
            ++m_indexed;
            return;
        }
        if (slot.key == key) {
            slot.record = record; // the newer entry wins
            return;
        }
    }
}

const OuiRecord* OuiTable::lookUp(std::uint64_t key) const {
    if (m_index.empty())
        return nullptr;
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t at = slotOf(key, m_indexShift);; at = (at + 1) & mask) {
        const IndexSlot& slot = m_index[at];
        if (slot.key == key)
            return slot.record;
        if (slot.key == 0)
            return nullptr;
    }
}

void OuiTable::add(std::int32_t oui, std::string_view organization, std::string_view address) {
    const std::string_view keptOrganization = keep(organization);
    link(oui, 24, 0, keptOrganization, keep(address));
    addToIndex(m_head);
}

void OuiTable::indexNewest(std::size_t count) {
    // The newest records, oldest first, so that a later entry of a block
    // wins as it does when records are indexed one by one.
    std::vector<const OuiRecord*> records(count);
    const OuiRecord* record = m_head;
    for (std::size_t at = count; at > 0 && record != nullptr; record = record->next)
        records[--at] = record;
    reserveIndex(m_indexed + count);
    // Each insertion reads a slot far from the last one: asking for the
    // slot a few records ahead lets those memory reads overlap.
    constexpr std::size_t Ahead = 8;
    for (std::size_t at = 0; at < count; ++at) {
        if (at + Ahead < count)
            __builtin_prefetch(&m_index[slotOf(keyOf(*records[at + Ahead]), m_indexShift)]);
        addToIndex(records[at]);
    }
}

void OuiTable::clear() {
    // Records and their texts need no destruction: they are plain values.
    m_head = nullptr;
    for (const Storage& block : m_storage)
        freeLargeBlock(block.base, block.size);
    m_storage.clear();
    m_storageUsed = 0;
    m_index.clear();
    m_indexed = 0;
}

std::size_t OuiTable::heldBytes() const {
    std::size_t held = 0;
    for (const Storage& block : m_storage)
        held += block.size;
    return held + m_index.capacity() * sizeof(IndexSlot);
}

const OuiRecord* OuiTable::find(std::int32_t oui) const {
    if (oui < 0 || oui > 0xFFFFFF)
        return nullptr;
    return lookUp(blockKey(24, std::uint32_t(oui), 0));
}

const OuiRecord* OuiTable::findMac(const MacAddress& mac) const {
    const std::uint32_t oui = std::uint32_t(mac[0] << 16 | mac[1] << 8 | mac[2]);
    const std::uint32_t rest = std::uint32_t(mac[3] << 16 | mac[4] << 8 | mac[5]);
    if (const OuiRecord* found = lookUp(blockKey(36, oui, rest >> 12)))
        return found;
    if (const OuiRecord* found = lookUp(blockKey(28, oui, rest >> 20)))
        return found;
    return lookUp(blockKey(24, oui, 0));
}

int OuiTable::load(QIODevice& file) {
    return loadEntries(file, false);
}

int OuiTable::loadBlocks(QIODevice& file) {
    return loadEntries(file, true);
}

int OuiTable::loadEntries(QIODevice& file, bool blocks) {
    // The index sized once for the file (the lists spend more than 100
    // octets on each entry), short of what a huge file would ask; beyond
    // that it grows as it fills.
    const qint64 size = file.isSequential() ? 0 : file.size();
    if (size > 0)
        reserveIndex(m_indexed + std::size_t(std::min<qint64>(size / 100, 65536)));
    // The records are indexed together once the file is read (or as far as
    // it could be read): their slots can then be fetched ahead.
    LineReader lines(file);
    int count = 0;
    try {
        readEntries(lines, blocks, count);
    } catch (...) {
        indexNewest(std::size_t(count));
        throw;
    }
    indexNewest(std::size_t(count));
    return count;
}

void OuiTable::readEntries(LineReader& lines, bool blocks, int& count) {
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
            link(openOUI, bits, block, organization, address);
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
            if (parseVendorListHeader(line, openOUI, name) && !name.empty())
                organization = keep(name);
            else
                openOUI = -1;
            continue;
        }
        // Lines at the left margin, such as "(base 16)" lines, say nothing
        // new, but for the range of a smaller block.
        if (!line.empty() && !isVendorListBlank(line.front())) {
            if (blocks && bits == 0)
                parseVendorListRange(line, bits, block);
            continue;
        }
        const std::string_view text = trimVendorListBlanks(line);
        if (text.empty()) {
            endEntry();
            continue;
        }
        extend(address, ", ", text);
    }
    endEntry();
}
