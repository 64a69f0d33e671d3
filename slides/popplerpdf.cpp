// The Poppler module: the only code that links Poppler.

#include "slides/pdfdocument.h"

#include <poppler-qt6.h>

namespace mirvane {
namespace {

class PopplerPdf final : public PdfDocument {
public:
    explicit PopplerPdf(std::unique_ptr<Poppler::Document> doc) : doc_(std::move(doc))
    {
        doc_->setRenderHint(Poppler::Document::Antialiasing);
        doc_->setRenderHint(Poppler::Document::TextAntialiasing);
        doc_->setRenderHint(Poppler::Document::TextHinting);
    }

    int pageCount() const override { return doc_->numPages(); }

    QSizeF pageSize(int page) const override
    {
        const std::unique_ptr<Poppler::Page> p = doc_->page(page);
        return p ? p->pageSizeF() : QSizeF();
    }

    QImage render(int page, QSize size) const override
    {
        const std::unique_ptr<Poppler::Page> p = doc_->page(page);
        if (!p)
            return {};
        const QSizeF points = p->pageSizeF();
        if (points.width() <= 0 || points.height() <= 0)
            return {};
        // Resolutions that give the size asked for; the page is cut to it.
        const double xres = 72.0 * size.width() / points.width();
        const double yres = 72.0 * size.height() / points.height();
        QImage image = p->renderToImage(xres, yres, 0, 0, size.width(), size.height());
        if (image.size() != size)
            return {};
        return image;
    }

private:
    std::unique_ptr<Poppler::Document> doc_;
};

}  // namespace
}  // namespace mirvane

extern "C" __attribute__((visibility("default"))) mirvane::PdfDocument*
mirvaneOpenPdf(const QByteArray& data, const QByteArray& password, mirvane::PdfOpened* outcome)
{
    using mirvane::PdfOpened;
    // A damaged file is reported as such once, by the caller, not line by line on stderr.
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(data, password, password);
    if (!doc) {
        // Poppler gives no document for a locked file opened with a wrong
        // password either; without any it does give one, locked.
        std::unique_ptr<Poppler::Document> plain = Poppler::Document::loadFromData(data);
        *outcome = plain && plain->isLocked() ? PdfOpened::Locked : PdfOpened::Damaged;
        return nullptr;
    }
    if (doc->isLocked() && !doc->unlock(password, password)) {
        *outcome = PdfOpened::Locked;
        return nullptr;
    }
    if (doc->isLocked()) {
        *outcome = PdfOpened::Locked;
        return nullptr;
    }
    *outcome = PdfOpened::Opened;
    return new mirvane::PopplerPdf(std::move(doc));
}
