#include "core/ForeignText.h"

#include <QChar>

#include <algorithm>
#include <iterator>

namespace {

struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Every code point no text from elsewhere may carry raw, in order: the
// controls, the line and paragraph separators, the surrogates, and every
// format character (category Cf) of Unicode 15, the direction controls and
// the byte-order mark among them. Written out rather than asked of Qt so
// that what is refused does not change with the Unicode version of the Qt
// a build finds.
constexpr CodePointRange HiddenRanges[] = {
    {0x0000, 0x001F},   // C0 controls
    {0x007F, 0x009F},   // DEL and the C1 controls
    {0x00AD, 0x00AD},   // soft hyphen
    {0x0600, 0x0605},   // Arabic number signs
    {0x061C, 0x061C},   // Arabic letter mark
    {0x06DD, 0x06DD},   // Arabic end of ayah
    {0x070F, 0x070F},   // Syriac abbreviation mark
    {0x0890, 0x0891},   // Arabic pound and piastre marks above
    {0x08E2, 0x08E2},   // Arabic disputed end of ayah
    {0x180E, 0x180E},   // Mongolian vowel separator
    {0x200B, 0x200F},   // zero width space, non-joiner, joiner; LRM, RLM
    {0x2028, 0x2029},   // line and paragraph separators
    {0x202A, 0x202E},   // LRE, RLE, PDF, LRO, RLO
    {0x2060, 0x2064},   // word joiner, invisible operators
    {0x2066, 0x206F},   // LRI, RLI, FSI, PDI; deprecated format characters
    {0xD800, 0xDFFF},   // surrogates (only ever unpaired here)
    {0xFEFF, 0xFEFF},   // byte-order mark, zero width no-break space
    {0xFFF9, 0xFFFB},   // interlinear annotation
    {0x110BD, 0x110BD}, // Kaithi number sign
    {0x110CD, 0x110CD}, // Kaithi number sign above
    {0x13430, 0x1343F}, // Egyptian hieroglyph format controls
    {0x1BCA0, 0x1BCA3}, // shorthand format controls
    {0x1D173, 0x1D17A}, // musical symbol format controls
    {0xE0001, 0xE0001}, // language tag
    {0xE0020, 0xE007F}, // tag characters
};
static_assert(std::is_sorted(std::begin(HiddenRanges), std::end(HiddenRanges),
                             [](const CodePointRange& a, const CodePointRange& b) {
                                 return a.last < b.first;
                             }));

bool isHidden(char32_t c) {
    // The first range that does not end before c.
    const auto range = std::lower_bound(
        std::begin(HiddenRanges), std::end(HiddenRanges), c,
        [](const CodePointRange& each, char32_t code) { return each.last < code; });
    return range != std::end(HiddenRanges) && range->first <= c;
}

bool isMark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

QString escape(char32_t c) {
    const bool wide = c > 0xFFFF;
    return (wide ? QStringLiteral("\\U") : QStringLiteral("\\u")) +
           QString::number(uint(c), 16).toUpper().rightJustified(wide ? 8 : 4, QLatin1Char('0'));
}

// Calls each(c, raw) for every code point c of text, raw its UTF-16 units;
// an unpaired surrogate is given as itself, which isHidden() refuses.
template <typename Each> void forEachCodePoint(QStringView text, Each each) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            each(QChar::surrogateToUcs4(unit, text[i + 1]), text.sliced(i, 2));
            ++i;
        } else {
            each(char32_t(unit.unicode()), text.sliced(i, 1));
        }
    }
}

// Calls each(c, raw, shown) for every code point: shown is false for one
// that may not stand raw (hidden, or a combining mark past
// MaxCombiningMarks after one base character).
template <typename Each> void forEachJudged(QStringView text, Each each) {
    int marks = 0;
    forEachCodePoint(text, [&](char32_t c, QStringView raw) {
        marks = isMark(c) ? marks + 1 : 0;
        each(c, raw, !isHidden(c) && marks <= MaxCombiningMarks);
    });
}

} // namespace

bool isShowableName(QStringView text) {
    bool showable = true;
    forEachJudged(text, [&](char32_t, QStringView, bool shown) { showable = showable && shown; });
    return showable;
}

QString escapedText(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    forEachJudged(text, [&](char32_t c, QStringView raw, bool asItIs) {
        if (asItIs)
            shown += raw;
        else
            shown += escape(c);
    });
    return shown;
}
