#pragma once

// Decks made by the tests: PDFs drawn with Qt's own writer, and picture files.

#include <QColor>
#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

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

inline const QSizeF WIDE{720, 405};       // 16:9
inline const QSizeF A4_UPRIGHT{595, 842};
inline const QSizeF A4_ACROSS{842, 595};

}  // namespace mirvane::test
