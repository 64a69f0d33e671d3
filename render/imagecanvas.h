#pragma once

// A canvas that keeps its pixels: the back buffer that the board widget
// copies to the screen, and the picture of every render and export. One
// painter stays open across calls, since opening one per line would cost
// more than the line.
//
// Coordinates are the surface's own pixels; the buffer holds devicePixelRatio
// times as many in each direction, so a high-density screen shows sharp
// strokes.

#include "render/paintercanvas.h"

#include <QImage>

namespace mirvane {

class ImageCanvas : public PainterCanvas {
public:
    explicit ImageCanvas(QSize size, qreal devicePixelRatio = 1.0);
    // The painter ends before the buffer it paints goes.
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    const QImage* pixels() override { return &image(); }
    bool overwritePixels(const std::function<void(QImage&)>& write) override;

    // The pixels drawn so far, devicePixelRatio() per window pixel. Ends the
    // painting; the next drawing call resumes it.
    const QImage& image();
    // A new white buffer of that size; what was drawn is gone, as after a window resize.
    void resize(QSize size);
    void resize(QSize size, qreal devicePixelRatio);
    // In window pixels.
    QSize size() const { return size_; }
    qreal devicePixelRatio() const { return ratio_; }

protected:
    bool prepare() override;

private:
    QImage image_;
    QSize size_;
    qreal ratio_ = 1.0;
};

}  // namespace mirvane
