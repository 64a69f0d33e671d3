#include "model/picturebudget.h"

#include "model/nativepath.h"

#include <QColorSpace>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QPixelFormat>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

namespace mirvane {

namespace {

// The deepest format a codec decodes into: 64-bit RGBA of 16-bit PNGs.
constexpr std::int64_t kDeepestPixelBytes = 8;
// Qt converts a picture of more pixels than this on worker threads and waits
// for them without a bound; where no thread can start, for lack of memory, it
// waits for ever. Strips of at most this many it converts on the calling thread.
constexpr int kOneThreadPixels = 1 << 16;
// Bytes that tell the picture formats apart: PNG's signature is the longest.
constexpr qint64 kLongestMagic = 8;

bool withinPixelLimit(QSize size)
{
    return std::int64_t{size.width()} * size.height() <= PICTURE_MAX_PIXELS;
}

}  // namespace

void allowLargePictures()
{
    // Qt's limit is process-wide; set once, before the first picture decodes.
    static std::once_flag once;
    std::call_once(once, [] {
        const std::int64_t megabytes = (PICTURE_MAX_PIXELS * kDeepestPixelBytes >> 20) + 1;
        QImageReader::setAllocationLimit(static_cast<int>(megabytes));
    });
}

std::int64_t decodedBytes(QSize size, QImage::Format format)
{
    if (size.width() <= 0 || size.height() <= 0)
        return 0;
    const int bits = format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
    // Lines are padded to 32 bits, as QImage lays them out.
    const std::int64_t line = (std::int64_t{size.width()} * bits + 31) / 32 * 4;
    return line * size.height();
}

bool PictureBudget::take(std::int64_t bytes)
{
    if (bytes > left_)
        return false;
    left_ -= bytes;
    return true;
}

std::int64_t announcedBytes(QImageReader& reader)
{
    const QSize size = reader.size();
    if (!size.isValid() || !withinPixelLimit(size))
        return 0;
    return decodedBytes(size, QImage::Format_RGB32);
}

QImage drawableCopy(const QImage& picture)
{
    const QImage::Format target =
        picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32;
    if (picture.isNull() || picture.format() == target)
        return picture;
    QImage out(picture.size(), target);
    if (out.isNull())
        throw std::bad_alloc();
    const int width = picture.width();
    const int strip = std::max(1, kOneThreadPixels / width);
    for (int y = 0; y < picture.height(); y += strip) {
        const int rows = std::min(strip, picture.height() - y);
        const QImage part = picture.copy(0, y, width, rows).convertToFormat(target);
        if (part.isNull())
            throw std::bad_alloc();
        for (int r = 0; r < rows; ++r)
            std::memcpy(out.scanLine(y + r), part.constScanLine(r), static_cast<std::size_t>(out.bytesPerLine()));
    }
    return out;
}

DecodedPicture decodeWithinBudget(QImageReader& reader, PictureBudget* budget)
{
    allowLargePictures();
    DecodedPicture result;
    const QSize size = reader.size();
    const QImage::Format format = reader.imageFormat();
    if (size.isValid() && !withinPixelLimit(size)) {
        result.outcome = PictureOutcome::TooLarge;
        return result;
    }
    if (budget && size.isValid() && decodedBytes(size, QImage::Format_RGB32) > budget->left()) {
        result.outcome = PictureOutcome::OverBudget;
        return result;
    }
    QImage image = reader.read();
    if (image.isNull()) {
        // The codec says nothing about why; a picture of this size that we
        // cannot allocate either means memory ran out, not bad data.
        if (size.isValid() && QImage(size, format == QImage::Format_Invalid ? QImage::Format_ARGB32 : format).isNull())
            throw std::bad_alloc();
        return result;
    }
    if (!withinPixelLimit(image.size())) {
        result.outcome = PictureOutcome::TooLarge;
        return result;
    }
    if (budget && !budget->take(decodedBytes(image.size(), QImage::Format_RGB32))) {
        result.outcome = PictureOutcome::OverBudget;
        return result;
    }
    result.image = drawableCopy(image);
    result.outcome = PictureOutcome::Decoded;
    return result;
}

QByteArray storedPictureFormat(QByteArrayView bytes)
{
    const QByteArray format = importedPictureFormat(bytes);
    return format.isEmpty() ? QByteArrayLiteral("bmp") : format;
}

QByteArray importedPictureFormat(QByteArrayView head)
{
    static const struct {
        QByteArrayView magic;
        const char* format;
    } kFormats[] = {
        {"\xff\xd8\xff", "jpeg"},
        {"\x89PNG\r\n\x1a\n", "png"},
        {"GIF87a", "gif"},
        {"GIF89a", "gif"},
        {"BM", "bmp"},
    };
    for (const auto& f : kFormats)
        if (head.startsWith(f.magic))
            return f.format;
    return {};
}

QImage decodeImportedPicture(const QString& path)
{
    QFile file;
    if (QString error; !openForReading(file, path, &error))
        return {};
    const QByteArray format = importedPictureFormat(file.peek(kLongestMagic));
    if (format.isEmpty())
        return {};
    QImageReader reader(&file, format);
    reader.setAutoDetectImageFormat(false);
    // The pixels as the file has them: no turning by its orientation tag.
    reader.setAutoTransform(false);
    QImage picture = decodeWithinBudget(reader, nullptr).image;
    if (picture.isNull())
        return {};
    // Colour management off: the stored values, without a colour space.
    picture.setColorSpace(QColorSpace());
    if (!picture.hasAlphaChannel())
        return picture;
    // The lecture file keeps pictures without transparency, and the window
    // copies them as they are: flattened here, the window, the saved file and
    // the movie show the same picture.
    QImage flat(picture.size(), QImage::Format_RGB32);
    if (flat.isNull())
        return {};
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, picture);
    painter.end();
    return flat;
}

}  // namespace mirvane
