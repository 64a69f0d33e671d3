#pragma once

// The production canvas: a back buffer that the board widget copies to the
// screen. One painter stays open across calls, since opening one per line
// would cost more than the line.

#include "model/palette.h"
#include "view/canvas.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <array>

namespace mirvane {

class ImageCanvas : public Canvas {
public:
    explicit ImageCanvas(QSize size);
    ~ImageCanvas() override;
    ImageCanvas(const ImageCanvas&) = delete;
    ImageCanvas& operator=(const ImageCanvas&) = delete;

    void fillWhite(int x, int y, int w, int h) override;
    void line(const Pen& pen, int x1, int y1, int x2, int y2) override;
    void ellipse(const Pen& pen, int left, int top, int right, int bottom) override;
    void invertLine(int x1, int y1, int x2, int y2) override;
    void stretchImage(const QImage& picture, int x, int y, int w, int h) override;
    const QImage* pixels() override { return &image(); }
    bool overwritePixels(const std::function<void(QImage&)>& write) override;

    // The pixels drawn so far. Ends the painting; the next drawing call resumes it.
    const QImage& image();
    // A new white buffer of that size; what was drawn is gone, as after a window resize.
    void resize(QSize size);
    QSize size() const { return image_.size(); }

private:
    QPainter& painter();
    void selectPen(const Pen& pen);

    QImage image_;
    QPainter painter_;
    // The document's 30 solid pens and the dashed one, built once.
    std::array<Pen, PEN_COUNT + 1> pens_;
    std::array<QPen, PEN_COUNT + 1> qpens_;
    Pen selected_;
    bool penSelected_ = false;
};

}  // namespace mirvane
