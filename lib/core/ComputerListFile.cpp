#include "core/ComputerListFile.h"

#include "core/ForeignText.h"
#include "core/LineFields.h"
#include "core/WakeRelay.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <utility>

namespace {

bool hasControl(QStringView text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        const char16_t code = c.unicode();
        return code < 32 || code == 127;
    });
}

bool parseMac(QStringView text, MacAddress& mac) {
    if (text.size() != 17)
        return false;
    const QByteArray latin = text.toLatin1();
    const std::string_view view(latin.constData(), static_cast<std::size_t>(latin.size()));
    if (view.find(' ') != std::string_view::npos)
        return false;
    std::size_t cursor = 0;
    return parseMacAddress(view, cursor, mac) && cursor == view.size();
}

QDateTime parseUsed(QStringView text) {
    // Only the UTC form this file writes: yyyy-MM-ddTHH:mm:ss[.zzz]Z.
    if (text.size() < 20 || !text.endsWith(u'Z'))
        return {};
    QDateTime used = QDateTime::fromString(text.toString(), Qt::ISODateWithMs);
    if (!used.isValid())
        return {};
    // Whole seconds, as the file is written: a fraction would not read back.
    used = used.toUTC();
    const QTime time = used.time();
    used.setTime(QTime(time.hour(), time.minute(), time.second()));
    return used;
}

ComputerListFile::Parsed damaged(const QString& error) {
    ComputerListFile::Parsed parsed;
    parsed.error = error;
    return parsed;
}

// A line read as a computer: its number, and its text without a byte order
// mark or its end.
struct ComputerLine {
    KnownComputer computer;
    int number = 0;
    QByteArrayView text;
};

// The computers of these lines, most recently used first, at most MaxEntries:
// of lines with the same name, the most recently used (of equally recent ones
// the first) is read and the others are hidden.
void readComputers(QList<ComputerLine>& lines, ComputerListFile::Parsed& parsed) {
    std::stable_sort(lines.begin(), lines.end(), [](const ComputerLine& a, const ComputerLine& b) {
        return a.computer.lastUsed > b.computer.lastUsed;
    });
    // A name's key: the number of the line read for it.
    QHash<QString, int> readAt;
    QList<std::pair<int, const ComputerLine*>> hidden; // the number of the line read, the line
    for (ComputerLine& line : lines) {
        QString key = ComputerListFile::nameKey(line.computer.name);
        if (const auto read = readAt.constFind(key); read != readAt.cend()) {
            hidden.append({*read, &line});
        } else if (parsed.computers.size() < ComputerListFile::MaxEntries) {
            readAt.insert(std::move(key), line.number);
            parsed.computers.append(std::move(line.computer));
        }
    }
    std::sort(hidden.begin(), hidden.end(),
              [](const auto& a, const auto& b) { return a.second->number < b.second->number; });
    for (const auto& [readNumber, line] : hidden) {
        if (parsed.hiddenLines.isEmpty()) {
            parsed.firstHidden = line->number;
            parsed.firstHiddenBy = readNumber;
        }
        parsed.hiddenLines.append(line->text.toByteArray());
    }
}

// What is wrong with one line of the file (without its line end); empty when
// it is a comment, a blank line or a computer, which is then read into
// computer (whose name stays empty for the others).
QString readLine(QStringView line, KnownComputer& computer) {
    if (line.endsWith(u'\r'))
        line.chop(1);
    if (line.size() > ComputerListFile::MaxLineLength)
        return QStringLiteral("line too long");
    if (hasControl(line.toString().remove(u'\t')))
        return QStringLiteral("control character");
    const QStringView content = line.trimmed();
    if (content.isEmpty() || content.startsWith(u'#'))
        return {};

    qsizetype at = 0;
    if (!parseMac(nextField(content, at), computer.mac))
        return QStringLiteral("bad MAC address");
    QStringView address = nextField(content, at);
    if (const qsizetype mark = address.indexOf(ComputerListFile::RelayMark); mark >= 0) {
        const QString relay = address.sliced(mark + ComputerListFile::RelayMark.size()).toString();
        if (!isRelay(relay))
            return QStringLiteral("bad relay");
        computer.relay = relay;
        address = address.first(mark);
    }
    if (address != u"-") {
        computer.lastAddress = ComputerListFile::storableAddress(address.toString());
        if (computer.lastAddress.isEmpty())
            return QStringLiteral("bad IPv4 address");
    }
    computer.lastUsed = parseUsed(nextField(content, at));
    if (!computer.lastUsed.isValid())
        return QStringLiteral("bad time");
    computer.name = ComputerListFile::storableName(content.sliced(at).toString());
    if (computer.name.isEmpty())
        return QStringLiteral("bad name");
    return {};
}

} // namespace

