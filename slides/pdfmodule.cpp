#include "slides/pdfdocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibrary>

namespace mirvane {

OpenPdfFunction pdfModule(QString* error)
{
    static OpenPdfFunction entry = nullptr;
    if (entry)
        return entry;
    // Installed, the module lives in lib/mirvane beside bin; the build tree
    // has the same layout.
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/mirvane");
    QLibrary module(QDir::cleanPath(dir) + QStringLiteral("/mirvane_pdf"));
    // Poppler's own symbols stay its own.
    module.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!module.load()) {
        *error = QCoreApplication::translate("SlideDeck", "PDF pages cannot be read here (%1)").arg(module.errorString());
        return nullptr;
    }
    entry = reinterpret_cast<OpenPdfFunction>(module.resolve(MIRVANE_PDF_ENTRY));
    if (!entry)
        *error = QCoreApplication::translate("SlideDeck", "PDF pages cannot be read here (%1)").arg(module.errorString());
    // Stays loaded for the rest of the run: decks opened from it point into it.
    return entry;
}

}  // namespace mirvane
