// System helpers: random numbers, command line and path rules.
#include "core/QvDef.h"
#include "platform/QvDefSystem.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <deque>
#include <limits>
#include <vector>

namespace {

// Checks command line splitting and quoting, path cutting, character searches and random numbers,
// mostly with rows of input and expected output. The parsing tests go through Tokens, which chains
// NextParamW and DequoteW, and write their quotes as the letter Q, which Quoted turns into this
// character. Random numbers are tested twice: RandomBelowFrom with fixed draws for exact results,
// and RandomBelow with real draws for its range and for differing between processes.
const QChar Q = u'"';

// Replaces every Q in a readable test text by a double quote.
QString Quoted(const char* text) {
    // Only the capital letter is replaced, and everywhere, so a text passed here cannot contain a
    // literal Q: QaQQbQ becomes "a""b".
    return QString::fromUtf8(text).replace(u'Q', Q);
}

QStringList Tokens(const QString& line, int count) {
    QStringList tokens;
    qsizetype position = 0;
    // NextParamW moves position past the token it returns, so each call continues where the last
    // one stopped. Asking beyond the end yields empty tokens, which is what the trailing "" in
    // many rows checks.
    for (int i = 0; i < count; ++i)
        tokens << DequoteW(NextParamW(line, position), Q);
    return tokens;
}

} // namespace

class TestQvDefSystem : public QObject {
    Q_OBJECT
private slots:
    void nextParam_data();
    void nextParam();
    void dequote_data();
    void dequote();
    void quotedArgumentsComeBack();
    void paramStrOfThisProcess();
    void extractFilePath_data();
    void extractFilePath();
    void scanAndLastDelimiter();
    void randomBelowScaling_data();
    void randomBelowScaling();
    void randomBelowRange();
    void randomBelowDiffersPerRun();
    void isRestricted();
};

void TestQvDefSystem::nextParam_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QStringList>("tokens");
    QTest::newRow("leading blanks")
        << QStringLiteral(" \t prog -x") << QStringList{"prog", "-x", ""};
    QTest::newRow("quoted program")
        << Quoted("QC:\\Apps\\app.exeQ -x") << QStringList{"C:\\Apps\\app.exe", "-x", ""};
    // The blank-separated middle token is "a""b": its outer quotes go and the inner pair becomes
    // one quote, leaving a"b.
    QTest::newRow("inner quote pair")
        << Quoted("p QaQQbQ c") << QStringList{"p", Quoted("aQb"), "c"};
    // The quotes still keep the blank from splitting the token, but as the token does not end with
    // a quote, they stay in the result.
    QTest::newRow("quote not at end")
        << Quoted("QC:\\My AppsQ\\x.exe y") << QStringList{Quoted("QC:\\My AppsQ\\x.exe"), "y", ""};
    QTest::newRow("quotes inside token")
        << Quoted("aQb cQd e") << QStringList{Quoted("aQb cQd"), "e", ""};
    // Without a closing quote the token runs to the end of the line, blanks included, and keeps
    // its opening quote.
    QTest::newRow("unclosed quote") << Quoted("p Qa b c") << QStringList{"p", Quoted("Qa b c"), ""};
    // The literal is split because a hex escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1B. The control character separates tokens just as a blank does.
    QTest::newRow("control blank") << QStringLiteral("a\x01"
                                                     "b")
                                   << QStringList{"a", "b", ""};
    QTest::newRow("empty") << QString() << QStringList{"", "", ""};
}

void TestQvDefSystem::nextParam() {
    QFETCH(QString, line);
    QFETCH(QStringList, tokens);
    QCOMPARE(Tokens(line, int(tokens.size())), tokens);
}

void TestQvDefSystem::dequote_data() {
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("result");
    QTest::newRow("pair inside") << Quoted("QaQQbQ") << Quoted("aQb");
    QTest::newRow("two quotes") << Quoted("QQ") << QString();
    // A lone quote cannot be both the opening and the closing one, so it is left as it is.
    QTest::newRow("one quote") << Quoted("Q") << Quoted("Q");
    QTest::newRow("three quotes") << Quoted("QQQ") << Quoted("Q");
    // Without the outer quotes a"""b remains; the first two quotes collapse into one and the third
    // stands alone, giving a""b.
    QTest::newRow("run of three") << Quoted("QaQQQbQ") << Quoted("aQQb");
    QTest::newRow("ends otherwise")
        << Quoted("QC:\\My AppsQ\\x.exe") << Quoted("QC:\\My AppsQ\\x.exe");
    QTest::newRow("no quotes") << Quoted("aQb cQd") << Quoted("aQb cQd");
}

void TestQvDefSystem::dequote() {
    QFETCH(QString, token);
    QFETCH(QString, result);
    QCOMPARE(DequoteW(token, Q), result);
}

