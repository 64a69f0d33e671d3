#include "view/imagecanvas.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace mirvane {

namespace {

QPen makeQPen(const Pen& pen)
{
    QPen q(QColor(redOf(pen.color), greenOf(pen.color), blueOf(pen.color)));
    q.setWidth(pen.width);
    q.setStyle(pen.dashed ? Qt::DashLine : Qt::SolidLine);
    // Round ends, so that the segments of a freehand stroke join without notches.
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    return q;
}

}  // namespace

ImageCanvas::ImageCanvas(QSize size) : image_(size, QImage::Format_RGB32)
{
    image_.fill(Qt::white);
    const std::array<Pen, PEN_COUNT> solid = makePens();
    std::copy(solid.begin(), solid.end(), pens_.begin());
    pens_[PEN_COUNT] = makeDashedPen();
    for (std::size_t i = 0; i < pens_.size(); ++i)
        qpens_[i] = makeQPen(pens_[i]);
}

ImageCanvas::~ImageCanvas()
{
    if (painter_.isActive())
        painter_.end();
}

QPainter& ImageCanvas::painter()
{
    if (!painter_.isActive() && !image_.isNull()) {
        painter_.begin(&image_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setBrush(Qt::NoBrush);
        penSelected_ = false;
    }
    return painter_;
}

void ImageCanvas::selectPen(const Pen& pen)
{
    if (penSelected_ && pen == selected_)
        return;
    const auto cached = std::find(pens_.begin(), pens_.end(), pen);
    painter_.setPen(cached != pens_.end() ? qpens_[static_cast<std::size_t>(cached - pens_.begin())] : makeQPen(pen));
    selected_ = pen;
    penSelected_ = true;
}

const QImage& ImageCanvas::image()
{
    if (painter_.isActive())
        painter_.end();
    return image_;
}

bool ImageCanvas::overwritePixels(const std::function<void(QImage&)>& write)
{
    if (painter_.isActive())
        painter_.end();
    if (image_.isNull())
        return false;
    write(image_);
    return true;
}

void ImageCanvas::resize(QSize size)
{
    if (painter_.isActive())
        painter_.end();
    image_ = QImage(size, QImage::Format_RGB32);
    image_.fill(Qt::white);
}

void ImageCanvas::fillWhite(int x, int y, int w, int h)
{
    // Clipped here in 64 bits: a rectangle from a damaged lecture can reach
    // past the range QRect can hold.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + w, image_.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, image_.height());
    if (left >= right || top >= bottom || !painter().isActive())
        return;
    painter_.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                            static_cast<int>(bottom - top)),
                      Qt::white);
}

void ImageCanvas::line(const Pen& pen, int x1, int y1, int x2, int y2)
{
    if (!painter().isActive())
        return;
    selectPen(pen);
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void ImageCanvas::ellipse(const Pen& pen, int left, int top, int right, int bottom)
{
    if (!painter().isActive())
        return;
    selectPen(pen);
    const double l = std::min(left, right);
    const double t = std::min(top, bottom);
    // The box excludes its right and bottom edges; Qt's outline covers them.
    const double w = std::max(std::abs(double(right) - left) - 1, 0.0);
    const double h = std::max(std::abs(double(bottom) - top) - 1, 0.0);
    painter_.drawEllipse(QRectF(l, t, w, h));
}

void ImageCanvas::invertLine(int x1, int y1, int x2, int y2)
{
    if (!painter().isActive())
        return;
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.setPen(QPen(Qt::black, 1));
    penSelected_ = false;
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void ImageCanvas::stretchImage(const QImage& picture, int x, int y, int w, int h)
{
    if (picture.isNull() || !painter().isActive())
        return;
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.drawImage(QRectF(x, y, w, h), picture);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace mirvane
