#include "app/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace mirvane {

QString translationsFolder()
{
    // The program and the test programs sit one folder below the build
    // tree's top, where the .qm files are made; no build path is baked in.
    const QDir program(QCoreApplication::applicationDirPath());
    const QString installed = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../share/mirvane/translations")));
    const QString built = QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../translations")));
    return QDir(installed).exists() || !QDir(built).exists() ? installed : built;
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
