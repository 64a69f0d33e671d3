#include "export/video/pointerarrow.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <array>

namespace mirvane {

namespace {

// The arrow cursor's outline in its own 12 x 19 grid, tip at (0, 0).
constexpr std::array<QPointF, 7> ARROW = {QPointF(0, 0), QPointF(0, 16), QPointF(4, 12.5), QPointF(7, 19),
                                          QPointF(9.5, 18), QPointF(6.5, 11.5), QPointF(11.5, 11.5)};
constexpr double ARROW_GRID_HEIGHT = 19.0;
// As tall as a desktop cursor over a board window of about 1000 x 750.
constexpr double ARROW_SHARE_OF_HEIGHT = 1.0 / 36.0;
constexpr double SMALLEST_ARROW = 12.0;  // still an arrow in a small video

}  // namespace

void drawPointerArrow(QImage& picture, QPoint tip)
{
    const double scale =
        std::max(SMALLEST_ARROW, picture.height() * ARROW_SHARE_OF_HEIGHT) / ARROW_GRID_HEIGHT;
    QPolygonF outline;
    for (const QPointF& p : ARROW)
        outline << QPointF(tip) + p * scale;
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, std::max(1.0, scale), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::black);
    painter.drawPolygon(outline);
}

}  // namespace mirvane
