// The user's own files (the window's settings, the remembered computers) and
// what of the settings file QSettings is allowed to read.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>

// <the user's configuration directory>/Tarnwick/Lanrouse/<name>.conf.
// Empty when the system names no configuration directory: nothing is saved.
QString userConfigFile(const QString& name);

// True when the bytes are something QSettings reads as an ini file: UTF-8
// without control characters other than tab and line ends, and every line
// blank, a comment, a closed section header or a name=value pair. Anything
// else (a damaged or binary file) would be read as a heap of odd keys and
// written back as such.
bool isIniText(const QByteArray& bytes);

// A stored integer as the settings file has always been read, which
// QVariant::toInt does not do: text of leading spaces, an optional sign,
// then decimal digits, or hexadecimal digits after "$", "x" or "0x", and
// nothing after them (hexadecimal runs up to FFFFFFFF as a 32-bit pattern);
// defaultValue for any other text. None for a value of another kind (a
// list, binary data, a number wider than 32 bits), which ends a load.
std::optional<std::int32_t> storedInteger(const QVariant& value, std::int32_t defaultValue);
