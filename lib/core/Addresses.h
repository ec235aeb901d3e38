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
using MacAddress = std::array<std::uint8_t, 6>;

// IPv4 address in host order, first dotted-quad octet most significant.
// 0 means "no address".
using Ipv4Address = std::uint32_t;

// Narrow text (std::string_view) is 8-bit; Qt text (QStringView) is UTF-16,
// read by an overload of the same name. Cursors count from 0 and
// point at the next character to read.

// The value of one hexadecimal digit (ASCII only: a full-width digit does
// not count), or -1 for any other character.
int hexDigitValue(char16_t c);
bool parseHexByte(std::string_view text, std::size_t& cursor, std::uint8_t& value);
bool parseMacAddress(std::string_view text, std::size_t& cursor, MacAddress& mac);
// A text that is one MAC address and nothing after it.
std::optional<MacAddress> macFromText(const QString& text);
std::string macToText(const MacAddress& mac);
// The same as text a person reads.
QString macAddressText(const MacAddress& mac);
// Whether one adapter can hold mac: neither a group address (multicast,
// the broadcast address among them: the first octet's lowest bit) nor all
// zero. A host that answers with any other is no computer.
bool isAdapterMac(const MacAddress& mac);

bool parseDecimalByte(std::string_view text, std::size_t& cursor, std::uint8_t& value);
bool parseDecimalByte(QStringView text, std::size_t& cursor, std::uint8_t& value);
bool parseIp(std::string_view text, std::size_t& cursor, Ipv4Address& ip);
bool parseIp(QStringView text, std::size_t& cursor, Ipv4Address& ip);
Ipv4Address ipFromText(std::string_view text);
Ipv4Address ipFromText(QStringView text);
bool isIpText(std::string_view text);
// Whether a computer's name would be read as an IPv4 address (a dotted
// quad, 0.0.0.0 too) or a MAC address, blanks around it aside and in its
// Unicode compatibility form (full-width digits are digits): such a text is
// an address wherever a target is read, and is never a name.
bool readsAsAddress(const QString& text);
// "198.18.0.1"
QString ipToText(Ipv4Address ip);
