#include "render/paintercanvas.h"

#include <QPaintDevice>
#include <QPaintEngine>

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

// Where a smoothed stroke goes to lie on the whole-pixel one: an odd width
// covers whole rows when centred on a pixel's middle, an even width when
// centred on the line between two, as the whole-pixel stroke is.
qreal smoothShift(const Pen& pen)
{
    return pen.width % 2 != 0 ? 0.5 : 0.0;
}

}  // namespace

PainterCanvas::PainterCanvas()
{
    const std::array<Pen, PEN_COUNT> solid = makePens();
    std::copy(solid.begin(), solid.end(), pens_.begin());
    pens_[PEN_COUNT] = makeDashedPen();
    for (std::size_t i = 0; i < pens_.size(); ++i)
        qpens_[i] = makeQPen(pens_[i]);
}

PainterCanvas::~PainterCanvas()
{
    end();
}

bool PainterCanvas::begin(QPaintDevice* device, QSize size)
{
    end();
    if (!device || size.isEmpty() || !painter_.begin(device))
        return false;
    surface_ = size;
    // A raster of that very size keeps its identity transform and so its fast
    // paths; one of a higher pixel ratio is scaled by the painter itself.
    const qreal ratio = device->devicePixelRatioF();
    const QSize drawn(qRound(device->width() / ratio), qRound(device->height() / ratio));
    if (drawn != size)
        painter_.setWindow(QRect(QPoint(0, 0), size));
    dense_ = ratio != 1.0 || drawn != size;
    painter_.setRenderHint(QPainter::Antialiasing, false);
    smooth_ = false;
    painter_.setBrush(Qt::NoBrush);
    penSelected_ = false;
    return true;
}

void PainterCanvas::end()
{
    if (painter_.isActive())
        painter_.end();
}

void PainterCanvas::setSmooth(bool smooth)
{
    if (smooth == smooth_)
        return;
    painter_.setRenderHint(QPainter::Antialiasing, smooth);
    smooth_ = smooth;
}

qreal PainterCanvas::strokeShift(const Pen& pen) const
{
    // Whole pixels at a ratio of 1 are today's pixels, placed by Qt's own rule;
    // on a denser surface a drawing pixel is several, centred as smoothed.
    return antialiasing_ || dense_ ? smoothShift(pen) : 0.0;
}

void PainterCanvas::selectPen(const Pen& pen)
{
    if (penSelected_ && pen == selected_)
        return;
    const auto cached = std::find(pens_.begin(), pens_.end(), pen);
    painter_.setPen(cached != pens_.end() ? qpens_[static_cast<std::size_t>(cached - pens_.begin())] : makeQPen(pen));
    selected_ = pen;
    penSelected_ = true;
}

void PainterCanvas::fillWhite(int x, int y, int w, int h)
{
    if (!prepare())
        return;
    // Clipped here in 64 bits: a rectangle from a damaged lecture can reach
    // past the range QRect can hold.
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + w, surface_.width());
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + h, surface_.height());
    if (left >= right || top >= bottom)
        return;
    // Whole pixels: an erase leaves no grey seam.
    setSmooth(false);
    painter_.fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                            static_cast<int>(bottom - top)),
                      Qt::white);
}

void PainterCanvas::line(const Pen& pen, int x1, int y1, int x2, int y2)
{
    if (!prepare())
        return;
    selectPen(pen);
    setSmooth(antialiasing_);
    const qreal shift = strokeShift(pen);
    painter_.drawLine(QPointF(x1 + shift, y1 + shift), QPointF(x2 + shift, y2 + shift));
}

void PainterCanvas::ellipse(const Pen& pen, int left, int top, int right, int bottom)
{
    if (!prepare())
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

void PainterCanvas::invertLine(int x1, int y1, int x2, int y2)
{
    if (!prepare())
        return;
    // A page has no pixels to invert; preview lines belong on screens only.
    if (!painter_.paintEngine()->hasFeature(QPaintEngine::RasterOpModes))
        return;
    // Never smoothed: a partly inverted pixel would not come back when inverted again.
    setSmooth(false);
    painter_.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter_.setPen(QPen(Qt::black, 1));
    penSelected_ = false;
    painter_.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void PainterCanvas::stretchImage(const QImage& picture, int x, int y, int w, int h)
{
    if (picture.isNull() || !prepare())
        return;
    setSmooth(false);
    painter_.setCompositionMode(QPainter::CompositionMode_Source);
    painter_.drawImage(QRectF(x, y, w, h), picture);
    painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

}  // namespace mirvane
