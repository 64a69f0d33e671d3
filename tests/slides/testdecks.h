#pragma once

// Decks made by the tests: PDFs drawn with Qt's own writer, and picture files.

#include <QColor>
#include <QImage>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace mirvane::test {

// Coloured shapes and text on each page; the pages in the sizes given (points).
inline void writePdf(const QString& path, const std::vector<QSizeF>& pages)
{
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(pages.front(), QPageSize::Point));
    QPainter painter(&writer);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::magenta};
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(QPageSize(pages[i], QPageSize::Point));
            writer.newPage();
        }
        const QSizeF s = pages[i];
        painter.fillRect(QRectF(s.width() * 0.1, s.height() * 0.1, s.width() * 0.4, s.height() * 0.3),
                         colours[i % 4]);
        painter.setBrush(colours[(i + 1) % 4]);
        painter.setPen(QPen(Qt::black, 3));
        painter.drawEllipse(QPointF(s.width() * 0.7, s.height() * 0.6), s.width() * 0.15, s.height() * 0.15);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
        painter.drawText(QPointF(s.width() * 0.1, s.height() * 0.85), QStringLiteral("Slide %1").arg(i + 1));
    }
    painter.end();
}

// One 16:9 page that is a photograph: smooth light and shade with grain, as
// a camera gives, which PNG keeps at many times JPEG's size.
inline void writePhotoPdf(const QString& path)
{
    QImage photo(960, 540, QImage::Format_RGB32);
    std::uint32_t seed = 12345;
    for (int y = 0; y < photo.height(); ++y) {
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int grain = static_cast<int>(seed >> 28) - 8;
            photo.setPixel(x, y, qRgb(std::clamp(x / 4 + grain, 0, 255), std::clamp(y / 3 + grain, 0, 255),
                                      std::clamp((x + y) / 6 + grain, 0, 255)));
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(720, 405), QPageSize::Point));
    QPainter painter(&writer);
    painter.drawImage(QRectF(0, 0, 720, 405), photo);
    painter.end();
}

inline const QSizeF WIDE{720, 405};       // 16:9
inline const QSizeF A4_UPRIGHT{595, 842};
inline const QSizeF A4_ACROSS{842, 595};

}  // namespace mirvane::test
