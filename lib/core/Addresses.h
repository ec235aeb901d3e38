// Shared helpers: MAC and IPv4 address values with their text forms.
#pragma once

#include <QString>
#include <QStringView>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Six octets in transmission order: index 0 is the first octet of the
// printed form and the first on the wire.
using TMACAddress = std::array<std::uint8_t, 6>;

// IPv4 address in host order, first dotted-quad octet most significant.
// 0 means "no address".
using TIPAddr = std::uint32_t;

// Narrow text (std::string_view) is 8-bit; Qt text (QStringView) is UTF-16,
// read by an overload of the same name. Cursors count from 0 and
// point at the next character to read.

// The value of one hexadecimal digit (ASCII only: a full-width digit does
// not count), or -1 for any other character.
int HexDigitValue(char16_t c);
bool ParseHexByte(std::string_view text, std::size_t& cursor, std::uint8_t& value);
bool ParseMAC(std::string_view text, std::size_t& cursor, TMACAddress& mac);
// A text that is one MAC address and nothing after it.
std::optional<TMACAddress> ParseWholeMAC(const QString& text);
std::string MACToText(const TMACAddress& mac);
// The same as text a person reads.
QString MacAddressText(const TMACAddress& mac);

bool ParseDecByte(std::string_view text, std::size_t& cursor, std::uint8_t& value);
bool ParseDecByte(QStringView text, std::size_t& cursor, std::uint8_t& value);
bool ParseIP(std::string_view text, std::size_t& cursor, TIPAddr& ip);
bool ParseIP(QStringView text, std::size_t& cursor, TIPAddr& ip);
TIPAddr TextToIP(std::string_view text);
TIPAddr TextToIP(QStringView text);
bool IsIPText(std::string_view text);
std::string IPToText(TIPAddr ip);
std::uint32_t SwapIP(std::uint32_t value);
std::string PortToText(std::uint32_t port);
