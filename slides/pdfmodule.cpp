/*
 * Looks up the PDF module's entry and keeps it in a static for later calls; a failed load leaves
 * it null, so the next call tries again.
 */
#include "slides/pdfdocument.h"

#include "base/privatemodule.h"

#include <QCoreApplication>

namespace mirvane {

OpenPdfFunction pdfModule(QString* error)
{
    static OpenPdfFunction entry = nullptr;
    if (entry)
        return entry;
    QString reason;
    entry = reinterpret_cast<OpenPdfFunction>(privateModuleEntry(QStringLiteral("mirvane_pdf"), MIRVANE_PDF_ENTRY, &reason));
    if (!entry)
        *error = QCoreApplication::translate("SlideDeck", "PDF pages cannot be read here (%1)").arg(reason);
    // Decks opened from it point into it.
    return entry;
}

}  // namespace mirvane
