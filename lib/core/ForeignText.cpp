#include "core/ForeignText.h"

#include <QChar>

namespace {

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

// A character no text from elsewhere may carry raw (marks are counted apart).
bool isHidden(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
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

// Calls each(c) for every code point of text; an unpaired surrogate is
// given as itself, which isHidden() refuses.
template <typename Each> void forEachCodePoint(QStringView text, Each each) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar unit = text[i];
        if (unit.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            each(QChar::surrogateToUcs4(unit, text[i + 1]));
            ++i;
        } else {
            each(char32_t(unit.unicode()));
        }
    }
}

} // namespace

bool isShowableName(QStringView text) {
    bool showable = true;
    int marks = 0;
    forEachCodePoint(text, [&](char32_t c) {
        marks = isMark(c) ? marks + 1 : 0;
        if (isHidden(c) || marks > MaxCombiningMarks)
            showable = false;
    });
    return showable;
}

QString escapedText(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    int marks = 0;
    forEachCodePoint(text, [&](char32_t c) {
        marks = isMark(c) ? marks + 1 : 0;
        if (isHidden(c) || marks > MaxCombiningMarks)
            shown += escape(c);
        else
            shown += QString::fromUcs4(&c, 1);
    });
    return shown;
}
