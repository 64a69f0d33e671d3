#pragma once

// The production canvas: a back buffer that the board widget copies to the
// screen. One painter stays open across calls, since opening one per line
// would cost more than the line.

#include "view/paintercanvas.h"

#include <QImage>

namespace mirvane {

class ImageCanvas : public PainterCanvas {
public:
    explicit ImageCanvas(QSize size);
    // The painter ends before the buffer it paints goes.
    ~ImageCanvas() override;

    // The pixels drawn so far. Ends the painting; the next drawing call resumes it.
    const QImage& image();
    // A new white buffer of that size; what was drawn is gone, as after a window resize.
    void resize(QSize size);
    QSize size() const { return image_.size(); }

protected:
    bool prepare() override;

private:
    QImage image_;
};

}  // namespace mirvane
