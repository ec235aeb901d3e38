// Shared helpers: small system services (error texts, random numbers, the
// command line, paths, shell restrictions).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <functional>

// A pseudo-random number from 0 to bound - 1 (bound + 1 to 0 for a negative
// bound), from the process's generator, which is seeded once from the
// system's random source when the program starts.
std::int64_t RandomBelow(std::int64_t bound);
// The same from any source of draws: draw(range) gives a number from 0 to
// range - 1. It is asked for ranges 65536, 65536, 65536, 32768 in this order.
using TRandomDraw = std::function<std::uint32_t(std::uint32_t range)>;
std::int64_t RandomBelowFrom(std::int64_t bound, const TRandomDraw& draw);

// Token N of the process's command line, counting from 0 (the program's
// real path); empty for a negative N or past the last token.
QString ParamStrW(int index);
// The process's command line: the program's real path and its arguments,
// each quoted where needed so that NextParamW and DequoteW give it back.
QString CommandLineW();
// Quotes one argument for a command line (doubling inner quotes) when it is
// empty or holds a blank or a quote; otherwise returns it unchanged.
QString QuoteParamW(QStringView argument);

// The command-line rules, usable on any command-line text. Positions count
// from 0. NextParamW skips blanks (codes 32 and below) from position, then
// cuts one token, quotes included, and leaves position after it.
QString NextParamW(QStringView text, qsizetype& position);
// Removes one level of quotes when the text begins and ends with one.
QString DequoteW(QStringView text, QChar quote);
// 1-based index of the last character of text that is in delimiters, 0 if none.
qsizetype LastDelimiterW(QStringView delimiters, QStringView text);
// 0-based index of the first character in the NUL-terminated text (the
// terminator, at the first U+0000 or the end, included); -1 if none.
qsizetype StrScanW(QStringView text, QChar character);
// The path up to and including its last path delimiter ('/' here).
QString ExtractFilePathW(QStringView path);
// The same with an explicit delimiter set.
QString ExtractFilePathW(QStringView path, QStringView delimiters);

// Non-zero when the shell restriction is in force; this system has no shell
// policy service, so always 0.
std::uint32_t IsRestricted(std::uint32_t restriction);
