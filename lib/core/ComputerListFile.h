// The text of the remembered-computers file (computers.conf): one computer a
// line, most recently used first, that a person can read and edit:
//
//   # MAC address      last IPv4    last used (UTC)       name
//   00-1A-2B-3C-4D-5E  198.18.0.2   2026-12-16T09:55:00Z  nas
//
// Fields are separated by blanks; the name is the rest of the line and may
// hold blanks of its own. "-" stands for an unknown address. Blank lines and
// lines starting with "#" are comments. Reading and writing only: no files.
#pragma once

#include "core/KnownComputers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

#include <limits>

class ComputerListFile {
public:
    // A larger file is damage, not a list: 1,000 entries take some 80 KiB.
    static constexpr qsizetype MaxFileSize = 1024 * 1024;
    static constexpr qsizetype MaxLineLength = 1024;
    static constexpr qsizetype MaxNameLength = 255;
    // Beyond this the least recently used entries are dropped.
    static constexpr qsizetype MaxEntries = 1000;

    struct Parsed {
        // Most recently used first; of entries with the same name (compared
        // without regard to case) only the most recently used is kept.
        QList<KnownComputer> computers;
        // Empty when the whole text was read; otherwise what is wrong, and
        // computers is empty.
        QString error;
        int errorLine = 0; // 1-based; 0 when the damage is not one line's
        bool ok() const { return error.isEmpty(); }
    };

    // Reads the file's bytes. Any line that is not a comment or a computer,
    // text that is not UTF-8 or holds control characters, or a file over
    // MaxFileSize makes the whole text damaged.
    static Parsed parse(QByteArrayView bytes);
    // The file's text for these computers, in the order given; a computer
    // without a storable name or a time of last use is left out.
    static QByteArray write(const QList<KnownComputer>& computers);

    // The name as it would be stored (trimmed), or an empty string when it
    // cannot be: empty, too long, or holding control characters.
    static QString storableName(const QString& name);
    // A dotted quad in its plain form, or an empty string.
    static QString storableAddress(const QString& address);
    // Most recently used first (stable), then one entry a name, at most MaxEntries.
    static void normalize(QList<KnownComputer>& computers);
    // Drops each computer whose name (without regard to case) an earlier one
    // has, and all after the first most.
    static void keepFirstOfEachName(QList<KnownComputer>& computers,
                                    qsizetype most = std::numeric_limits<qsizetype>::max());
};
