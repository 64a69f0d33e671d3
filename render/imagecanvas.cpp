#include "render/imagecanvas.h"

#include <cmath>

namespace mirvane {

namespace {

qreal validRatio(qreal ratio)
{
    return ratio > 0 ? ratio : 1.0;
}

// The buffer for a window of that size: its pixels scaled by the ratio, rounded up
// so that the window's last row and column are covered.
QImage makeBuffer(QSize size, qreal ratio)
{
    const QSize pixels(static_cast<int>(std::ceil(size.width() * ratio)),
                       static_cast<int>(std::ceil(size.height() * ratio)));
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull())
        return image;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    return image;
}

}  // namespace

ImageCanvas::ImageCanvas(QSize size, qreal devicePixelRatio)
    : image_(makeBuffer(size, validRatio(devicePixelRatio))), size_(size), ratio_(validRatio(devicePixelRatio))
{
}

ImageCanvas::~ImageCanvas()
{
    end();
}

bool ImageCanvas::prepare()
{
    if (!isActive() && !image_.isNull())
        begin(&image_, size_);
    return isActive();
}

const QImage& ImageCanvas::image()
{
    end();
    return image_;
}

bool ImageCanvas::overwritePixels(const std::function<void(QImage&)>& write)
{
    end();
    if (image_.isNull())
        return false;
    write(image_);
    return true;
}

void ImageCanvas::resize(QSize size)
{
    resize(size, ratio_);
}

void ImageCanvas::resize(QSize size, qreal devicePixelRatio)
{
    end();
    ratio_ = validRatio(devicePixelRatio);
    size_ = size;
    image_ = makeBuffer(size, ratio_);
}

}  // namespace mirvane
