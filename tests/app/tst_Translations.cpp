// The window's language follows the user's locale: German with LANGUAGE=de
// or a German LANG, the program's own texts in the C and English locales.
// Each locale runs in a child process of this test (the locale is read once
// per process); the child prints the texts it shows, one "key=text" a line.
// The window is given fake services: nothing is sent.
#include "FakeServices.h"
#include "WindowParts.h"
#include "app/AboutDialog.h"
#include "app/MainWindow.h"
#include "platform/Translations.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <cstdio>

namespace {

using Texts = QMap<QString, QString>;

// textsUnder() passes this option and main() looks for it before Qt Test sees the arguments, as Qt
// Test would not know it.
const char* const ChildOption = "--print-texts";

// The path starts from the directory of this test's executable, so it holds wherever the tests are
// started from.
QString buildTranslations() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../app/translations");
}

// The child: the window's captions, a menu, the About title, the status
// texts of a refused Wake Up and of a failed name lookup.
int printTexts(int argc, char** argv) {
    QApplication application(argc, argv);
    // Comes before the window is made, so that its captions are looked up with the translations in
    // place.
    installTranslations(application, {buildTranslations()});
    // Declared before the window and therefore destroyed after it, so the window does not outlive
    // the services it was given.
    FakeNetworkServices fakes;
    MainWindow form(fakes.services());
    const WindowParts ui(form);
    Texts texts;
    texts[QStringLiteral("getMac")] = ui.getMacButton->text();
    texts[QStringLiteral("wakeUpHint")] = ui.wakeUpButton->toolTip();
    texts[QStringLiteral("remote")] = ui.computerGroup->title();
    texts[QStringLiteral("organization")] =
        form.findChild<QLabel*>(QStringLiteral("vendorLabel"))->text();
    texts[QStringLiteral("file")] = form.menuBar()->actions().value(0)->text();
    texts[QStringLiteral("about")] = AboutDialog(&form).windowTitle();
    // No MAC address has been entered, so the request is refused and the status label gives the
    // reason.
    ui.wakeUpAction->trigger();
    texts[QStringLiteral("noMac")] = ui.statusLabel->text();
    ui.nameEdit->setText(QStringLiteral("nowhere.lan"));
    ui.getMacAction->trigger();
    // Has to be read between the trigger and fail(): the fake lookup stays open until then, and
    // its failure replaces this text.
    texts[QStringLiteral("resolving")] = ui.statusLabel->text();
    fakes.names.fail();
    texts[QStringLiteral("lookupFailed")] = ui.statusLabel->text();
    // Every caption has the room it needs, even in the narrowest window.
    form.show();
    // The exit code 1 makes textsUnder() return no texts, so the test fails there and does not
    // compare half a result.
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    form.resize(form.minimumWidth(), form.height());
    // Places the controls at once, the outer layout before the inner one, so the widths read below
    // belong to the new window size and not to the one before.
    form.layout()->activate();
    ui.centralWidget->layout()->activate();
    QStringList clipped;
    // A visible button or label narrower than its size hint counts as clipped. The object names
    // are collected so that a failure tells which caption is too long.
    for (const QWidget* control : form.findChildren<QWidget*>())
        if ((qobject_cast<const QAbstractButton*>(control) ||
             qobject_cast<const QLabel*>(control)) &&
            control->isVisible() && control->width() < control->sizeHint().width())
            clipped << control->objectName();
    // Printed even when nothing is clipped, so the parent can tell an empty list from a check that
    // was not reached.
    texts[QStringLiteral("clipped")] = clipped.join(u' ');
    // This text comes from Qt's own translations and not from the program's, so it shows whether
    // both were loaded.
    texts[QStringLiteral("qtCancel")] = QCoreApplication::translate("QPlatformTheme", "Cancel");
    for (auto text = texts.cbegin(); text != texts.cend(); ++text)
        std::printf("%s=%s\n", qPrintable(text.key()), text.value().toUtf8().constData());
    return 0;
}

