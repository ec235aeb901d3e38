// The system's table of MAC addresses by host name, /etc/ethers (ethers(5)):
// "MAC name" a line, the MAC as six hexadecimal numbers of one or two digits
// joined by colons, "#" starting a comment. Read only, never written.
#pragma once

#include "core/KnownComputers.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

class EthersFile {
public:
    // Only this much of a file is read; the rest is ignored.
    static constexpr qsizetype MaxFileSize = 4 * 1024 * 1024;

    static QString defaultPath() { return QStringLiteral("/etc/ethers"); }

    // The entries of a file's text in file order; the first of a name wins,
    // as ether_hostton(3) finds it. Lines that do not fit are skipped.
    static QList<KnownComputer> parse(QByteArrayView bytes);
};
