#pragma once

// How much memory pictures may take once decoded. One picture may be as large
// as cameras make them; all the pictures of one lecture together stay far
// below what a machine holds, so that a small file full of pictures that
// compress to nothing cannot take all memory.

#include <QByteArrayView>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>

class QImageReader;

namespace mirvane {

// Pixels of one picture; a phone photo has 48 million.
constexpr std::int64_t PICTURE_MAX_PIXELS = 100'000'000;
// Decoded bytes of all the pictures of one lecture.
constexpr std::int64_t LECTURE_PICTURE_BYTES = std::int64_t{2048} << 20;

// Raises Qt's own limit, which refuses anything above 128 MB, so that a
// picture of PICTURE_MAX_PIXELS decodes in any pixel format.
void allowLargePictures();

// The bytes a picture of that size takes in that format; 32 bits a pixel
// when the format is not known. Pictures are kept at 32 bits a pixel.
std::int64_t decodedBytes(QSize size, QImage::Format format);

class PictureBudget {
public:
    explicit PictureBudget(std::int64_t bytes = LECTURE_PICTURE_BYTES) : left_(bytes) {}
    // False, taking nothing, when fewer bytes than that are left.
    bool take(std::int64_t bytes);
    std::int64_t left() const { return left_; }

private:
    std::int64_t left_;
};

enum class PictureOutcome { Decoded, NotDecoded, TooLarge, OverBudget };

struct DecodedPicture {
    QImage image;  // null unless decoded
    PictureOutcome outcome = PictureOutcome::NotDecoded;
};

// The picture in the format the painter draws without converting it: 32-bit
// RGB, or premultiplied ARGB when it has transparency. Converted in strips on
// this thread; throws std::bad_alloc when memory runs out.
QImage drawableCopy(const QImage& picture);

// What decoding the reader's picture would cost, from its header alone: 0 when
// it will not be decoded (too large, or no size to be read).
std::int64_t announcedBytes(QImageReader& reader);

// Decodes a picture of at most PICTURE_MAX_PIXELS into drawableCopy's format
// and, given a budget, takes its size from it. Throws std::bad_alloc when a picture that fits
// both limits cannot get its memory, so that running out is never mistaken
// for a damaged picture.
DecodedPicture decodeWithinBudget(QImageReader& reader, PictureBudget* budget);

// The format of a picture from outside the program by its first bytes, as
// QImageReader names it: "jpeg", "bmp", "png" or "gif", else empty. Only these
// are decoded, each by its own codec alone: never one that Qt would find by
// content, such as SVG, which may pull other files in.
QByteArray importedPictureFormat(QByteArrayView head);

// The format to decode a picture kept in a lecture or its journal with: the
// PNG or JPEG bytes of a page or picture it was given, else the BMP this
// program writes for pictures it made. Never found by content.
QByteArray storedPictureFormat(QByteArrayView bytes);

// A picture file for Import Image: one of those formats, decoded within the per-picture limit, its
// stored values without colour management or turning, transparency
// flattened onto white. Null when it cannot be read or decoded.
QImage decodeImportedPicture(const QString& path);

}  // namespace mirvane