// Runs this test program again with the given locale settings and collects what it prints. An
// empty map means that the child did not finish in time or reported a failure.
Texts textsUnder(const QStringList& environment) {
    QProcess child;
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // Locale settings inherited from the tester would mix with those of the row; an inherited
    // LC_ALL, for one, would override the row's LANG.
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        variables.remove(QLatin1String(name));
    // Splits at the first equals sign: LANG=de_DE.UTF-8 becomes the name LANG and the value
    // de_DE.UTF-8.
    for (const QString& setting : environment)
        variables.insert(setting.section(QLatin1Char('='), 0, 0),
                         setting.section(QLatin1Char('='), 1));
    child.setProcessEnvironment(variables);
    child.start(QCoreApplication::applicationFilePath(), {QLatin1String(ChildOption)});
    Texts texts;
    if (!child.waitForFinished(30000) || child.exitCode() != 0)
        return texts;
    // Lines without an equals sign are other output and are skipped. A text that contains one
    // stays whole, because only the first sign separates it from its key.
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n'))
        if (line.contains(u'='))
            texts[line.section(u'=', 0, 0)] = line.section(u'=', 1);
    return texts;
}

// The texts include the ampersands that mark the shortcut letters, so these are compared too.
const Texts English{{QStringLiteral("getMac"), QStringLiteral("&Get MAC")},
                    {QStringLiteral("wakeUpHint"), QStringLiteral("Wake Up Remote Computer")},
                    {QStringLiteral("remote"), QStringLiteral("Remo&te")},
                    {QStringLiteral("organization"), QStringLiteral("Org.:")},
                    {QStringLiteral("file"), QStringLiteral("&File")},
                    {QStringLiteral("about"), QStringLiteral("About")},
                    {QStringLiteral("noMac"), QStringLiteral("MAC Address not Specified")},
                    {QStringLiteral("resolving"), QStringLiteral("Resolving...")},
                    {QStringLiteral("lookupFailed"), QStringLiteral("DNS Lookup Failed")},
                    {QStringLiteral("qtCancel"), QStringLiteral("Cancel")}};

// Uses the same keys as the English table. The shortcut letters are the translation's own, such as
// the e in "MAC &ermitteln".
const Texts German{{QStringLiteral("getMac"), QStringLiteral("MAC &ermitteln")},
                   {QStringLiteral("wakeUpHint"), QStringLiteral("Entfernten Rechner aufwecken")},
                   {QStringLiteral("remote"), QStringLiteral("Ziel&rechner")},
                   {QStringLiteral("organization"), QStringLiteral("Herst.:")},
                   {QStringLiteral("file"), QStringLiteral("&Datei")},
                   {QStringLiteral("about"), QStringLiteral("Info")},
                   {QStringLiteral("noMac"), QStringLiteral("MAC-Adresse nicht angegeben")},
                   {QStringLiteral("resolving"), QStringLiteral("Name wird aufgelöst...")},
                   {QStringLiteral("lookupFailed"), QStringLiteral("DNS-Abfrage fehlgeschlagen")},
                   {QStringLiteral("qtCancel"), QStringLiteral("Abbrechen")}};

} // namespace

// The first test reads the window's texts through a child copy of this program; the second runs
// the real program and reads its command line output.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void followsTheLocale_data();
    void followsTheLocale();
    void commandLineFollowsTheLocale_data();
    void commandLineFollowsTheLocale();
};

void TestTranslations::followsTheLocale_data() {
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("german");
    QTest::newRow("LANG=C.UTF-8") << QStringList{QStringLiteral("LANG=C.UTF-8")} << false;
    QTest::newRow("no locale") << QStringList{} << false;
    QTest::newRow("LANG=en_US.UTF-8") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << false;
    // LANGUAGE alone is enough to choose German, even with LANG at C.UTF-8.
    QTest::newRow("LANGUAGE=de") << QStringList{QStringLiteral("LANG=C.UTF-8"),
                                                QStringLiteral("LANGUAGE=de")}
                                 << true;
    QTest::newRow("LANG=de_DE.UTF-8") << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << true;
    // LC_ALL takes precedence over LANG, so the English LANG has no say. The Austrian locale also
    // shows that the German texts are not tied to one country.
    QTest::newRow("LC_ALL=de_AT.UTF-8")
        << QStringList{QStringLiteral("LANG=en_GB.UTF-8"), QStringLiteral("LC_ALL=de_AT.UTF-8")}
        << true;
    // English first: the program's own texts, though German comes next.
    QTest::newRow("LANGUAGE=en_GB:de")
        << QStringList{QStringLiteral("LANG=de_DE.UTF-8"), QStringLiteral("LANGUAGE=en_GB:de")}
        << false;
    // LANGUAGE is a list in order of preference. The row expects the choice to move on from French
    // to the German that follows it.
    QTest::newRow("LANGUAGE=fr:de")
        << QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LANGUAGE=fr:de")} << true;
}

