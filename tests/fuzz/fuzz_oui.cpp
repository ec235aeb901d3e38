// The line reader and the vendor table's loaders (MA-L, and the block lists
// MA-M, MA-S and IAB), fed a whole file: the input is written to an
// in-memory file that is opened by name as the lists are.
// Input: one control octet, then the file. With bit 0 of the control octet
// set, a filler line is put first so that the file's own octets straddle
// the reader's first fill boundary (with bit 1 also set, the end of its
// first read) at a place the control octet chooses.
#include "FuzzCheck.h"
#include "platform/LineReader.h"
#include "platform/OuiTable.h"

#include <QFile>

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::size_t FillSize = LineReader::FillSize;
constexpr std::size_t ReadSize = LineReader::ReadSize;

int memoryFile() {
    static const int fd = memfd_create("oui.txt", 0);
    FUZZ_CHECK(fd >= 0);
    return fd;
}

void writeFile(const std::string& content) {
    const int fd = memoryFile();
    FUZZ_CHECK(ftruncate(fd, 0) == 0);
    std::size_t written = 0;
    while (written < content.size()) {
        const ssize_t n = pwrite(fd, content.data() + written, content.size() - written,
                                 static_cast<off_t>(written));
        FUZZ_CHECK(n > 0);
        written += static_cast<std::size_t>(n);
    }
}

// Opened by name, as the lists are.
void openFile(QFile& file) {
    file.setFileName(QStringLiteral("/proc/self/fd/%1").arg(memoryFile()));
    FUZZ_CHECK(file.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
}

// The lines as the reader must hand them out: LF ends a line; a CR right
// before an LF, or that is the last octet of a fill, is dropped; after a
// final LF the end-of-file fill gives one more, empty, line.
std::vector<std::string> expectedLines(std::string_view file) {
    std::vector<std::string> lines;
    if (file.empty())
        return lines;
    std::string line;
    for (std::size_t i = 0; i < file.size(); ++i) {
        const char c = file[i];
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            continue;
        }
        const bool lastOfFill = (i + 1) % FillSize == 0 || i + 1 == file.size();
        const bool beforeLF = i + 1 < file.size() && file[i + 1] == '\n';
        if (c == '\r' && (lastOfFill || beforeLF))
            continue;
        line += c;
    }
    if (file.back() == '\n' || !line.empty() || file.back() == '\r')
        lines.push_back(line);
    return lines;
}

struct Entry {
    std::int32_t oui;
    std::string organization;
    std::string address;
    int bits = 24;
    std::uint32_t block = 0;
};

bool isBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// An entry header: "XX-XX-XX", a blank, blanks, one word, the organization.
bool header(std::string_view line, std::int32_t& oui, std::string& organization) {
    if (line.size() < 11 || line[2] != '-' || line[5] != '-' || !isBlank(line[8]))
        return false;
    std::int32_t value = 0;
    for (const std::size_t at : {0, 1, 3, 4, 6, 7}) {
        const int digit = oracleHexValue(line[at]);
        if (digit < 0)
            return false;
        value = value * 16 + digit;
    }
    std::size_t at = 8;
    while (at < line.size() && isBlank(line[at]))
        ++at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    oui = value;
    organization = trimmed(line.substr(at));
    return true;
}

