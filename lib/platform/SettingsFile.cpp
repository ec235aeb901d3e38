/*
 * Stateless helpers for code that keeps its settings in QSettings ini files: one builds the path,
 * one judges the raw bytes before QSettings parses them, and one turns a value read back into a
 * 32-bit integer. None of them opens or changes a file. Problems are reported through the return
 * value, as an empty path, false or nullopt, and the caller decides what follows.
 */
#include "platform/SettingsFile.h"

#include "core/Addresses.h"

#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringView>

#include <limits>

namespace {

// A digit of the base; -1 for any other character.
int digitValue(QChar character, int base) {
    // The base test limits hexadecimal digits to hexadecimal numbers: 'b' is 11, which is not
    // below 10, so "1b" without a prefix is no number.
    const int digit = hexDigitValue(character.unicode());
    return digit < base ? digit : -1;
}

// Works left to right: spaces, sign, prefix, digits. A trailing space or unit makes the whole text
// no number, so "12 " and "12px" both give nullopt.
std::optional<std::int32_t> integerFromText(QStringView text) {
    qsizetype position = 0;
    while (position < text.size() && text[position] == QLatin1Char(' '))
        ++position;
    bool negative = false;
    if (position < text.size() &&
        (text[position] == QLatin1Char('-') || text[position] == QLatin1Char('+'))) {
        negative = text[position] == QLatin1Char('-');
        ++position;
    }
    int base = 10;
    const QStringView rest = text.mid(position);
    if (rest.startsWith(QLatin1Char('$')) ||
        rest.startsWith(QLatin1Char('x'), Qt::CaseInsensitive)) {
        base = 16;
        position += 1;
    } else if (rest.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        position += 2;
    }
    // At least one digit must follow, or "-" and "$" would be read as 0.
    if (position >= text.size())
        return std::nullopt;

    // Decimal must fit the signed range; hexadecimal may use all 32 bits.
    const std::uint64_t limit =
        base == 16 ? std::numeric_limits<std::uint32_t>::max()
                   : std::uint64_t(std::numeric_limits<std::int32_t>::max()) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (; position < text.size(); ++position) {
        const int digit = digitValue(text[position], base);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * base + std::uint64_t(digit);
        // Stopping at the first excess keeps the sum far inside 64 bits. In decimal "2147483648"
        // is refused but "-2147483648" is accepted, as the limit is one higher after a minus.
        if (magnitude > limit)
            return std::nullopt;
    }
    const std::uint32_t bits = static_cast<std::uint32_t>(magnitude);
    // The sign is applied to the unsigned pattern, where wrapping is defined: "-5" gives 0 - 5 =
    // FFFFFFFB, which is -5 as a signed number.
    return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

} // namespace

QString userConfigFile(const QString& name) {
    const QString directory =
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Without this check the result would be a path starting at the root directory.
    if (directory.isEmpty())
        return {};
    return directory + QStringLiteral("/Tarnwick/Lanrouse/") + name + QStringLiteral(".conf");
}

bool isIniText(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(bytes);
    if (decoder.hasError())
        return false;
    for (QChar character : text) {
        const char16_t code = character.unicode();
        if (code < 32 && code != u'\t' && code != u'\n' && code != u'\r')
            return false;
    }
    const auto lines = QStringView(text).split(QLatin1Char('\n'));
    for (QStringView line : lines) {
        // Trimming also drops the carriage return of a CRLF line end, which would otherwise hide
        // the closing bracket of a section header.
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) ||
            line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']')))
                return false;
            continue;
        }
        if (!line.contains(QLatin1Char('=')))
            return false;
    }
    return true;
}

// The two ways of failing differ: text such as "abc" gives the default, whereas an unsuitable kind
// gives nullopt.
std::optional<std::int32_t> storedInteger(const QVariant& value, std::int32_t defaultValue) {
    switch (value.typeId()) {
    case QMetaType::QString:
        return integerFromText(value.toString()).value_or(defaultValue);
    // Kinds a hand-made @Variant(...) value may hold.
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt:
        return static_cast<std::int32_t>(value.toUInt());
    case QMetaType::LongLong: {
        const qlonglong number = value.toLongLong();
        // Accepts what fits 32 bits either signed or unsigned; 4294967294 comes out as -2 through
        // the casts, and 4294967296 is refused.
        if (number < std::numeric_limits<std::int32_t>::min() ||
            number > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
    case QMetaType::ULongLong: {
        const qulonglong number = value.toULongLong();
        if (number > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(number));
    }
    // An invalid QVariant, which QSettings returns for a missing key without a default, also ends
    // here, so a caller who wants defaultValue then must check for the key first.
    default:
        return std::nullopt;
    }
}