void TestTranslations::followsTheLocale() {
    QFETCH(QStringList, environment);
    QFETCH(bool, german);
    Texts expected = german ? German : English;
    // Qt's own texts are German only where Debian's qt6-translations-l10n is installed.
    if (german && !QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                                 QStringLiteral("/qtbase_de.qm")))
        expected.remove(QStringLiteral("qtCancel"));
    const Texts shown = textsUnder(environment);
    QVERIFY2(!shown.isEmpty(), "the child printed nothing");
    // Goes through the expected keys only, so a key removed above is not compared, and a key the
    // child failed to print shows up as an empty text.
    for (auto text = expected.cbegin(); text != expected.cend(); ++text)
        QCOMPARE(shown.value(text.key()), text.value());
    // The fallback text makes a missing key fail; an empty value from the child means that every
    // caption fitted.
    QCOMPARE(shown.value(QStringLiteral("clipped"), QStringLiteral("(not shown)")), QString());
}

void TestTranslations::commandLineFollowsTheLocale_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("printed");
    // Two bytes are no full MAC address, so wake refuses the input before there is anything to
    // send.
    const QStringList badMac{QStringLiteral("wake"), QStringLiteral("00:1a")};
    QTest::newRow("English") << badMac << "C"
                             << "Incorrect MAC Address";
    QTest::newRow("German") << badMac << "de"
                            << "Ungültige MAC-Adresse";
    QTest::newRow("a usage error") << QStringList{QStringLiteral("wake")} << "de"
                                   << "lanrouse: wake braucht TARGET.";
    QTest::newRow("a vendor") << QStringList{QStringLiteral("vendor"),
                                             QStringLiteral("02:00:00:00:00:01")}
                              << "de"
                              << "Lokal verwaltete Adresse";
    QTest::newRow("the help") << QStringList{QStringLiteral("--help")} << "de"
                              << "Aufruf: lanrouse [BEFEHL ARGUMENT [OPTIONEN]]";
    // The expected line keeps its leading spaces because the comparison is with a complete line.
    // Trimming the output affects only its two ends, not a line in the middle.
    QTest::newRow("a command's help")
        << QStringList{QStringLiteral("wake"), QStringLiteral("--help")} << "de"
        << "  --port N            UDP-Port, 1 bis 65535 (Vorgabe 9; auch 7 ist üblich)";
    QTest::newRow("an unknown option")
        << QStringList{QStringLiteral("ping"), QStringLiteral("host"), QStringLiteral("--bogus")}
        << "de"
        << "lanrouse: Unbekannte Option '--bogus'.";
    // What scripts read stays as it is.
    QTest::newRow("the help with --json")
        << QStringList{QStringLiteral("--help"), QStringLiteral("--json")} << "de"
        << "Usage: lanrouse [COMMAND ARGUMENT [OPTIONS]]";
    // The same refused address as in the German row above, yet the status stays English under
    // LANGUAGE=de. The whole object stands on one line, so the order of its fields is checked as
    // well.
    QTest::newRow("JSON")
        << badMac + QStringList{QStringLiteral("--json")} << "de"
        << R"({"command":"wake","exitStatus":2,"ok":false,"status":"Incorrect MAC Address"})";
}

// None of these sends anything: the input is refused, only looked up, or
// the help.
void TestTranslations::commandLineFollowsTheLocale() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, language);
    QFETCH(QString, printed);
    QProcess lanrouse;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The UTF-8 locale matters for the umlauts, as the output is decoded as UTF-8 below. LC_ALL is
    // removed because it would override this value.
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LANGUAGE"), language);
    environment.remove(QStringLiteral("LC_ALL"));
    lanrouse.setProcessEnvironment(environment);
    lanrouse.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../app/lanrouse"),
                   arguments);
    // Also fails when the program could not be started.
    QVERIFY(lanrouse.waitForFinished(10000));
    const QString out = QString::fromUtf8(lanrouse.readAllStandardOutput()).trimmed();
    const QString err = QString::fromUtf8(lanrouse.readAllStandardError()).trimmed();
    // The text may appear on either stream but must match a line in full. The message on failure
    // shows both streams.
    QVERIFY2((out + QLatin1Char('\n') + err).split(QLatin1Char('\n')).contains(printed),
             qPrintable(out + QStringLiteral(" | ") + err));
}

// Written out in place of Qt Test's macro because the same executable also serves as the child.
int main(int argc, char** argv) {
    // Comes before the application object below, since printTexts() makes its own and a process
    // may have only one.
    if (argc > 1 && qstrcmp(argv[1], ChildOption) == 0)
        return printTexts(argc, argv);
    QApplication application(argc, argv);
    TestTranslations test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_Translations.moc"