// A block's range line: "XXXXXX-YYYYYY" and a blank, the range one 28- or
// 36-bit block.
bool range(std::string_view line, int& bits, std::uint32_t& block) {
    if (line.size() < 14 || line[6] != '-' || !isBlank(line[13]))
        return false;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    for (std::size_t at = 0; at < 13; ++at) {
        if (at == 6)
            continue;
        const int digit = oracleHexValue(line[at]);
        if (digit < 0)
            return false;
        std::uint32_t& value = at < 6 ? first : last;
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    if (last < first)
        return false;
    for (const int length : {28, 36}) {
        const std::uint32_t size = 1u << (48 - length);
        if (last - first + 1 == size && first % size == 0) {
            bits = length;
            block = first / size;
            return true;
        }
    }
    return false;
}

// The entries the grammar gives for these lines, in file order; for a block
// list an entry also needs its first valid range line.
std::vector<Entry> expectedEntries(const std::vector<std::string>& lines, bool blocks) {
    std::vector<Entry> entries;
    bool open = false;
    bool placed = !blocks;
    Entry entry;
    auto end = [&] {
        if (open && !entry.organization.empty() && placed)
            entries.push_back(entry);
        open = false;
        placed = !blocks;
        entry = Entry{};
    };
    for (const std::string& line : lines) {
        if (!open) {
            open = header(line, entry.oui, entry.organization) && !entry.organization.empty();
            continue;
        }
        if (!line.empty() && !isBlank(line.front())) {
            if (!placed)
                placed = range(line, entry.bits, entry.block);
            continue;
        }
        const std::string_view text = trimmed(line);
        if (text.empty()) {
            end();
            continue;
        }
        if (!entry.address.empty())
            entry.address += ", ";
        entry.address += text;
    }
    end();
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    std::string file;
    if (data[0] & 1) {
        const std::size_t boundary = data[0] & 2 ? ReadSize : FillSize;
        const std::size_t filler = boundary - 1 - (data[0] >> 2);
        file.assign(filler - 1, 'x');
        file += '\n';
    }
    file.append(reinterpret_cast<const char*>(data + 1), size - 1);
    writeFile(file);

    // The reader alone.
    const std::vector<std::string> lines = expectedLines(file);
    {
        QFile file;
        openFile(file);
        LineReader reader(file);
        std::size_t count = 0;
        while (!reader.atEnd()) {
            const QByteArray line = reader.readLine();
            FUZZ_CHECK(count < lines.size());
            FUZZ_CHECK(std::string_view(line.constData(), static_cast<std::size_t>(line.size())) ==
                       lines[count]);
            ++count;
        }
        FUZZ_CHECK(count == lines.size());
        // Past the end: one more empty line and still at the end.
        FUZZ_CHECK(reader.readLine().isEmpty());
        FUZZ_CHECK(reader.atEnd());
    }

    // Each loader over the reader.
    for (const bool blocks : {false, true}) {
        const std::vector<Entry> entries = expectedEntries(lines, blocks);
        QFile file;
        openFile(file);
        OuiTable table;
        const int count = blocks ? table.loadBlocks(file) : table.load(file);
        FUZZ_CHECK(file.atEnd());
        FUZZ_CHECK(count >= 0 && static_cast<std::size_t>(count) == entries.size());
        // Newest first: the list is the file's entries in reverse order.
        std::size_t listed = 0;
        for (const OuiRecord* record = table.first(); record; record = record->next) {
            FUZZ_CHECK(listed < entries.size());
            const Entry& entry = entries[entries.size() - 1 - listed];
            FUZZ_CHECK(record->oui == entry.oui);
            FUZZ_CHECK(record->oui >= 0 && record->oui <= 0xFFFFFF);
            FUZZ_CHECK(record->bits == entry.bits && record->block == entry.block);
            FUZZ_CHECK(record->organization == entry.organization);
            FUZZ_CHECK(!record->organization.empty());
            FUZZ_CHECK(record->address == entry.address);
            // A lookup of the block's first address finds the newest record of
            // this block, or one of a longer block within it.
            const std::uint64_t first = (std::uint64_t(record->oui) << 24) |
                                        (std::uint64_t(record->block) << (48 - record->bits));
            MacAddress mac{};
            for (std::size_t octet = 0; octet < 6; ++octet)
                mac[octet] = static_cast<std::uint8_t>(first >> (40 - 8 * octet));
            const OuiRecord* found = table.findMac(mac);
            FUZZ_CHECK(found != nullptr && found->oui == record->oui &&
                       found->bits >= record->bits);
            if (found != record)
                FUZZ_CHECK(listed > 0 || found->bits > record->bits);
            if (!blocks) {
                const OuiRecord* byOUI = table.find(record->oui);
                FUZZ_CHECK(byOUI != nullptr && byOUI->oui == record->oui);
                if (byOUI != record)
                    FUZZ_CHECK(listed > 0);
            }
            ++listed;
        }
        FUZZ_CHECK(listed == entries.size());
        FUZZ_CHECK(table.isEmpty() == entries.empty());
    }
    return 0;
}
