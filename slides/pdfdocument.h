#pragma once

// What the Poppler module offers: an opened PDF whose pages render to
// pictures. The module is loaded when the first PDF opens, so the programs
// start without Poppler and run without it until a deck is imported.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

namespace mirvane {

class PdfDocument {
public:
    virtual ~PdfDocument() = default;
    virtual int pageCount() const = 0;
    // In points, turned as the page shows.
    virtual QSizeF pageSize(int page) const = 0;
    // The page, antialiased, at exactly that size; null when it does not render.
    virtual QImage render(int page, QSize size) const = 0;
};

enum class PdfOpened { Opened, Damaged, Locked };

// The module's one entry, by this name.
#define MIRVANE_PDF_ENTRY "mirvaneOpenPdf"
using OpenPdfFunction = PdfDocument* (*)(const QByteArray& data, const QByteArray& password, PdfOpened* outcome);

// The module's entry, loading it on first use; null with *error set when it
// cannot be loaded.
OpenPdfFunction pdfModule(QString* error);

}  // namespace mirvane
