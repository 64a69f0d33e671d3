#include "view/imagecanvas.h"

namespace mirvane {

ImageCanvas::ImageCanvas(QSize size) : image_(size, QImage::Format_RGB32)
{
    image_.fill(Qt::white);
}

ImageCanvas::~ImageCanvas()
{
    end();
}

bool ImageCanvas::prepare()
{
    if (!isActive() && !image_.isNull())
        begin(&image_, image_.size());
    return isActive();
}

const QImage& ImageCanvas::image()
{
    end();
    return image_;
}

void ImageCanvas::resize(QSize size)
{
    end();
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

}  // namespace mirvane
