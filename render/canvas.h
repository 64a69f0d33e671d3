#pragma once

// What a board is drawn onto: a window's back buffer, a picture, a PDF page.
// Coordinates are client pixels; values far outside the surface are clipped,
// never refused.

#include <QImage>

#include <functional>

namespace mirvane {

struct Pen;

class Canvas {
public:
    virtual ~Canvas() = default;
    // Fills the w x h rectangle whose top-left pixel is (x, y).
    virtual void fillWhite(int x, int y, int w, int h) = 0;
    virtual void line(const Pen& pen, int x1, int y1, int x2, int y2) = 0;
    // A hollow ellipse inside the box from (left, top) up to but excluding (right, bottom).
    virtual void ellipse(const Pen& pen, int left, int top, int right, int bottom) = 0;
    // Inverts the pixels under a 1-pixel line: drawing the same line again restores them.
    virtual void invertLine(int x1, int y1, int x2, int y2) = 0;
    // The whole picture stretched into the w x h rectangle at (x, y), pixels copied as they are.
    virtual void stretchImage(const QImage& picture, int x, int y, int w, int h) = 0;

    // Smoothed strokes and circles, where the surface can draw them; a
    // surface without them ignores the setting.
    virtual void setAntialiasing(bool on) { (void)on; }
    virtual bool antialiasing() const { return false; }

    // The pixels drawn, so that the window can keep pictures of itself; null
    // for a surface that keeps none.
    virtual const QImage* pixels() { return nullptr; }
    // Puts a kept picture back: write fills the surface's own image. False
    // for a surface that keeps none.
    virtual bool overwritePixels(const std::function<void(QImage&)>& write)
    {
        (void)write;
        return false;
    }
};

}  // namespace mirvane
