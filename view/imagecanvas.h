#pragma once

// The production canvas: a back buffer that the board widget copies to the
// screen. One painter stays open across calls, since opening one per line
// would cost more than the line.
//
// Coordinates are the window's pixels; the buffer holds devicePixelRatio
// times as many in each direction, so a high-density screen shows sharp
// strokes. Strokes and circles are anti-aliased unless that is turned off;
// the inverted preview lines never are, so that drawing one twice restores
// every pixel.

#include "model/palette.h"
#include "view/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <array>

namespace mirvane {

class ImageCanvas : public Canvas {
public:
    explicit ImageCanvas(QSize size, qreal devicePixelRatio = 1.0);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    void fillWhite(int x, int y, int w, int h) override;
    void line(const Pen& pen, int x1, int y1, int x2, int y2) override;
    void ellipse(const Pen& pen, int left, int top, int right, int bottom) override;
    void invertLine(int x1, int y1, int x2, int y2) override;
    void stretchImage(const QImage& picture, int x, int y, int w, int h) override;

    // The pixels drawn so far, devicePixelRatio() per window pixel. Ends the
    // painting; the next drawing call resumes it.
    const QImage& image();
    // A new white buffer of that size; what was drawn is gone, as after a window resize.
    void resize(QSize size);
    void resize(QSize size, qreal devicePixelRatio);
    // In window pixels.
    QSize size() const { return size_; }
    qreal devicePixelRatio() const { return ratio_; }
    // On by default; off draws every stroke with whole pixels only.
    void setAntialiasing(bool on);
    bool antialiasing() const { return antialiasing_; }

private:
    QPainter& painter();
    void selectPen(const Pen& pen);

    void setSmooth(bool smooth);
    qreal strokeShift(const Pen& pen) const;

    QImage image_;
    QSize size_;
    qreal ratio_ = 1.0;
    bool antialiasing_ = true;
    bool smooth_ = false;
    QPainter painter_;
    // The document's 30 solid pens and the dashed one, built once.
    std::array<Pen, PEN_COUNT + 1> pens_;
    std::array<QPen, PEN_COUNT + 1> qpens_;
    Pen selected_;
    bool penSelected_ = false;
};

}  // namespace mirvane
