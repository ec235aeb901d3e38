/*
 * Cuts a line into blank-separated fields by advancing the caller's offset; both public overloads
 * run one template, so UTF-16 text and raw octets split alike.
 */
#include "core/LineFields.h"

namespace {

bool isBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\v' || c == u'\f';
}

bool isBlank(QChar c) {
    return isBlank(c.unicode());
}

bool isBlank(char c) {
    // Through unsigned char, so that an octet of 0x80 or more is not sign-extended.
    return isBlank(char16_t(static_cast<unsigned char>(c)));
}

template <class View> View fieldFrom(View line, qsizetype& at) {
    while (at < line.size() && isBlank(line[at]))
        ++at;
    const qsizetype start = at;
    while (at < line.size() && !isBlank(line[at]))
        ++at;
    return line.sliced(start, at - start);
}

} // namespace

QStringView nextField(QStringView line, qsizetype& at) {
    return fieldFrom(line, at);
}

QByteArrayView nextField(QByteArrayView line, qsizetype& at) {
    return fieldFrom(line, at);
}
