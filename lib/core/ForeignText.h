// Text that comes from elsewhere: names from the LAN (NetBIOS, multicast DNS,
// the system's resolver), /etc/ethers and the computers file, a relay's
// status and ssh's error lines. Every such text passes one of these two
// checks before it reaches a terminal, the window or a file.
//
// What no such text may carry raw: a control character (C0, C1, DEL), a
// direction control (U+200E/F, U+202A-202E, U+2066-2069), a line or
// paragraph separator (U+2028, U+2029), a zero-width or other format
// character (Unicode category Cf, the byte-order mark included), or more
// than MaxCombiningMarks combining marks in a row. Each of them can make a
// text read as something it is not: reversed, split over lines, two names
// that look alike, a terminal's title set.
#pragma once

#include <QString>
#include <QStringView>

// Marks after one base character beyond which a run is only there to smear
// the line (seven stacked on one letter); no script's spelling needs more.
inline constexpr int MaxCombiningMarks = 4;

// Whether text can stand as a computer's name: none of the above in it.
// A name that cannot is not a name at all: it is dropped (from the LAN, a
// file) or refused (typed).
bool isShowableName(QStringView text);

// text with each of the above replaced by a visible escape ("\u202E",
// "\U000E0001" above the basic plane; in a run of combining marks, those
// past MaxCombiningMarks), everything else as it was: for texts that are
// shown whatever they hold (a relay's status, ssh's error line).
QString escapedText(QStringView text);
