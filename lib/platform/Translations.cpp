#include "platform/Translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

bool install(QCoreApplication& application, const QString& fileName, const QStringList& folders) {
    auto* translator = new QTranslator(&application);
    for (const QString& folder : folders)
        if (translator->load(fileName, folder) && QCoreApplication::installTranslator(translator))
            return true;
    delete translator;
    return false;
}

} // namespace

void installTranslations(QCoreApplication& application) {
    const QString programDir = QCoreApplication::applicationDirPath();
    installTranslations(application,
                        {programDir + QStringLiteral("/translations"),
                         programDir + QStringLiteral("/../" LANROUSE_TRANSLATIONS_DIR)});
}

bool installTranslations(QCoreApplication& application, const QStringList& folders,
                         const QLocale& locale) {
    // The languages in the user's order; the first one with a translation
    // wins, and English, the texts' own language, ends the search.
    for (QString language : locale.uiLanguages()) {
        language.replace(QLatin1Char('-'), QLatin1Char('_'));
        if (language == QLatin1String("C") || language == QLatin1String("en") ||
            language.startsWith(QLatin1String("en_")))
            return false;
        if (install(application, QStringLiteral("lanrouse_") + language, folders)) {
            // Qt's own dialogs and buttons in the same language, where installed.
            install(application, QStringLiteral("qtbase_") + language,
                    {QLibraryInfo::path(QLibraryInfo::TranslationsPath)});
            return true;
        }
    }
    return false;
}
