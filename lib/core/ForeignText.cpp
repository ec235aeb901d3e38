#include "core/ForeignText.h"

#include <QChar>
#include <QStringIterator>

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

} // namespace

bool isShowableName(QStringView text) {
    int marks = 0;
    QStringIterator it(text);
    while (it.hasNext()) {
        const char32_t c = it.next(0xFFFFFFFF);
        if (c == 0xFFFFFFFF || isHidden(c))
            return false;
        marks = isMark(c) ? marks + 1 : 0;
        if (marks > MaxCombiningMarks)
            return false;
    }
    return true;
}

QString escapedText(QStringView text) {
    QString shown;
    shown.reserve(text.size());
    int marks = 0;
    QStringIterator it(text);
    while (it.hasNext()) {
        const char32_t c = it.next(0xFFFFFFFF);
        if (c == 0xFFFFFFFF) {
            shown += QStringLiteral("\\uFFFD");
            continue;
        }
        marks = isMark(c) ? marks + 1 : 0;
        if (isHidden(c) || marks > MaxCombiningMarks)
            shown += escape(c);
        else
            shown += QString::fromUcs4(&c, 1);
    }
    return shown;
}
