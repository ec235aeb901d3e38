// The command-line rules: cutting tokens, removing quotes, and quoting
// arguments so that the two give them back.
// Input: UTF-16 code units, two octets each. Code unit 0xFFFF splits the
// input into the arguments for the quoting round trip; the whole input,
// with those units as they are, is also cut as a command line.
#include "FuzzCheck.h"
#include "platform/QvDefSystem.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>

namespace {

constexpr QChar Quote = u'"';

bool isBlank(QChar c) {
    return c.unicode() <= 32;
}

// Every token: where it starts, and that it is the text from there to the
// position after it; only blanks between tokens; quotes inside a token come
// in pairs except perhaps an unclosed last one.
void checkTokens(const QString& line) {
    qsizetype position = 0;
    qsizetype previous = 0;
    for (;;) {
        const qsizetype before = position;
        const QString token = NextParamW(line, position);
        FUZZ_CHECK(position >= before);
        FUZZ_CHECK(position <= line.size());
        if (token.isEmpty()) {
            // The end: only blanks were left.
            for (qsizetype i = before; i < line.size(); ++i)
                FUZZ_CHECK(isBlank(line[i]));
            FUZZ_CHECK(position == line.size());
            break;
        }
        const qsizetype start = position - token.size();
        FUZZ_CHECK(start >= before);
        for (qsizetype i = before; i < start; ++i)
            FUZZ_CHECK(isBlank(line[i]));
        FUZZ_CHECK(QStringView(line).mid(start, token.size()) == token);
        FUZZ_CHECK(!isBlank(token.front()));
        // Outside quotes a token holds no blank, and it ends at a blank or the end.
        bool quoted = false;
        for (QChar c : token) {
            if (c == Quote)
                quoted = !quoted;
            else if (!quoted)
                FUZZ_CHECK(!isBlank(c));
        }
        FUZZ_CHECK(position == line.size() || isBlank(line[position]) || quoted);
        FUZZ_CHECK(!quoted || position == line.size());
        FUZZ_CHECK(position > previous || previous == 0);
        previous = position;
    }
}

void checkDequote(const QString& text) {
    const QString result = DequoteW(text, Quote);
    if (text.size() < 2 || text.front() != Quote || text.back() != Quote) {
        FUZZ_CHECK(result == text);
        return;
    }
    FUZZ_CHECK(result.size() <= text.size() - 2);
    // Quoting what came out and removing the quotes again changes nothing.
    FUZZ_CHECK(DequoteW(QuoteParamW(result), Quote) == result);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString input;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        input += QChar(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    checkTokens(input);
    checkDequote(input);

    // Quoted arguments joined by blanks come back one by one, unchanged.
    const QStringList arguments = input.split(QChar(0xFFFF));
    QString line;
    for (const QString& argument : arguments) {
        const QString quoted = QuoteParamW(argument);
        FUZZ_CHECK(!quoted.isEmpty());
        if (!line.isEmpty())
            line += u' ';
        line += quoted;
    }
    checkTokens(line);
    qsizetype position = 0;
    for (const QString& argument : arguments) {
        const QString token = NextParamW(line, position);
        FUZZ_CHECK(!token.isEmpty());
        FUZZ_CHECK(DequoteW(token, Quote) == argument);
    }
    FUZZ_CHECK(NextParamW(line, position).isEmpty());
    return 0;
}
