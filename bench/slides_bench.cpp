// A lecturer's deck for the slides line of bench/run, and the memory of the
// lecture made from it.
//
//   slides_bench --make DECK.pdf N   writes N 16:9 pages: a title, bullets,
//                                    coloured shapes and a footer on each
//   slides_bench --pictures FILE     loads a lecture and prints the decoded
//                                    bytes its pictures take

#include "model/headlesshost.h"
#include "model/scribbledoc.h"
#include "slides/slideimport.h"

#include <QColor>
#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace mirvane;

namespace {

int makeDeck(const QString& path, int pages)
{
    const QSizeF page(720, 405);
    QPdfWriter writer(path);
    writer.setResolution(72);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(page, QPageSize::Point));
    QPainter painter(&writer);
    const QColor colours[] = {QColor(0xc0392b), QColor(0x27ae60), QColor(0x2980b9), QColor(0x8e44ad),
                              QColor(0xf39c12)};
    const QFont title(QStringLiteral("DejaVu Sans"), 30, QFont::Bold);
    const QFont body(QStringLiteral("DejaVu Sans"), 18);
    const QFont small(QStringLiteral("DejaVu Sans"), 10);
    for (int i = 0; i < pages; ++i) {
        if (i > 0)
            writer.newPage();
        const QColor accent = colours[i % 5];
        // A title bar in the deck's colours, as a template draws it.
        QLinearGradient bar(0, 0, page.width(), 0);
        bar.setColorAt(0, accent);
        bar.setColorAt(1, accent.lighter(160));
        painter.fillRect(QRectF(0, 0, page.width(), 70), bar);
        painter.setPen(Qt::white);
        painter.setFont(title);
        painter.drawText(QRectF(30, 0, page.width() - 60, 70), Qt::AlignVCenter,
                         QStringLiteral("Lecture 7, part %1: heat and work").arg(i + 1));
        painter.setPen(Qt::black);
        painter.setFont(body);
        for (int b = 0; b < 5; ++b)
            painter.drawText(QPointF(40, 120 + b * 42),
                             QStringLiteral("\u2022 Point %1.%2: the system does work W = p\u0394V").arg(i + 1).arg(b + 1));
        // A diagram: boxes, a circle and arrows in colour.
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(colours[(i + 1) % 5]);
        painter.drawRoundedRect(QRectF(480, 100, 90, 60), 8, 8);
        painter.setBrush(colours[(i + 2) % 5]);
        painter.drawEllipse(QPointF(620, 230), 60, 60);
        painter.setBrush(colours[(i + 3) % 5]);
        painter.drawPolygon(QPolygonF({QPointF(480, 330), QPointF(570, 330), QPointF(525, 260)}));
        painter.drawLine(QPointF(570, 130), QPointF(600, 180));
        painter.setPen(QColor(0x555555));
        painter.setFont(small);
        painter.drawText(QPointF(30, page.height() - 15), QStringLiteral("Thermodynamics \u2014 page %1 of %2").arg(i + 1).arg(pages));
    }
    return painter.end() ? 0 : 1;
}

int printPictureBytes(const QString& path)
{
    HeadlessHost host;
    CScribbleDoc doc(host, host);
    QString error;
    if (!doc.onOpenDocument(path, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(lecturePictureBytes(doc)));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts for the writer, with no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--make") == 0)
        return makeDeck(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0)
        return printPictureBytes(QString::fromLocal8Bit(argv[2]));
    std::fputs("usage: slides_bench --make DECK.pdf PAGES | --pictures LECTURE\n", stderr);
    return 2;
}
