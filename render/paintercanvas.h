#pragma once

// The board's drawing calls on any QPainter: a raster back buffer, a PDF
// page. One implementation of the pens and shapes, so that every surface
// shows a board the same way. The painter is begun on a device of a known
// drawing size; white fills are clipped to that size.
//
// Strokes and circles are anti-aliased unless that is turned off, centred on
// the lines the whole-pixel ones cover; the inverted preview lines never are,
// so that drawing one twice restores every pixel.

#include "model/palette.h"
#include "render/canvas.h"

#include <QPainter>
#include <QPen>
#include <QSize>

#include <array>

class QPaintDevice;

namespace mirvane {

class PainterCanvas : public Canvas {
public:
    PainterCanvas();
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    void fillWhite(int x, int y, int w, int h) override;
    void line(const Pen& pen, int x1, int y1, int x2, int y2) override;
    void ellipse(const Pen& pen, int left, int top, int right, int bottom) override;
    void invertLine(int x1, int y1, int x2, int y2) override;
    void stretchImage(const QImage& picture, int x, int y, int w, int h) override;

    // Starts drawing on device, whose drawing coordinates run over size
    // (the painter's window is set to it, so a page of any resolution takes
    // the same coordinates as a picture of that size). False when the device
    // cannot be painted on.
    bool begin(QPaintDevice* device, QSize size);
    void end();
    bool isActive() const { return painter_.isActive(); }

    // On by default; off draws every stroke with whole pixels only.
    void setAntialiasing(bool on) override { antialiasing_ = on; }
    bool antialiasing() const override { return antialiasing_; }

protected:
    // Called before every drawing call: a canvas may begin lazily here.
    // Whether there is a painter to draw with.
    virtual bool prepare() { return painter_.isActive(); }

private:
    void selectPen(const Pen& pen);
    void setSmooth(bool smooth);
    qreal strokeShift(const Pen& pen) const;

    QPainter painter_;
    QSize surface_;
    bool antialiasing_ = true;
    bool smooth_ = false;
    // More than one device pixel per drawing pixel.
    bool dense_ = false;
    // The document's 30 solid pens and the dashed one, built once.
    std::array<Pen, PEN_COUNT + 1> pens_;
    std::array<QPen, PEN_COUNT + 1> qpens_;
    Pen selected_;
    bool penSelected_ = false;
};

}  // namespace mirvane
