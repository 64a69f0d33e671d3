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

// Where a smoothed stroke goes to lie on the whole-pixel one: an odd width
// covers whole rows when centred on a pixel's middle, an even width when
// centred on the line between two, as the whole-pixel stroke is.
qreal smoothShift(const Pen& pen)
{
    return pen.width % 2 != 0 ? 0.5 : 0.0;
}

}  // namespace

ImageCanvas::ImageCanvas(QSize size, qreal devicePixelRatio)
    : image_(makeBuffer(size, devicePixelRatio > 0 ? devicePixelRatio : 1.0)),
      size_(size),
      ratio_(devicePixelRatio > 0 ? devicePixelRatio : 1.0)
{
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
        smooth_ = false;
    }
    return painter_;
}

void ImageCanvas::setSmooth(bool smooth)
{
    if (smooth == smooth_)
        return;
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    smooth_ = smooth;
}

qreal ImageCanvas::strokeShift(const Pen& pen) const
{
    // Whole pixels at a ratio of 1 are today's pixels, placed by Qt's own rule;
    // on a denser buffer a window pixel is several, and the stroke is centred as smoothed.
    return antialiasing_ || ratio_ != 1.0 ? smoothShift(pen) : 0.0;
}

void ImageCanvas::setAntialiasing(bool on)
{
    antialiasing_ = on;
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

void ImageCanvas::resize(QSize size)
{
    resize(size, ratio_);
}

void ImageCanvas::resize(QSize size, qreal devicePixelRatio)
{
    if (painter_.isActive())
        painter_.end();
    ratio_ = devicePixelRatio > 0 ? devicePixelRatio : 1.0;
    size_ = size;
    image_ = makeBuffer(size, ratio_);
}

void ImageCanvas::fillWhite(int x, int y, int w, int h)
{
    // Clipped here in 64 bits: a rectangle from a damaged lecture can reach
    // past the range QRect can hold.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + w, size_.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, size_.height());
    if (left >= right || top >= bottom || !painter().isActive())
        return;
    // Whole pixels: an erase leaves no grey seam.
    setSmooth(false);
    painter_.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                            static_cast<int>(bottom - top)),
                      Qt::white);
}

void ImageCanvas::line(const Pen& pen, int x1, int y1, int x2, int y2)
{
    if (!painter().isActive())
        return;
    selectPen(pen);
    setSmooth(antialiasing_);
    const qreal shift = strokeShift(pen);
    painter_.drawLine(QPointF(x1 + shift, y1 + shift), QPointF(x2 + shift, y2 + shift));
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
    setSmooth(antialiasing_);
    const qreal shift = strokeShift(pen);
    painter_.drawEllipse(QRectF(l + shift, t + shift, w, h));
}

void ImageCanvas::invertLine(int x1, int y1, int x2, int y2)
{
    if (!painter().isActive())
        return;
    // Never smoothed: a partly inverted pixel would not come back when inverted again.
    setSmooth(false);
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
    setSmooth(false);
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.drawImage(QRectF(x, y, w, h), picture);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace mirvane
