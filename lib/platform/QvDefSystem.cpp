// Shared helpers: small system services.
#include "platform/QvDefSystem.h"

#include "platform/SystemInfo.h"

#include <random>

namespace {

constexpr QChar Quote = u'"';

// Control characters and the null character count as blanks too, not just the space.
bool IsBlank(QChar c) {
    return c.unicode() <= 32;
}

// The process's generator, seeded once at start-up from the system's random
// source so its draws differ from run to run and cannot be predicted.
std::mt19937_64& Generator() {
    static std::mt19937_64 generator(SystemRandomSeed());
    return generator;
}
// Seed before main() so the seeding is not left to the first caller.
[[maybe_unused]] const bool GeneratorSeeded = (Generator(), true);

} // namespace

// Four draws make a 63-bit number: three of 16 bits and a top one of 15, which keeps x below 2^63.
// That fraction of bound, cut to an integer, is the result. With draws 0, 0, 0, 16384, x is 2^62,
// the fraction is 0.5, and a bound of 10 gives 5.
std::int64_t RandomBelowFrom(std::int64_t bound, const TRandomDraw& draw) {
    const std::uint64_t w0 = draw(65536);
    const std::uint64_t w1 = draw(65536);
    const std::uint64_t w2 = draw(65536);
    const std::uint64_t w3 = draw(32768);
    const std::uint64_t x = w0 + (w1 << 16) + (w2 << 32) + (w3 << 48);
    // x / 2^63 is exact; the product keeps a 64-bit mantissa.
    const long double scaled =
        static_cast<long double>(x) / 9223372036854775808.0L * static_cast<long double>(bound);
    return static_cast<std::int64_t>(scaled);
}

std::int64_t RandomBelow(std::int64_t bound) {
    return RandomBelowFrom(bound, [](std::uint32_t range) {
        // The distribution includes its upper limit, hence range - 1.
        return std::uniform_int_distribution<std::uint32_t>(0, range - 1)(Generator());
    });
}

// NextParamW and DequoteW undo this quoting, so the three must change together. An empty argument
// becomes a pair of quotes, as it would otherwise vanish from the line. The argument a "b becomes
// "a ""b".
QString QuoteParamW(QStringView argument) {
    bool plain = !argument.isEmpty();
    for (QChar c : argument)
        if (IsBlank(c) || c == Quote)
            plain = false;
    if (plain)
        return argument.toString();
    QString quoted;
    quoted.reserve(argument.size() + 2);
    quoted += Quote;
    for (QChar c : argument) {
        quoted += c;
        if (c == Quote)
            quoted += Quote;
    }
    quoted += Quote;
    return quoted;
}

QString CommandLineW() {
    QString line = QuoteParamW(ProgramRealPath());
    for (const QString& argument : ProcessArguments()) {
        line += u' ';
        line += QuoteParamW(argument);
    }
    return line;
}

// Index 0 is the program's path. Parameters vary in length, so each call rebuilds the line and
// walks it from the start, with position carrying the place from one NextParamW call to the next.
QString ParamStrW(int index) {
    if (index < 0)
        return QString();
    const QString line = CommandLineW();
    qsizetype position = 0;
    QString result;
    for (int i = 0; i <= index; ++i) {
        result = DequoteW(NextParamW(line, position), Quote);
        if (result.isEmpty())
            break;
    }
    return result;
}

QString NextParamW(QStringView text, qsizetype& position) {
    const qsizetype length = text.size();
    while (position < length && IsBlank(text[position]))
        ++position;
    if (position >= length)
        return QString();
    const qsizetype start = position;
    // A quoted stretch may begin in mid-parameter, and blanks inside it do not end the parameter:
    // a"b c"d is one. A doubled quote closes a stretch and opens the next at once, so it needs no
    // case of its own. An unclosed quote runs to the end of the text. The quotes stay in the
    // result.
    while (position < length && !IsBlank(text[position])) {
        if (text[position] == Quote) {
            ++position;
            while (position < length && text[position] != Quote)
                ++position;
            if (position < length)
                ++position;
        } else {
            ++position;
        }
    }
    return text.mid(start, position - start).toString();
}

QString DequoteW(QStringView text, QChar quote) {
    // The length check keeps a lone quote from serving as both the opening and the closing one.
    if (text.size() < 2 || text.front() != quote || text.back() != quote)
        return text.toString();
    QString result;
    result.reserve(text.size() - 2);
    bool quoteCopied = false;
    for (QChar c : text.mid(1, text.size() - 2)) {
        // Drops the second quote of a pair and resets the flag, so four quotes in a row give two;
        // an unpaired inner quote is kept.
        if (c == quote && quoteCopied) {
            quoteCopied = false;
            continue;
        }
        result += c;
        quoteCopied = c == quote;
    }
    return result;
}

qsizetype StrScanW(QStringView text, QChar character) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Compared before the null check, so a search for the null character finds an embedded
        // one; without one, the result is the text's length, where a terminator would stand.
        if (text[i] == character)
            return i;
        if (text[i].isNull())
            return -1;
    }
    return character.isNull() ? text.size() : -1;
}

qsizetype LastDelimiterW(QStringView delimiters, QStringView text) {
    for (qsizetype i = text.size(); i > 0; --i) {
        const QChar c = text[i - 1];
        // Nulls are skipped because StrScanW would report one as found at the end of delimiters.
        // The result counts from 1, which leaves 0 for no delimiter.
        if (!c.isNull() && StrScanW(delimiters, c) >= 0)
            return i;
    }
    return 0;
}

QString ExtractFilePathW(QStringView path, QStringView delimiters) {
    // The 1-based position doubles as a length that includes the delimiter: with "/" as delimiter,
    // "/usr/bin/x" gives 9 and so "/usr/bin/". Without a delimiter the path is empty.
    return path.left(LastDelimiterW(delimiters, path)).toString();
}

QString ExtractFilePathW(QStringView path) {
    return ExtractFilePathW(path, PathDelimiters());
}

std::uint32_t IsRestricted(std::uint32_t) {
    return 0;
}
