#pragma once

// A board's picture as the page embeds it: a data address holding PNG, which
// keeps every pixel, or JPEG where that is much smaller (photographs).

#include <QByteArray>

class QImage;

namespace mirvane {

// Empty when the picture cannot be encoded.
QByteArray pictureDataUrl(const QImage& picture);

}  // namespace mirvane
