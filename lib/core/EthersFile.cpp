/*
 * Reads the text of an ethers table into computers, one line at a time: the comment is cut off,
 * the first field must be a MAC address and the second a usable name. A line that fails either
 * test is skipped without ending the read. Repeated names are dealt with only at the end, over the
 * whole list.
 */
#include "core/EthersFile.h"

#include "core/Addresses.h"
#include "core/ComputerListFile.h"
#include "core/LineFields.h"

namespace {

// ether_aton(3)'s form: x:x:x:x:x:x, one or two hexadecimal digits each.
bool parseEtherAddress(QByteArrayView text, MacAddress& mac) {
    qsizetype at = 0;
    for (int octet = 0; octet < 6; ++octet) {
        if (octet > 0) {
            if (at >= text.size() || text[at] != ':')
                return false;
            ++at;
        }
        int value = 0;
        int digits = 0;
        // Stops after two digits, so in "123:..." the 3 is left over and fails the colon test of
        // the next octet.
        for (; at < text.size() && digits < 2; ++at, ++digits) {
            const int digit = hexDigitValue(static_cast<unsigned char>(text[at]));
            if (digit < 0)
                break;
            value = value * 16 + digit;
        }
        if (digits == 0)
            return false;
        mac[static_cast<std::size_t>(octet)] = static_cast<std::uint8_t>(value);
    }
    // Text left after the sixth octet makes the whole address invalid.
    return at == text.size();
}

} // namespace

QList<KnownComputer> EthersFile::parse(QByteArrayView bytes) {
    QList<KnownComputer> computers;
    if (bytes.size() > MaxFileSize)
        bytes = bytes.first(MaxFileSize);
    qsizetype start = 0;
    while (start < bytes.size()) {
        qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            end = bytes.size();
        QByteArrayView line = bytes.sliced(start, end - start);
        // Moves on before any continue below, so a skipped line cannot be read again.
        start = end + 1;
        const qsizetype comment = line.indexOf('#');
        if (comment >= 0)
            line = line.first(comment);

        qsizetype at = 0;
        KnownComputer computer;
        computer.source = KnownComputer::Source::Ethers;
        if (!parseEtherAddress(nextField(line, at), computer.mac))
            continue;
        const QByteArrayView name = nextField(line, at);
        if (name.contains('\0'))
            continue;
        computer.name = ComputerListFile::storableName(QString::fromUtf8(name));
        if (!computer.name.isEmpty())
            computers.append(std::move(computer));
    }
    ComputerListFile::keepFirstOfEachName(computers);
    return computers;
}
