#include "export/web/webpictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace mirvane {

namespace {

constexpr int JPEG_QUALITY = 90;

QByteArray encoded(const QImage& picture, const char* format, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly))
        return {};
    QImageWriter writer(&buffer, format);
    if (quality >= 0)
        writer.setQuality(quality);
    return writer.write(picture) ? bytes : QByteArray();
}

}  // namespace

QByteArray pictureDataUrl(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // The board is opaque and the renderer copies a picture's pixels as they
    // are, so the page gets them without an alpha channel too.
    const QImage opaque = picture.convertToFormat(QImage::Format_RGB32);
    const QByteArray png = encoded(opaque, "PNG", -1);
    const QByteArray jpeg = encoded(opaque, "JPEG", JPEG_QUALITY);
    // JPEG blurs edges and flat colour: only worth it at a third of the size.
    const bool useJpeg = !jpeg.isEmpty() && (png.isEmpty() || jpeg.size() * 3 < png.size());
    if (!useJpeg && png.isEmpty())
        return {};
    return (useJpeg ? QByteArrayLiteral("data:image/jpeg;base64,") : QByteArrayLiteral("data:image/png;base64,"))
           + (useJpeg ? jpeg : png).toBase64();
}

}  // namespace mirvane
