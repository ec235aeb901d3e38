/*
 * Turns octets of unknown encoding into text without ever failing. Input that is valid UTF-8
 * throughout is converted in one call; anything else is walked octet by octet, so one stray octet
 * does not spoil the valid sequences around it.
 */
#include "core/OctetText.h"

#include <QUtf8StringView>

namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// Length of the valid UTF-8 sequence at position, with its code point; 0 when
// the octets there are not one.
int utf8Sequence(std::string_view text, std::size_t position, char32_t& code) {
    const auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = at(position);
    int length;
    char32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    // Must come before the loop, which reads up to three octets past the lead. The caller keeps
    // position below the size, so the subtraction cannot wrap.
    if (text.size() - position < static_cast<std::size_t>(length))
        return 0;
    for (int i = 1; i < length; ++i) {
        const unsigned char next = at(position + static_cast<std::size_t>(i));
        if (!isContinuation(next))
            return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // The lead octet alone does not rule out everything: E0 80 80 decodes to 0, below the minimum
    // 0x800 (overlong), ED A0 80 to the surrogate 0xD800, and F4 90 80 80 to 0x110000.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

} // namespace

QString octetsToText(std::string_view octets) {
    // Nearly every text is valid UTF-8 (plain ASCII mostly): one conversion.
    const QUtf8StringView utf8(octets.data(), static_cast<qsizetype>(octets.size()));
    if (utf8.isValidUtf8())
        return utf8.toString();
    QString text;
    text.reserve(static_cast<qsizetype>(octets.size()));
    std::size_t position = 0;
    while (position < octets.size()) {
        const unsigned char c = static_cast<unsigned char>(octets[position]);
        char32_t code = 0;
        const int length = c < 0x80 ? 0 : utf8Sequence(octets, position, code);
        // ASCII takes this branch too, its Latin-1 character being the same. Only one octet is
        // passed over, so the next is tried as a lead itself: a final E9 has no continuation
        // octets and becomes U+00E9.
        if (length == 0) {
            text += QChar(c);
            ++position;
        } else {
            text += QString::fromUcs4(&code, 1);
            position += static_cast<std::size_t>(length);
        }
    }
    return text;
}
