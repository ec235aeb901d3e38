/*
 * Converts MAC and IPv4 addresses between text and values. The cursor-based parsers read one item
 * from the cursor and move it on, so a caller can go on with what follows. The whole-text readers
 * start at 0, call those parsers and also require the cursor to have reached the end. After a
 * failed parse the cursor may stand partway through the item, so a caller that wants to try
 * another reading must keep its own copy of the start.
 */
#include "core/Addresses.h"

#include <algorithm>
#include <cstdio>

namespace {

char16_t codeAt(std::string_view text, std::size_t i) {
    // Through unsigned char, a byte such as 0xE9 becomes 0x00E9; where char is signed, a direct
    // conversion would give 0xFFE9.
    return static_cast<unsigned char>(text[i]);
}

char16_t codeAt(QStringView text, std::size_t i) {
    return text[static_cast<qsizetype>(i)].unicode();
}

bool isDecDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

// One reading for narrow and Qt text: the public overloads below call these.
namespace any_text {

// Leading zeros are accepted, so "007" gives 7. On failure value is left as it was.
template <class View> bool parseDecimalByte(View text, std::size_t& cursor, std::uint8_t& value) {
    bool any = false;
    unsigned accu = 0;
    const auto size = static_cast<std::size_t>(text.size());
    // Reading stops as soon as the number passes 255, so a long run of digits cannot overflow
    // accu: "2567" stops at 256 with the 7 unread, and fails.
    while ((!any || accu <= 255) && cursor < size && isDecDigit(codeAt(text, cursor))) {
        accu = (any ? accu : 0) * 10 + (codeAt(text, cursor) - u'0');
        any = true;
        ++cursor;
    }
    if (!any || accu > 255)
        return false;
    value = static_cast<std::uint8_t>(accu);
    return true;
}

template <class View> bool parseIp(View text, std::size_t& cursor, Ipv4Address& ip) {
    const auto size = static_cast<std::size_t>(text.size());
    // Only leading spaces are skipped; a space inside or after the address is not.
    while (cursor < size && codeAt(text, cursor) == u' ')
        ++cursor;
    Ipv4Address result = 0;
    for (int octet = 0; octet < 4; ++octet) {
        if (octet > 0) {
            if (cursor >= size || codeAt(text, cursor) != u'.')
                return false;
            ++cursor;
        }
        std::uint8_t value = 0;
        if (!parseDecimalByte(text, cursor, value))
            return false;
        result = (result << 8) | value;
    }
    // Written only once all four octets are read, so a failure leaves the caller's ip untouched.
    ip = result;
    return true;
}

template <class View> Ipv4Address ipFromText(View text) {
    std::size_t cursor = 0;
    Ipv4Address ip = 0;
    if (!parseIp(text, cursor, ip) || cursor < static_cast<std::size_t>(text.size()))
        return 0;
    return ip;
}

} // namespace any_text

int hexDigitValue(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

bool parseHexByte(std::string_view text, std::size_t& cursor, std::uint8_t& value) {
    // The first test keeps the unsigned subtraction from wrapping when the cursor is already past
    // the end.
    if (cursor > text.size() || text.size() - cursor < 2)
        return false;
    value = 0;
    const int high = hexDigitValue(codeAt(text, cursor));
    if (high < 0)
        return false;
    ++cursor;
    // The high digit is stored before the low one is read, so "4G" fails with value at 0x40 and
    // the cursor on the G.
    value = static_cast<std::uint8_t>(high * 16);
    const int low = hexDigitValue(codeAt(text, cursor));
    if (low < 0)
        return false;
    value = static_cast<std::uint8_t>(high * 16 + low);
    ++cursor;
    return true;
}

// Each separator is required but may differ from the one before, so "00-11:22 33-44-55" is read.
// On failure mac can hold the octets read so far.
bool parseMacAddress(std::string_view text, std::size_t& cursor, MacAddress& mac) {
    std::size_t count = 0;
    while (cursor < text.size() && count < mac.size()) {
        if (count > 0) {
            const char sep = text[cursor];
            if (sep != '-' && sep != ':' && sep != ' ')
                return false;
            ++cursor;
        }
        if (!parseHexByte(text, cursor, mac[count]))
            return false;
        ++count;
    }
    // Text that ends early, empty text included, leaves the loop with too few octets and fails
    // here.
    return count == mac.size();
}

std::optional<MacAddress> macFromText(const QString& text) {
    const std::string narrow = text.toStdString();
    MacAddress mac{};
    std::size_t cursor = 0;
    if (!parseMacAddress(narrow, cursor, mac) || cursor != narrow.size())
        return std::nullopt;
    return mac;
}

std::string macToText(const MacAddress& mac) {
    // Six pairs of digits, five dashes and the terminating zero make 18.
    char text[18];
    std::snprintf(text, sizeof text, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2],
                  mac[3], mac[4], mac[5]);
    return text;
}

QString macAddressText(const MacAddress& mac) {
    return QString::fromLatin1(macToText(mac));
}

bool isAdapterMac(const MacAddress& mac) {
    const bool group = (mac[0] & 0x01) != 0;
    return !group &&
           std::any_of(mac.begin(), mac.end(), [](std::uint8_t octet) { return octet != 0; });
}

bool parseDecimalByte(std::string_view text, std::size_t& cursor, std::uint8_t& value) {
    // The namespace must be named: a plain call would pick this same overload and recurse without
    // end.
    return any_text::parseDecimalByte(text, cursor, value);
}

bool parseDecimalByte(QStringView text, std::size_t& cursor, std::uint8_t& value) {
    return any_text::parseDecimalByte(text, cursor, value);
}

bool parseIp(std::string_view text, std::size_t& cursor, Ipv4Address& ip) {
    return any_text::parseIp(text, cursor, ip);
}

bool parseIp(QStringView text, std::size_t& cursor, Ipv4Address& ip) {
    return any_text::parseIp(text, cursor, ip);
}

Ipv4Address ipFromText(std::string_view text) {
    return any_text::ipFromText(text);
}

Ipv4Address ipFromText(QStringView text) {
    return any_text::ipFromText(text);
}

bool isIpText(std::string_view text) {
    return ipFromText(text) != 0;
}

bool readsAsAddress(const QString& text) {
    const QString plain = text.normalized(QString::NormalizationForm_KC).trimmed();
    std::size_t cursor = 0;
    Ipv4Address ip = 0;
    if (parseIp(QStringView(plain), cursor, ip) && cursor == static_cast<std::size_t>(plain.size()))
        return true;
    return macFromText(plain).has_value();
}

QString ipToText(Ipv4Address ip) {
    return QStringLiteral("%1.%2.%3.%4")
        .arg((ip >> 24) & 0xFF)
        .arg((ip >> 16) & 0xFF)
        .arg((ip >> 8) & 0xFF)
        .arg(ip & 0xFF);
}
