#include "core/ComputerListFile.h"

#include "core/LineFields.h"

#include <QSet>
#include <QStringDecoder>

#include <algorithm>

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

ComputerListFile::Parsed damaged(const QString& error, int line = 0) {
    ComputerListFile::Parsed parsed;
    parsed.error = error;
    parsed.errorLine = line;
    return parsed;
}

} // namespace

QString ComputerListFile::storableName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > MaxNameLength || hasControl(trimmed))
        return {};
    return trimmed;
}

QString ComputerListFile::storableAddress(const QString& address) {
    const Ipv4Address ip = ipFromText(address.trimmed());
    return ip == 0 ? QString() : QString::fromLatin1(ipToText(ip));
}

void ComputerListFile::normalize(QList<KnownComputer>& computers) {
    std::stable_sort(
        computers.begin(), computers.end(),
        [](const KnownComputer& a, const KnownComputer& b) { return a.lastUsed > b.lastUsed; });
    keepFirstOfEachName(computers, MaxEntries);
}

void ComputerListFile::keepFirstOfEachName(QList<KnownComputer>& computers, qsizetype most) {
    QSet<QString> seen;
    QList<KnownComputer> kept;
    kept.reserve(std::min(computers.size(), most));
    for (KnownComputer& computer : computers) {
        if (kept.size() == most)
            break;
        if (!seen.contains(computer.name.toCaseFolded())) {
            seen.insert(computer.name.toCaseFolded());
            kept.append(std::move(computer));
        }
    }
    computers = std::move(kept);
}

ComputerListFile::Parsed ComputerListFile::parse(QByteArrayView bytes) {
    if (bytes.size() > MaxFileSize)
        return damaged(QStringLiteral("larger than %1 bytes").arg(MaxFileSize));
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return damaged(QStringLiteral("not UTF-8 text"));

    Parsed parsed;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.size() > MaxLineLength)
            return damaged(QStringLiteral("line too long"), number);
        if (hasControl(line.toString().remove(u'\t')))
            return damaged(QStringLiteral("control character"), number);
        const QStringView content = line.trimmed();
        if (content.isEmpty() || content.startsWith(u'#'))
            continue;

        qsizetype at = 0;
        KnownComputer computer;
        if (!parseMac(nextField(content, at), computer.mac))
            return damaged(QStringLiteral("bad MAC address"), number);
        const QStringView address = nextField(content, at);
        if (address != u"-") {
            computer.lastAddress = storableAddress(address.toString());
            if (computer.lastAddress.isEmpty())
                return damaged(QStringLiteral("bad IPv4 address"), number);
        }
        computer.lastUsed = parseUsed(nextField(content, at));
        if (!computer.lastUsed.isValid())
            return damaged(QStringLiteral("bad time"), number);
        computer.name = storableName(content.sliced(at).toString());
        if (computer.name.isEmpty())
            return damaged(QStringLiteral("bad name"), number);
        parsed.computers.append(std::move(computer));
    }
    normalize(parsed.computers);
    return parsed;
}

QByteArray ComputerListFile::write(const QList<KnownComputer>& computers) {
    QString text = QStringLiteral(
        "# Computers Lanrouse remembers, most recently used first. One a line:\n"
        "# MAC address, last IPv4 address (\"-\" when unknown), last used (UTC), name.\n");
    for (const KnownComputer& computer : computers) {
        // Nothing is written that would not read back: the file would be damaged.
        if (storableName(computer.name) != computer.name || !computer.lastUsed.isValid())
            continue;
        const QString stored = storableAddress(computer.lastAddress);
        const QString address = stored.isEmpty() ? QStringLiteral("-") : stored;
        text += QStringLiteral("%1  %2  %3  %4\n")
                    .arg(macAddressText(computer.mac), address.leftJustified(15),
                         computer.lastUsed.toUTC().toString(Qt::ISODate), computer.name);
    }
    return text.toUtf8();
}
