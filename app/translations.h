#pragma once

// The program's texts and Qt's own in the user's language, where a
// translation exists; English, the texts' source, otherwise.

class QCoreApplication;
class QLocale;
class QString;

namespace mirvane {

// Installs the translators for locale on app; they live as long as app. True
// when the program's own translation for that language was found.
bool installTranslations(QCoreApplication& app, const QLocale& locale);
// Where the program's .qm files are: share/mirvane/translations beside the
// installed program's bin, or translations/ in the build tree it runs from.
QString translationsFolder();

}  // namespace mirvane
