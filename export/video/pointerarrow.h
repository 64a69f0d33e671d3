#pragma once

// The lecturer's pointer as the board window shows it: the arrow cursor with
// its tip on the point.

#include <QPoint>

class QImage;

namespace mirvane {

void drawPointerArrow(QImage& picture, QPoint tip);

}  // namespace mirvane