// Round trip: QuoteParamW must write each argument so that splitting and dequoting return it
// unchanged, even with blanks, tabs or quotes at either end. The blank added after each argument
// separates it from the next.
void TestQvDefSystem::quotedArgumentsComeBack() {
    const QStringList arguments{
        "/opt/My Apps/lanrouse", "plain",          "with blank",
        Quoted("Qlead"),         Quoted("trailQ"), Quoted("QQ"),
        Quoted("aQb c"),         "tab\there",      QString::fromUtf8("Grüße")};
    QString line;
    for (const QString& argument : arguments)
        line += QuoteParamW(argument) + u' ';
    QCOMPARE(Tokens(line, int(arguments.size())), arguments);
    // An empty argument dequotes to nothing, which ends the command line.
    QCOMPARE(QuoteParamW(QString()), Quoted("QQ"));
}

void TestQvDefSystem::paramStrOfThisProcess() {
    const QString program = ParamStrW(0);
    // The canonical path has symbolic links resolved, so the test also holds when the program is
    // started through a link.
    QCOMPARE(program, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    QCOMPARE(ExtractFilePathW(program), QFileInfo(program).absolutePath() + u'/');
    QCOMPARE(ParamStrW(-1), QString());
    // This test runs with the arguments Qt Test was given; compare them all.
    const QStringList arguments = QCoreApplication::arguments();
    for (int i = 1; i < arguments.size(); ++i)
        QCOMPARE(ParamStrW(i), arguments[i]);
    // An index equal to the argument count is one past the last argument and gives an empty
    // string, as a negative one does.
    QCOMPARE(ParamStrW(int(arguments.size())), QString());
}

void TestQvDefSystem::extractFilePath_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("delimiters");
    QTest::addColumn<QString>("directory");
    const QString windows = QStringLiteral("\\:");
    const QString posix = QStringLiteral("/");
    QTest::newRow("win full") << "C:\\Apps\\app.exe" << windows << "C:\\Apps\\";
    QTest::newRow("win drive") << "C:app.exe" << windows << "C:";
    QTest::newRow("win bare") << "app.exe" << windows << "";
    // With backslash and colon as the set, the last match is the colon, so the cut falls right
    // after it despite the later slashes.
    QTest::newRow("win slash is no delimiter") << "C:/a/app.exe" << windows << "C:";
    QTest::newRow("posix full") << "/usr/bin/lanrouse" << posix << "/usr/bin/";
    QTest::newRow("posix root") << "/lanrouse" << posix << "/";
    QTest::newRow("posix bare") << "lanrouse" << posix << "";
    QTest::newRow("posix relative") << "build/app/lanrouse" << posix << "build/app/";
    QTest::newRow("posix colon is no delimiter") << "/a:b/c:d" << posix << "/a:b/";
    QTest::newRow("empty") << "" << posix << "";
}

void TestQvDefSystem::extractFilePath() {
    QFETCH(QString, path);
    QFETCH(QString, delimiters);
    QFETCH(QString, directory);
    QCOMPARE(ExtractFilePathW(path, delimiters), directory);
    // The overload without a set is compared only for rows that use the slash alone, since that is
    // its expected default here.
    if (delimiters == u"/")
        QCOMPARE(ExtractFilePathW(path), directory);
}

void TestQvDefSystem::scanAndLastDelimiter() {
    QCOMPARE(StrScanW(u"abc", u'c'), 2);
    QCOMPARE(StrScanW(u"abc", u'x'), -1);
    // Searching for NUL finds the end of the text, so the result is its length.
    QCOMPARE(StrScanW(u"abc", QChar(0)), 3);
    // The text ends at its first NUL.
    QCOMPARE(StrScanW(QStringView(u"ab\0c", 4), u'c'), -1);
    QCOMPARE(StrScanW(QStringView(u"ab\0c", 4), QChar(0)), 2);
    // Unlike StrScanW, this counts from 1 and returns 0 for no match: in C:\a\b the last backslash
    // is the fifth character.
    QCOMPARE(LastDelimiterW(u"\\:", u"C:\\a\\b"), 5);
    QCOMPARE(LastDelimiterW(u"\\:", u"ab"), 0);
    // A NUL in the text never counts, although the set's terminator matches it.
    QCOMPARE(LastDelimiterW(u"/", QStringView(u"a/b\0", 4)), 2);
}

