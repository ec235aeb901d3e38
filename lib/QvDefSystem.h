// Shared helpers: small system services (error texts, random numbers, the
// command line, paths, shell restrictions).
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

// Text for a Windows-style error code: "OK" for 0, the system's own
// description otherwise, "Error #N" when there is none.
QString WinErrorText(std::uint32_t code);

// A pseudo-random number from 0 to bound - 1 (bound + 1 to 0 for a negative bound).
std::int64_t RandomBelow(std::int64_t bound);

// Token N of the process's command line, counting from 0 (the program's path).
QString ParamStrW(int index);
// The command-line rules, usable on any command-line text.
QString NextParamW(QStringView text, qsizetype& position);
QString DequoteW(QStringView text, QChar quote);
qsizetype LastDelimiterW(QStringView delimiters, QStringView text);
qsizetype StrScanW(QStringView text, QChar character);
// The path up to and including its last path delimiter.
QString ExtractFilePathW(QStringView path);

// Non-zero when the shell restriction is in force.
std::uint32_t IsRestricted(std::uint32_t restriction);
