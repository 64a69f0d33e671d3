// Build-time tool: draws the SVG pictures of the toolbar and the windows into
// raw pixels, so that the program shows its icons without the SVG icon
// engine and without decoding an image file. Each picture is drawn as that
// engine draws it at that size: scaled to fit, its proportions kept, on a
// transparent ground.
//
// usage: mirvane_iconrender OUT_DIR SVG_FILE:WIDTHxHEIGHT[,WIDTHxHEIGHT...]...
// writes OUT_DIR/<svg name>-<width>x<height>.rgba for every size: the width
// and height of the picture drawn (scaled to fit, so one may be less than
// asked), two bytes each, low byte first, then its rows, four bytes a pixel:
// red, green, blue and alpha, not premultiplied.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

bool render(const QString& svg, QSize size, const QString& out)
{
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return false;
    QSize actual = renderer.defaultSize();
    actual.scale(size, Qt::KeepAspectRatio);
    QImage image(actual, QImage::Format_ARGB32_Premultiplied);
    image.fill(0x00000000);
    QPainter painter(&image);
    renderer.render(&painter);
    painter.end();
    // Through straight alpha, as a PNG of it held the pixels before.
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32).convertToFormat(QImage::Format_RGBA8888);
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const char header[4] = {char(rgba.width() & 0xff), char(rgba.width() >> 8), char(rgba.height() & 0xff),
                            char(rgba.height() >> 8)};
    if (file.write(header, 4) != 4)
        return false;
    for (int y = 0; y < rgba.height(); ++y) {
        const auto* row = reinterpret_cast<const char*>(rgba.constScanLine(y));
        if (file.write(row, qint64{rgba.width()} * 4) != qint64{rgba.width()} * 4)
            return false;
    }
    return file.flush();
}

}  // namespace

int main(int argc, char** argv)
{
    // Nothing is shown: the painter needs no more than the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 3) {
        std::fputs("usage: mirvane_iconrender OUT_DIR SVG_FILE:WxH[,WxH...]...\n", stderr);
        return 1;
    }
    const QDir out(arguments.at(1));
    for (const QString& job : arguments.mid(2)) {
        const qsizetype colon = job.lastIndexOf(QLatin1Char(':'));
        const QString svg = job.left(colon);
        for (const QString& size : job.mid(colon + 1).split(QLatin1Char(','))) {
            const QStringList wh = size.split(QLatin1Char('x'));
            const QSize s(wh.value(0).toInt(), wh.value(1).toInt());
            const QString file = out.filePath(QStringLiteral("%1-%2.rgba").arg(QFileInfo(svg).completeBaseName(), size));
            if (colon < 0 || s.isEmpty() || !render(svg, s, file)) {
                std::fprintf(stderr, "mirvane_iconrender: cannot draw %s at %s\n", qPrintable(svg), qPrintable(size));
                return 1;
            }
        }
    }
    return 0;
}