QString ComputerListFile::storableName(const QString& name) {
    // A byte-order mark (U+FEFF) is as invisible as a space, and a reader
    // that decodes the name alone drops one at its start: trimmed too.
    const auto blank = [](QChar c) { return c.isSpace() || c == QChar::ByteOrderMark; };
    qsizetype first = 0;
    qsizetype last = name.size();
    while (first < last && blank(name[first]))
        ++first;
    while (last > first && blank(name[last - 1]))
        --last;
    const QString trimmed = name.sliced(first, last - first);
    if (trimmed.isEmpty() || trimmed.size() > MaxNameLength || !isShowableName(trimmed))
        return {};
    return trimmed;
}

QString ComputerListFile::storableAddress(const QString& address) {
    const Ipv4Address ip = ipFromText(address.trimmed());
    return ip == 0 ? QString() : ipToText(ip);
}

void ComputerListFile::normalize(QList<KnownComputer>& computers) {
    std::stable_sort(
        computers.begin(), computers.end(),
        [](const KnownComputer& a, const KnownComputer& b) { return a.lastUsed > b.lastUsed; });
    keepFirstOfEachName(computers, MaxEntries);
}

QString ComputerListFile::nameKey(QStringView name) {
    return name.toString()
        .normalized(QString::NormalizationForm_KC)
        .toCaseFolded()
        .normalized(QString::NormalizationForm_KC);
}

void ComputerListFile::keepFirstOfEachName(QList<KnownComputer>& computers, qsizetype most) {
    QSet<QString> seen;
    QList<KnownComputer> kept;
    kept.reserve(std::min(computers.size(), most));
    for (KnownComputer& computer : computers) {
        if (kept.size() == most)
            break;
        QString key = nameKey(computer.name);
        if (!seen.contains(key)) {
            seen.insert(std::move(key));
            kept.append(std::move(computer));
        }
    }
    computers = std::move(kept);
}

ComputerListFile::Parsed ComputerListFile::parse(QByteArrayView bytes) {
    if (bytes.size() > MaxFileSize)
        return damaged(QStringLiteral("larger than %1 bytes").arg(MaxFileSize));
    if (bytes.contains('\0'))
        return damaged(QStringLiteral("not text"));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoded for its errors alone: each line is decoded as it is read.
    [[maybe_unused]] const QString text = decoder(bytes);
    if (decoder.hasError())
        return damaged(QStringLiteral("not UTF-8 text"));

    Parsed parsed;
    QList<ComputerLine> computers;
    int number = 0;
    for (qsizetype start = 0; start <= bytes.size();) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        const QByteArrayView line = bytes.sliced(start, end - start);
        start = end + 1;
        ++number;
        // A byte order mark before the first line is no part of it.
        const QByteArrayView text =
            number == 1 && line.startsWith("\xEF\xBB\xBF") ? line.sliced(3) : line;
        KnownComputer computer;
        const QString error = readLine(QString::fromUtf8(text), computer);
        if (!error.isEmpty()) {
            if (parsed.badLines.isEmpty()) {
                parsed.error = error;
                parsed.errorLine = number;
            }
            parsed.badLines.append(line.toByteArray());
        } else if (!computer.name.isEmpty()) {
            computers.append({std::move(computer), number, text});
        }
    }
    readComputers(computers, parsed);
    return parsed;
}

QByteArray ComputerListFile::write(const QList<KnownComputer>& computers,
                                   const QList<QByteArray>& badLines,
                                   const QList<QByteArray>& hiddenLines) {
    QString text = QStringLiteral(
        "# Computers Lanrouse remembers, most recently used first. One a line:\n"
        "# MAC address, last IPv4 address (\"-\" when unknown), last used (UTC), name.\n");
    if (std::any_of(computers.begin(), computers.end(),
                    [](const KnownComputer& computer) { return isRelay(computer.relay); }))
        text += QStringLiteral("# \",via=\" after the address: the relay that wakes it, by ssh.\n");
    for (const KnownComputer& computer : computers) {
        // Nothing is written that would not read back: the file would be damaged.
        if (storableName(computer.name) != computer.name || !computer.lastUsed.isValid())
            continue;
        const QString stored = storableAddress(computer.lastAddress);
        QString address = stored.isEmpty() ? QStringLiteral("-") : stored;
        if (isRelay(computer.relay))
            address += RelayMark + computer.relay;
        text += QStringLiteral("%1  %2  %3  %4\n")
                    .arg(macAddressText(computer.mac), address.leftJustified(15),
                         computer.lastUsed.toUTC().toString(Qt::ISODate), computer.name);
    }
    QByteArray bytes = text.toUtf8();
    // After the computers: a computer of the same name stays the one read.
    if (!hiddenLines.isEmpty())
        bytes += "# Lines with the name of a computer above, kept as they were:\n";
    for (const QByteArray& line : hiddenLines)
        bytes += line + '\n';
    if (!badLines.isEmpty())
        bytes += "# Lines Lanrouse could not read, kept as they were:\n";
    for (const QByteArray& line : badLines)
        bytes += line + '\n';
    return bytes;
}
