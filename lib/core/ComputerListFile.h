// The text of the remembered-computers file (computers.conf): one computer a
// line, most recently used first, that a person can read and edit:
//
//   # MAC address      last IPv4    last used (UTC)       name
//   00-1A-2B-3C-4D-5E  198.18.0.2   2026-12-16T09:55:00Z  nas
//
// Fields are separated by blanks; the name is the rest of the line and may
// hold blanks of its own. "-" stands for an unknown address. A computer woken
// through a relay has ",via=" and the relay's ssh destination right after its
// address, in the same field (which no blank, and no earlier version's
// address, holds):
//
//   00-1A-2B-3C-4D-5F  198.18.1.3,via=root@198.18.1.2  2026-12-16T09:55:00Z  far pc
//   00-1A-2B-3C-4D-60  -,via=office-gw:2222  2026-12-16T09:50:00Z  printer
//
// A list without relays is written as it was before relays. Blank lines and
// lines starting with "#" are comments. A line that is neither (a hand-edited
// typo) is kept as it was, written back after the computers, and never read
// as one.
//
// Names compare as nameKey() folds them. Of lines with the same name the
// most recently used is the computer (of equally recent ones the first);
// the others are hidden, kept as they were and written back after the
// computers, so that the same one is shown again. Reading and writing only:
// no files.
#pragma once

#include "core/KnownComputers.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>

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
        // Most recently used first; of entries with the same name only the
        // most recently used is read.
        QList<KnownComputer> computers;
        // The lines of computers whose names a computer read has, in the
        // file's order, each as it was without its line end; the first is
        // line firstHidden, hidden by line firstHiddenBy.
        QList<QByteArray> hiddenLines;
        int firstHidden = 0;
        int firstHiddenBy = 0;
        // The lines that are neither a comment nor a computer, in the file's
        // order, each as it was without its line end.
        QList<QByteArray> badLines;
        // Empty when every line was read. Otherwise what is wrong: with the
        // first of badLines (errorLine its 1-based number), or, when
        // errorLine is 0, with the whole text, which is no list at all:
        // computers and badLines are then empty.
        QString error;
        int errorLine = 0;
        bool ok() const { return error.isEmpty(); }
        bool isList() const { return error.isEmpty() || errorLine > 0; }
    };

    // Reads the file's bytes. Text that is not UTF-8 or holds a NUL octet
    // (no text at all), or a file over MaxFileSize, is no list; any other
    // line that is not a comment or a computer (one too long, with control
    // characters, or with a field that does not read) is a bad line.
    static Parsed parse(QByteArrayView bytes);
    // The file's text for these computers, in the order given, then the
    // hidden lines and the bad lines as they were; a computer without a
    // storable name or a time of last use is left out.
    static QByteArray write(const QList<KnownComputer>& computers,
                            const QList<QByteArray>& badLines = {},
                            const QList<QByteArray>& hiddenLines = {});

    // What a name is compared by: its Unicode compatibility form, case
    // folded (NFKC, case folding, NFKC again), so that "OFFICE", "Office"
    // and a "Kitchen" spelled with the Kelvin sign name what they seem to.
    static QString nameKey(QStringView name);
    static bool sameName(QStringView a, QStringView b) { return nameKey(a) == nameKey(b); }

    // The name as it would be stored (trimmed), or an empty string when it
    // cannot be: empty, too long, or not isShowableName() (a control
    // character, a direction control, a zero-width space, ...).
    static QString storableName(const QString& name);
    // A dotted quad in its plain form, or an empty string.
    static QString storableAddress(const QString& address);
    // What separates an address from the relay in the address field.
    static constexpr QLatin1StringView RelayMark{",via="};
    // Most recently used first (stable), then one entry a name, at most MaxEntries.
    static void normalize(QList<KnownComputer>& computers);
    // Drops each computer whose name an earlier one has, and all after the
    // first most.
    static void keepFirstOfEachName(QList<KnownComputer>& computers,
                                    qsizetype most = std::numeric_limits<qsizetype>::max());
};
