#include "model/picturebudget.h"

#include <QImageReader>
#include <QPixelFormat>

#include <mutex>
#include <new>

namespace mirvane {

namespace {

// The deepest format a codec decodes into: 64-bit RGBA of 16-bit PNGs.
constexpr std::int64_t kDeepestPixelBytes = 8;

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
    return decodedBytes(size, reader.imageFormat());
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
    if (budget && size.isValid() && decodedBytes(size, format) > budget->left()) {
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
    if (budget && !budget->take(image.sizeInBytes())) {
        result.outcome = PictureOutcome::OverBudget;
        return result;
    }
    result.image = std::move(image);
    result.outcome = PictureOutcome::Decoded;
    return result;
}

}  // namespace mirvane
