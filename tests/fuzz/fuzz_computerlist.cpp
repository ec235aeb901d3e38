// The remembered-computers file (computers.conf) and /etc/ethers, read from
// the same octets. A list that reads is written and read back unchanged, the
// lines it could not read and those it hid under a name read included; a text
// that is no list gives nothing; every name kept is one the file may hold,
// and no two are the same name.
#include "FuzzCheck.h"
#include "core/ComputerListFile.h"
#include "core/EthersFile.h"
#include "core/WakeRelay.h"

#include <QByteArrayView>
#include <QSet>

#include <algorithm>

#include <cstddef>
#include <cstdint>

namespace {

void checkNames(const QList<KnownComputer>& computers) {
    QSet<QString> seen;
    for (const KnownComputer& computer : computers) {
        FUZZ_CHECK(!computer.name.isEmpty());
        FUZZ_CHECK(ComputerListFile::storableName(computer.name) == computer.name);
        const QString key = ComputerListFile::nameKey(computer.name);
        FUZZ_CHECK(!seen.contains(key));
        seen.insert(key);
    }
}

void checkComputerList(QByteArrayView input) {
    const auto parsed = ComputerListFile::parse(input);
    if (!parsed.isList()) {
        // Only what is not text, or too much of it, is no list.
        FUZZ_CHECK(input.size() > ComputerListFile::MaxFileSize || input.contains('\0') ||
                   !input.isValidUtf8());
        FUZZ_CHECK(parsed.computers.isEmpty() && parsed.badLines.isEmpty() &&
                   parsed.hiddenLines.isEmpty());
        FUZZ_CHECK(parsed.errorLine == 0);
        return;
    }
    // What is accepted is text: no NUL, not over the size limit.
    FUZZ_CHECK(input.size() <= ComputerListFile::MaxFileSize);
    FUZZ_CHECK(!input.contains('\0'));
    FUZZ_CHECK(parsed.computers.size() <= ComputerListFile::MaxEntries);
    checkNames(parsed.computers);
    for (qsizetype i = 0; i < parsed.computers.size(); ++i) {
        const KnownComputer& computer = parsed.computers[i];
        FUZZ_CHECK(computer.lastUsed.isValid());
        FUZZ_CHECK(computer.source == KnownComputer::Source::Remembered);
        FUZZ_CHECK(computer.lastAddress.isEmpty() ||
                   ComputerListFile::storableAddress(computer.lastAddress) == computer.lastAddress);
        // A relay read is one ssh can be given, never an option.
        FUZZ_CHECK(computer.relay.isEmpty() || isRelay(computer.relay));
        FUZZ_CHECK(!computer.relay.startsWith(u'-'));
        if (i > 0)
            FUZZ_CHECK(parsed.computers[i - 1].lastUsed >= computer.lastUsed);
    }

    // The bad lines are lines of the input, in its order, the first of them
    // at errorLine; each is bad on its own too.
    const QList<QByteArray> lines = input.toByteArray().split('\n');
    FUZZ_CHECK(parsed.ok() == parsed.badLines.isEmpty());
    FUZZ_CHECK(parsed.computers.size() + parsed.badLines.size() + parsed.hiddenLines.size() <=
               lines.size());
    if (!parsed.ok())
        FUZZ_CHECK(parsed.errorLine >= 1 && parsed.errorLine <= lines.size() &&
                   lines[parsed.errorLine - 1] == parsed.badLines.first());
    qsizetype next = parsed.ok() ? 0 : parsed.errorLine - 1;
    for (const QByteArray& bad : parsed.badLines) {
        while (next < lines.size() && lines[next] != bad)
            ++next;
        FUZZ_CHECK(next < lines.size());
        ++next;
        // Alone, the line is a file of its own: a byte-order mark it starts
        // with would be that file's, not the line's.
        if (bad.startsWith("\xEF\xBB\xBF"))
            continue;
        const auto alone = ComputerListFile::parse(bad);
        FUZZ_CHECK(alone.computers.isEmpty() && alone.badLines == QList<QByteArray>{bad});
    }

    // The hidden lines are lines of the input too (the first without a byte
    // order mark, which is the file's), in its order, from line firstHidden
    // on; each alone is a computer whose name one read has, used as
    // recently or less.
    FUZZ_CHECK(parsed.hiddenLines.isEmpty() == (parsed.firstHidden == 0));
    next = parsed.firstHidden - 1;
    for (const QByteArray& hidden : parsed.hiddenLines) {
        const auto fileLine = [&](qsizetype i) {
            return i == 0 && lines[0].startsWith("\xEF\xBB\xBF") ? lines[0].sliced(3) : lines[i];
        };
        while (next < lines.size() && fileLine(next) != hidden)
            ++next;
        FUZZ_CHECK(next < lines.size());
        ++next;
        const auto alone = ComputerListFile::parse(hidden);
        FUZZ_CHECK(alone.ok() && alone.computers.size() == 1);
        const KnownComputer& computer = alone.computers.first();
        FUZZ_CHECK(std::any_of(parsed.computers.begin(), parsed.computers.end(),
                               [&](const KnownComputer& read) {
                                   return ComputerListFile::sameName(read.name, computer.name) &&
                                          read.lastUsed >= computer.lastUsed;
                               }));
    }
    if (!parsed.hiddenLines.isEmpty())
        FUZZ_CHECK(parsed.firstHiddenBy >= 1 && parsed.firstHiddenBy <= lines.size() &&
                   parsed.firstHiddenBy != parsed.firstHidden);

    // Written and read back: the same list, bad lines and hidden lines, and
    // the same text again. (A text over the size limit is never saved.)
    const QByteArray written =
        ComputerListFile::write(parsed.computers, parsed.badLines, parsed.hiddenLines);
    if (written.size() > ComputerListFile::MaxFileSize)
        return;
    const auto reread = ComputerListFile::parse(written);
    FUZZ_CHECK(reread.badLines == parsed.badLines);
    FUZZ_CHECK(reread.hiddenLines == parsed.hiddenLines);
    FUZZ_CHECK(reread.computers.size() == parsed.computers.size());
    for (qsizetype i = 0; i < parsed.computers.size(); ++i) {
        FUZZ_CHECK(reread.computers[i].name == parsed.computers[i].name);
        FUZZ_CHECK(reread.computers[i].mac == parsed.computers[i].mac);
        FUZZ_CHECK(reread.computers[i].lastAddress == parsed.computers[i].lastAddress);
        FUZZ_CHECK(reread.computers[i].relay == parsed.computers[i].relay);
        // The file keeps whole seconds.
        FUZZ_CHECK(reread.computers[i].lastUsed.toSecsSinceEpoch() ==
                   parsed.computers[i].lastUsed.toSecsSinceEpoch());
    }
    FUZZ_CHECK(ComputerListFile::write(reread.computers, reread.badLines, reread.hiddenLines) ==
               written);
}

void checkEthers(QByteArrayView input) {
    const QList<KnownComputer> entries = EthersFile::parse(input);
    checkNames(entries);
    QByteArray rebuilt;
    for (const KnownComputer& entry : entries) {
        FUZZ_CHECK(entry.source == KnownComputer::Source::Ethers);
        FUZZ_CHECK(!entry.lastUsed.isValid());
        FUZZ_CHECK(!entry.name.contains(u'#') && !entry.name.contains(u' '));
        rebuilt += macAddressText(entry.mac).replace(u'-', u':').toUtf8() + ' ' +
                   entry.name.toUtf8() + '\n';
    }
    // The entries, written in the file's own form, read back as they are.
    const QList<KnownComputer> again = EthersFile::parse(rebuilt);
    FUZZ_CHECK(again.size() == entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        FUZZ_CHECK(again[i].name == entries[i].name);
        FUZZ_CHECK(again[i].mac == entries[i].mac);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkComputerList(input);
    checkEthers(input);
    return 0;
}
