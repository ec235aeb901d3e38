// Names and texts from elsewhere: which can stand as a name, and how every
// character that could hide what a text says is shown instead.
#include "core/ForeignText.h"

#include <QTest>

namespace {

// Checks two functions against each other's rules: isShowableName, which says whether a text can
// stand as a name, and escapedText, which replaces hidden characters by visible codes. One table
// of texts serves both tests. The first compares both results with the expected ones, the second
// feeds the escaped text back in, which must then be showable and stay unchanged.
QString fromCodePoints(std::initializer_list<char32_t> codePoints) {
    // The length has to be passed, as the list has no closing zero for fromUcs4 to stop at.
    return QString::fromUcs4(codePoints.begin(), static_cast<qsizetype>(codePoints.size()));
}

// n combining acute accents.
QString acutes(int n) {
    return QString(n, QChar(0x0301));
}

} // namespace

class TestForeignText : public QObject {
    Q_OBJECT
private slots:
    void eachClass_data();
    void eachClass();
    void escapedTextShowsAsAName_data();
    void escapedTextShowsAsAName();
};

void TestForeignText::eachClass_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("showable");
    QTest::addColumn<QString>("escaped");

    // A text that can't stand as a name, together with the form in which its hidden characters are
    // spelled out.
    const auto hidden = [](const char* row, const QString& text, const QString& escaped) {
        QTest::newRow(row) << text << false << escaped;
    };
    // A showable text must come back from escapedText unchanged, so the same string serves as
    // input and expected result.
    const auto plain = [](const char* row, const QString& text) {
        QTest::newRow(row) << text << true << text;
    };

    plain("ASCII", QStringLiteral("nas-01.office"));
    plain("empty", QString());
    plain("accented, precomposed", QStringLiteral("Bür\u00F6 Zoë"));
    plain("accented, combining", QStringLiteral("Jose\u0301 Re\u0301sume\u0301"));
    // Four marks after one base are the most that pass; the rows with five and seven below show
    // the other side of this limit.
    plain("four combining marks", QStringLiteral("a") + acutes(4) + QStringLiteral("b"));
    plain("CJK", QStringLiteral("\u4E8B\u52D9\u6240\u306E\u30D1\u30BD\u30B3\u30F3"));
    plain("Hangul", QStringLiteral("\uC0AC\uBB34\uC2E4"));
    plain("Arabic letters", QStringLiteral("\u062D\u0627\u0633\u0648\u0628"));
    // Each emoji takes two UTF-16 units, a high and a low surrogate, so this text has four
    // characters in six units. Valid pairs must not be taken for unpaired halves.
    plain("emoji above the basic plane", fromCodePoints({'p', 'c', 0x1F5A5, 0x1F600}));
    plain("emoji with a variation selector", fromCodePoints({0x2764, 0xFE0F}));
    plain("no-break space", QStringLiteral("nas\u00A0two"));
    // The text holds a real backslash followed by u202E as plain letters and digits, not the
    // control character. Backslashes stay as they are, which is why escaping twice changes
    // nothing; it also means that an escaped text can't be turned back with certainty.
    plain("a backslash", QStringLiteral("nas\\u202E"));

    hidden("NUL", QStringLiteral("na") + QChar(0) + QStringLiteral("s"),
           QStringLiteral("na\\u0000s"));
    hidden("tab", QStringLiteral("nas\tx"), QStringLiteral("nas\\u0009x"));
    hidden("line feed", QStringLiteral("nas\nOK"), QStringLiteral("nas\\u000AOK"));
    // A \x escape in C++ takes in every hex digit after it. The bracket ends this one; a letter
    // from a to f in its place would become part of the number.
    hidden("escape", QStringLiteral("\x1B]0;title\x07"), QStringLiteral("\\u001B]0;title\\u0007"));
    hidden("unit separator", QStringLiteral("a\x1F"), QStringLiteral("a\\u001F"));
    hidden("DEL", QStringLiteral("nas\x7F"), QStringLiteral("nas\\u007F"));
    hidden("C1 padding", QStringLiteral("\u0080nas"), QStringLiteral("\\u0080nas"));
    hidden("C1 CSI", QStringLiteral("nas\u009B31m"), QStringLiteral("nas\\u009B31m"));
    hidden("C1 APC", QStringLiteral("nas\u009F"), QStringLiteral("nas\\u009F"));
    hidden("LRM", QStringLiteral("nas\u200E"), QStringLiteral("nas\\u200E"));
    hidden("RLM", QStringLiteral("nas\u200F"), QStringLiteral("nas\\u200F"));
    hidden("LRE", QStringLiteral("\u202Anas"), QStringLiteral("\\u202Anas"));
    hidden("RLE", QStringLiteral("\u202Bnas"), QStringLiteral("\\u202Bnas"));
    hidden("PDF", QStringLiteral("nas\u202C"), QStringLiteral("nas\\u202C"));
    hidden("LRO", QStringLiteral("\u202Dnas"), QStringLiteral("\\u202Dnas"));
    hidden("RLO", QStringLiteral("invoice\u202Eexe.pdf"), QStringLiteral("invoice\\u202Eexe.pdf"));
    hidden("LRI", QStringLiteral("\u2066nas"), QStringLiteral("\\u2066nas"));
    hidden("RLI", QStringLiteral("\u2067nas"), QStringLiteral("\\u2067nas"));
    hidden("FSI", QStringLiteral("\u2068nas"), QStringLiteral("\\u2068nas"));
    hidden("PDI", QStringLiteral("nas\u2069"), QStringLiteral("nas\\u2069"));
    hidden("line separator", QStringLiteral("nas\u2028OK"), QStringLiteral("nas\\u2028OK"));
    hidden("paragraph separator", QStringLiteral("nas\u2029"), QStringLiteral("nas\\u2029"));
    hidden("ZWSP", QStringLiteral("nas\u200B"), QStringLiteral("nas\\u200B"));
    hidden("ZWNJ", QStringLiteral("n\u200Cas"), QStringLiteral("n\\u200Cas"));
    hidden("ZWJ", QStringLiteral("n\u200Das"), QStringLiteral("n\\u200Das"));
    hidden("word joiner", QStringLiteral("n\u2060as"), QStringLiteral("n\\u2060as"));
    hidden("soft hyphen", QStringLiteral("na\u00ADs"), QStringLiteral("na\\u00ADs"));
    // Only the invisible mark is spelled out; the Arabic letter after it stays as it is.
    hidden("Arabic letter mark", QStringLiteral("\u061C\u062D"), QStringLiteral("\\u061C\u062D"));
    hidden("Mongolian vowel separator", QStringLiteral("a\u180E"), QStringLiteral("a\\u180E"));
    hidden("leading BOM", QStringLiteral("\uFEFFnas"), QStringLiteral("\\uFEFFnas"));
    hidden("BOM inside", QStringLiteral("na\uFEFFs"), QStringLiteral("na\\uFEFFs"));
    hidden("interlinear annotation", QStringLiteral("a\uFFF9b\uFFFB"),
           QStringLiteral("a\\uFFF9b\\uFFFB"));
    hidden("language tag above the basic plane", fromCodePoints({'n', 'a', 's', 0xE0001}),
           QStringLiteral("nas\\U000E0001"));
    hidden("tag characters", fromCodePoints({'a', 0xE0061, 0xE007F}),
           QStringLiteral("a\\U000E0061\\U000E007F"));
    hidden("musical format control", fromCodePoints({'a', 0x1D173}),
           QStringLiteral("a\\U0001D173"));
    hidden("hieroglyph format control", fromCodePoints({'a', 0x13430, 0x1343F}),
           QStringLiteral("a\\U00013430\\U0001343F"));
    // The first four marks stay on the letter and just the fifth is spelled out, so the start of
    // the text still reads as before.
    hidden("five combining marks", QStringLiteral("a") + acutes(5) + QStringLiteral("b"),
           QStringLiteral("a") + acutes(4) + QStringLiteral("\\u0301b"));
    // The count goes by position, not by which mark it is: U+036B stays as the second mark and is
    // escaped as the sixth.
    hidden("seven combining marks", QStringLiteral("Z\u0351\u036B\u0343\u036A\u0302\u036B\u033D"),
           QStringLiteral("Z\u0351\u036B\u0343\u036A\\u0302\\u036B\\u033D"));
    // Marks at the very start have no base but are counted all the same, so the fifth is escaped.
    // The letter e starts a new count, and its four marks stay.
    hidden("marks counted apart after each base", acutes(5) + QStringLiteral("e") + acutes(4),
           acutes(4) + QStringLiteral("\\u0301e") + acutes(4));
    hidden("unpaired high surrogate", QStringLiteral("a") + QChar(0xD83D) + QStringLiteral("b"),
           QStringLiteral("a\\uD83Db"));
    hidden("unpaired low surrogate at the end", QStringLiteral("ab") + QChar(0xDE00),
           QStringLiteral("ab\\uDE00"));
    // No unit follows the high surrogate, so a search for its other half must stop at the end of
    // the text.
    hidden("high surrogate at the end", QStringLiteral("ab") + QChar(0xD83D),
           QStringLiteral("ab\\uD83D"));
}

void TestForeignText::eachClass() {
    QFETCH(QString, text);
    QFETCH(bool, showable);
    QFETCH(QString, escaped);
    QCOMPARE(isShowableName(text), showable);
    QCOMPARE(escapedText(text), escaped);
}

void TestForeignText::escapedTextShowsAsAName_data() {
    // Sharing the table means that a row added for eachClass is tested here too; this test leaves
    // the two columns it doesn't need unfetched.
    eachClass_data();
}

void TestForeignText::escapedTextShowsAsAName() {
    QFETCH(QString, text);
    // Whatever a text held, its escaped form hides nothing, and escaping it
    // again changes nothing.
    const QString escaped = escapedText(text);
    // This also covers the mark limit: in the row with five marks, the backslash of the fifth
    // one's code ends the run at four. The escaped text is printed if the check fails.
    QVERIFY2(isShowableName(escaped), qPrintable(escaped));
    QCOMPARE(escapedText(escaped), escaped);
}

QTEST_GUILESS_MAIN(TestForeignText)
#include "tst_ForeignText.moc"
