// The user's language: the program's translation and Qt's own, chosen by
// the locale's languages (LANGUAGE, LC_ALL, LC_MESSAGES, LANG). English
// and the C locale keep the program's own texts.
#pragma once

#include <QLocale>
#include <QStringList>

class QCoreApplication;

// Installs the translations found beside the program (translations/, as
// built) or in its installed data folder (share/lanrouse/translations).
void installTranslations(QCoreApplication& application);

// The same from the given folders; true when one of the program's own
// translations was installed.
bool installTranslations(QCoreApplication& application, const QStringList& folders,
                         const QLocale& locale = QLocale());
