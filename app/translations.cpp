#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mirvane {

QString translationsFolder()
{
    const QString installed = QDir(QCoreApplication::applicationDirPath())
                                  .absoluteFilePath(QStringLiteral("../share/mirvane/translations"));
    if (QDir(installed).exists())
        return QDir::cleanPath(installed);
#ifdef MIRVANE_BUILD_TRANSLATIONS_DIR
    return QStringLiteral(MIRVANE_BUILD_TRANSLATIONS_DIR);
#else
    return installed;
#endif
}

bool installTranslations(QCoreApplication& app, const QLocale& locale)
{
    // Qt's own dialogs and buttons (Cancel, Yes, No, the file dialog).
    auto* qt = new QTranslator(&app);
    if (qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    auto* own = new QTranslator(&app);
    if (!own->load(locale, QStringLiteral("mirvane"), QStringLiteral("_"), translationsFolder())) {
        delete own;
        return false;
    }
    QCoreApplication::installTranslator(own);
    return true;
}

}  // namespace mirvane