// The four draws form X = w0 + w1*2^16 + w2*2^32 + w3*2^48, below 2^63, and the result is bound *
// X / 2^63 truncated toward zero. Half of 7 is 3.5 and gives 3; half of -7 gives -3.
void TestQvDefSystem::randomBelowScaling_data() {
    QTest::addColumn<QList<uint>>("draws");
    QTest::addColumn<qint64>("bound");
    QTest::addColumn<qint64>("result");
    const QList<uint> zero{0, 0, 0, 0};
    const QList<uint> top{65535, 65535, 65535, 32767};
    const QList<uint> half{0, 0, 0, 16384}; // X = 2^62
    const qint64 maxBound = std::numeric_limits<qint64>::max();
    QTest::newRow("zero draws") << zero << qint64(0xFFFF) << qint64(0);
    QTest::newRow("top draws") << top << qint64(0xFFFF) << qint64(65534);
    QTest::newRow("top draws bound 1") << top << qint64(1) << qint64(0);
    QTest::newRow("half") << half << qint64(1000) << qint64(500);
    QTest::newRow("half odd") << half << qint64(7) << qint64(3);
    QTest::newRow("half negative") << half << qint64(-7) << qint64(-3);
    QTest::newRow("top negative") << top << qint64(-0xFFFF) << qint64(-65534);
    QTest::newRow("bound 0") << top << qint64(0) << qint64(0);
    // With the largest bound X itself comes back less the truncated fraction,
    // which shows each draw's weight and a mantissa wider than a double's.
    QTest::newRow("w0 weight") << QList<uint>{1, 0, 0, 0} << maxBound << qint64(0);
    QTest::newRow("w1 weight") << QList<uint>{0, 1, 0, 0} << maxBound << qint64(65535);
    QTest::newRow("w2 weight") << QList<uint>{0, 0, 1, 0} << maxBound << qint64(0xFFFFFFFF);
    QTest::newRow("w3 weight") << QList<uint>{0, 0, 0, 1} << maxBound << (qint64(1) << 48) - 1;
}

void TestQvDefSystem::randomBelowScaling() {
    QFETCH(QList<uint>, draws);
    QFETCH(qint64, bound);
    QFETCH(qint64, result);
    // Three draws of 16 bits and one of 15 make 63 bits. The order matters, as each draw has its
    // own weight.
    const std::vector<std::uint32_t> ranges{65536, 65536, 65536, 32768};
    std::deque<uint> queue(draws.begin(), draws.end());
    std::vector<std::uint32_t> asked;
    // Hands out the prepared draws and records each requested range. Every row holds four draws,
    // and front() on an empty queue is undefined, so a fifth request must not happen.
    const std::int64_t got = RandomBelowFrom(bound, [&](std::uint32_t range) {
        asked.push_back(range);
        const uint value = queue.front();
        queue.pop_front();
        return value;
    });
    QCOMPARE(asked, ranges);
    QCOMPARE(got, result);
}

void TestQvDefSystem::randomBelowRange() {
    QCOMPARE(RandomBelow(0), 0);
    bool sawHigh = false;
    bool sawLow = false;
    for (int i = 0; i < 20000; ++i) {
        QCOMPARE(RandomBelow(1), 0);
        const std::int64_t value = RandomBelow(0xFFFF);
        QVERIFY(value >= 0 && value <= 65534);
        // About one draw in twelve falls in each of these outer bands, so 20000 draws missing
        // either one would mean a skewed generator rather than bad luck.
        sawHigh = sawHigh || value >= 60000;
        sawLow = sawLow || value < 5000;
        const std::int64_t negative = RandomBelow(-10);
        QVERIFY(negative >= -9 && negative <= 0);
    }
    QVERIFY(sawHigh && sawLow);
}

void TestQvDefSystem::randomBelowDiffersPerRun() {
    // The test starts its own program again; this variable marks the child, which prints its
    // numbers and returns. Without the check each child would start further children.
    if (qEnvironmentVariableIsSet("LANROUSE_RANDOM_CHILD")) {
        QString values;
        for (int i = 0; i < 4; ++i)
            values += QString::number(RandomBelow(0xFFFF)) + u' ';
        std::fprintf(stdout, "RANDOM %s\n", qPrintable(values));
        return;
    }
    // Two fresh processes must not draw the same transaction ids.
    QStringList outputs;
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANROUSE_RANDOM_CHILD"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("randomBelowDiffersPerRun")});
        QVERIFY(child.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(child.readAllStandardOutput());
        const qsizetype at = output.indexOf(QStringLiteral("RANDOM "));
        QVERIFY2(at >= 0, qPrintable(output));
        // Only the marked line is kept. The rest of the child's Qt Test output, such as timings,
        // can differ between runs and would hide equal numbers.
        outputs << output.mid(at, output.indexOf(u'\n', at) - at);
    }
    QVERIFY2(outputs[0] != outputs[1], qPrintable(outputs[0]));
}

void TestQvDefSystem::isRestricted() {
    QCOMPARE(IsRestricted(4), 0u);
}

// A QCoreApplication is enough here, and it is needed: the tests ask it for the program path and
// the arguments.
QTEST_GUILESS_MAIN(TestQvDefSystem)
#include "tst_QvDefSystem.moc"
