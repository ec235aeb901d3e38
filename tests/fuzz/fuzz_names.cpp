// Names and texts from elsewhere: isShowableName and escapedText against a
// reading of their own, made from Qt's Unicode categories rather than the
// code point table under test. A text is no name when it holds a control
// (Cc), a format character (Cf), a line or paragraph separator (Zl, Zp), an
// unpaired surrogate (Cs), or more than MaxCombiningMarks marks (Mn, Mc, Me)
// in a row; escapedText writes each of those, and only those, as \uXXXX or
// \UXXXXXXXX, so that what it gives back is always showable and a showable
// text comes back unchanged.
// Input: a control octet (bit 0: the text is UTF-16 code units, little-endian,
// so that unpaired surrogates occur; otherwise UTF-8), then the text.
#include "FuzzCheck.h"
#include "core/ForeignText.h"

#include <QChar>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

bool oracleHidden(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Surrogate:
        return true;
    case QChar::Other_NotAssigned:
        // Format controls of Unicode 15 that a Qt of Unicode 14 (6.4) does
        // not know yet.
        return c >= 0x13439 && c <= 0x1343F;
    default:
        return false;
    }
}

bool oracleMark(char32_t c) {
    const QChar::Category category = QChar::category(c);
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

// What escapedText should give for text, and whether text is a showable
// name: the code points read by hand, each hidden one written as an escape.
QString oracleEscaped(const QString& text, bool& showable) {
    QString shown;
    showable = true;
    int marks = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        char32_t c = unit;
        qsizetype units = 1;
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const char16_t next = text[i + 1].unicode();
            if (next >= 0xDC00 && next <= 0xDFFF) {
                c = 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(next) - 0xDC00);
                units = 2;
            }
        }
        marks = oracleMark(c) ? marks + 1 : 0;
        if (oracleHidden(c) || marks > MaxCombiningMarks) {
            showable = false;
            char escape[16];
            if (c > 0xFFFF)
                std::snprintf(escape, sizeof escape, "\\U%08X", unsigned(c));
            else
                std::snprintf(escape, sizeof escape, "\\u%04X", unsigned(c));
            shown += QLatin1String(escape);
        } else {
            shown += text.sliced(i, units);
        }
        i += units - 1;
    }
    return shown;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const auto* octets = reinterpret_cast<const char*>(data + 1);
    const auto length = static_cast<qsizetype>(size - 1);
    QString text;
    if ((data[0] & 1) != 0) {
        for (qsizetype at = 0; at + 1 < length; at += 2)
            text += QChar(char16_t(std::uint8_t(octets[at]) | std::uint8_t(octets[at + 1]) << 8));
    } else {
        text = QString::fromUtf8(octets, length);
    }

    bool showable = true;
    const QString expected = oracleEscaped(text, showable);
    FUZZ_CHECK(isShowableName(text) == showable);
    const QString escaped = escapedText(text);
    FUZZ_CHECK(escaped == expected);
    FUZZ_CHECK(showable == (escaped == text));
    // Nothing hidden is left raw in what escapedText gives, and it is final.
    bool escapedShowable = false;
    FUZZ_CHECK(oracleEscaped(escaped, escapedShowable) == escaped && escapedShowable);
    FUZZ_CHECK(isShowableName(escaped));
    return 0;
}
