#include "model/palette.h"
#include "render/imagecanvas.h"

#include <gtest/gtest.h>

#include <climits>

namespace mirvane {
namespace {

QRgb rgb(ImageCanvas& c, int x, int y) { return c.image().pixel(x, y) & 0xffffff; }

constexpr QRgb WHITE = 0xffffff;

// Some of everything under the inverted lines, so that a pixel that is
// inverted twice in one pass, or missed, shows.
void paintScene(ImageCanvas& c)
{
    const std::array<Pen, PEN_COUNT> pens = makePens();
    c.line(pens[12], 0, 0, 199, 149);
    c.line(pens[24], 10, 140, 190, 10);
    c.ellipse(pens[13], 40, 30, 160, 120);
    c.line(makeDashedPen(), 0, 75, 200, 75);
}

TEST(ImageCanvas, AnInvertedLineDrawnTwiceRestoresEveryPixel)
{
    struct Case {
        int x1, y1, x2, y2;
    };
    const Case cases[] = {
        {0, 0, 199, 149}, {5, 100, 180, 7},   {100, 0, 100, 149}, {0, 60, 199, 60},   {50, 50, 50, 50},
        {-300, -50, 500, 400}, {3, 2, 4, 140}, {190, 1, 2, 3},     {-10, 10, INT_MAX / 2, 20},
    };
    // Over smoothed and whole-pixel strokes, on a plain and a high-density buffer.
    struct Surface {
        qreal ratio;
        bool antialiasing;
    };
    for (const Surface surface : {Surface{1, true}, Surface{1, false}, Surface{2, true}, Surface{1.5, true}})
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " to " << k.x2 << "," << k.y2 << " at ratio "
                                        << surface.ratio << (surface.antialiasing ? " smoothed" : ""));
        ImageCanvas c(QSize(200, 150), surface.ratio);
        c.setAntialiasing(surface.antialiasing);
        paintScene(c);
        const QImage before = c.image().copy();
        c.invertLine(k.x1, k.y1, k.x2, k.y2);
        const QImage once = c.image().copy();
        c.invertLine(k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(c.image(), before);
        if (surface.ratio == 1 && k.x1 >= 0 && k.x1 < 200 && k.y1 >= 0 && k.y1 < 150) {
            EXPECT_EQ(once.pixel(k.x1, k.y1) & 0xffffff, ~before.pixel(k.x1, k.y1) & 0xffffff);
        }
    }
}

TEST(ImageCanvas, PensDrawInTheirPaletteColourAndWidth)
{
    const std::array<Pen, PEN_COUNT> pens = makePens();
    struct Case {
        int pen;
        QRgb colour;
        int inside;   // still coloured this far from the line on either side
        int outside;  // white from this far on
    };
    const Case cases[] = {
        {2, 0xff0000, 0, 1}, {13, 0x00d200, 1, 2}, {24, 0x0000fa, 3, 5}, {26, 0xbe6400, 3, 5}, {9, 0xffff00, 0, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.pen);
        ImageCanvas c(QSize(100, 100));
        c.line(pens[static_cast<std::size_t>(k.pen)], 10, 50, 90, 50);
        EXPECT_EQ(rgb(c, 50, 50), k.colour);
        EXPECT_EQ(rgb(c, 50, 50 - k.inside), k.colour);
        EXPECT_EQ(rgb(c, 50, 50 + k.inside), k.colour);
        EXPECT_EQ(rgb(c, 50, 50 - k.outside), WHITE);
        EXPECT_EQ(rgb(c, 50, 50 + k.outside), WHITE);
    }
}

TEST(ImageCanvas, WhiteFillsAreClippedToTheImageWhateverTheirExtent)
{
    ImageCanvas c(QSize(100, 80));
    c.line(makePens()[21], 0, 40, 99, 40);
    c.fillWhite(INT_MAX - 5, 0, INT_MAX, 10);
    c.fillWhite(INT_MIN, INT_MIN, 10, 10);
    EXPECT_EQ(rgb(c, 50, 40), 0x000000u);
    c.fillWhite(-50, 35, 100, 10);
    EXPECT_EQ(rgb(c, 49, 40), WHITE);
    EXPECT_EQ(rgb(c, 50, 40), 0x000000u);
    c.fillWhite(0, 0, 32000, 32000);
    EXPECT_EQ(rgb(c, 99, 40), WHITE);
}

TEST(ImageCanvas, StretchedPicturesArePlainCopiesOfTheirPixels)
{
    QImage picture(2, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 255));
    picture.setPixel(0, 1, qRgba(0, 0, 255, 255));
    picture.setPixel(1, 1, qRgba(0, 0, 0, 0));  // transparent: copied, not blended
    ImageCanvas c(QSize(100, 100));
    c.line(makePens()[22], 0, 0, 99, 99);
    c.stretchImage(picture, 10, 20, 60, 40);
    EXPECT_EQ(rgb(c, 10, 20), 0xff0000u);
    EXPECT_EQ(rgb(c, 69, 20), 0x00ff00u);
    EXPECT_EQ(rgb(c, 10, 59), 0x0000ffu);
    EXPECT_EQ(rgb(c, 60, 50), 0x000000u);
    EXPECT_EQ(rgb(c, 9, 20), WHITE);
    EXPECT_EQ(rgb(c, 70, 59), WHITE);
    EXPECT_EQ(rgb(c, 30, 60), WHITE);
}

TEST(ImageCanvas, DrawingResumesAfterTheImageWasTakenAndResizeStartsWhite)
{
    ImageCanvas c(QSize(50, 50));
    c.line(makePens()[11], 0, 10, 49, 10);
    EXPECT_EQ(rgb(c, 25, 10), 0x000000u);
    c.line(makePens()[12], 0, 30, 49, 30);
    EXPECT_EQ(rgb(c, 25, 30), 0xff0000u);
    EXPECT_EQ(rgb(c, 25, 10), 0x000000u);
    c.resize(QSize(80, 60));
    EXPECT_EQ(c.image().size(), QSize(80, 60));
    EXPECT_EQ(rgb(c, 25, 10), WHITE);
    c.line(makePens()[11], 0, 55, 79, 55);
    EXPECT_EQ(rgb(c, 70, 55), 0x000000u);
}

// The middle of the ink across a stroke, in pixel indices: the darkness-weighted
// mean of the rows of column `at` (of the columns of row `at` when !column),
// from index `from` up to `to` (-1: the whole).
double inkCentre(const QImage& image, int at, bool column, int from = 0, int to = -1)
{
    double sum = 0;
    double weight = 0;
    const int n = to >= 0 ? to : (column ? image.height() : image.width());
    for (int i = from; i < n; ++i) {
        const QRgb p = column ? image.pixel(at, i) : image.pixel(i, at);
        const double dark = 765 - (qRed(p) + qGreen(p) + qBlue(p));
        sum += i * dark;
        weight += dark;
    }
    return weight > 0 ? sum / weight : -1;
}

// Whether every pixel is white or exactly the pen's colour: no smoothed edge.
bool onlyTwoColours(const QImage& image, QRgb colour)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y) & 0xffffff;
            if (p != WHITE && p != colour)
                return false;
        }
    return true;
}

// Smoothed strokes and circles lie on the centre lines of the whole-pixel ones.
TEST(ImageCanvas, SmoothedStrokesAndCirclesSitOnTheWholePixelCentreLines)
{
    const std::array<Pen, PEN_COUNT> pens = makePens();
    struct Case {
        const char* name;
        int pen;
        bool circle;
        int x1, y1, x2, y2;  // the line, or the circle's box
        bool column;         // measured down a column, or along a row
        int at;              // the column or row measured
        int from = 0;        // the part of it measured
        int to = -1;
    };
    // Pens 1, 2: 1 pixel; 11 to 14: 3 pixels; 22 to 24: 8 pixels.
    const Case cases[] = {
        {"thin horizontal", 1, false, 10, 40, 190, 40, true, 100},
        {"medium horizontal", 12, false, 10, 71, 190, 71, true, 60},
        {"thick vertical", 24, false, 120, 10, 120, 140, false, 80},
        {"thick slanted", 23, false, 10, 20, 190, 80, true, 100},
        {"steep", 14, false, 30, 5, 70, 145, false, 75},
        {"thin circle's right edge", 2, true, 40, 30, 161, 121, false, 75, 130, 200},
        {"thin circle's bottom edge", 2, true, 40, 30, 161, 121, true, 100, 90, 150},
        {"circle's left edge", 12, true, 40, 30, 161, 121, false, 75, 0, 70},
        {"circle's top edge", 13, true, 40, 30, 161, 121, true, 100, 0, 60},
        {"thick circle's top edge", 22, true, 40, 30, 161, 121, true, 100, 0, 60},
        {"thick circle's right edge", 22, true, 40, 30, 161, 121, false, 75, 130, 200},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const Pen& pen = pens[static_cast<std::size_t>(k.pen)];
        QImage drawn[2];
        for (const bool smooth : {false, true}) {
            ImageCanvas c(QSize(200, 150));
            c.setAntialiasing(smooth);
            if (k.circle)
                c.ellipse(pen, k.x1, k.y1, k.x2, k.y2);
            else
                c.line(pen, k.x1, k.y1, k.x2, k.y2);
            drawn[smooth ? 1 : 0] = c.image().copy();
        }
        const QRgb colour = qRgb(redOf(pen.color), greenOf(pen.color), blueOf(pen.color)) & 0xffffff;
        EXPECT_TRUE(onlyTwoColours(drawn[0], colour)) << "whole pixels without smoothing";
        if (k.circle || (k.x1 != k.x2 && k.y1 != k.y2)) {
            EXPECT_FALSE(onlyTwoColours(drawn[1], colour)) << "smoothed edges";
        }
        const double whole = inkCentre(drawn[0], k.at, k.column, k.from, k.to);
        const double smooth = inkCentre(drawn[1], k.at, k.column, k.from, k.to);
        ASSERT_GE(whole, 0);
        // Half a pixel off would be a stroke between the whole-pixel one's rows.
        EXPECT_NEAR(smooth, whole, 0.25);
    }
}

// At a ratio of 2 the buffer has twice the pixels each way, and a stroke is
// twice as wide there, centred where the window's pixel is.
TEST(ImageCanvas, AHighDensityBufferHasTwiceThePixelsAndTheSameStrokes)
{
    const std::array<Pen, PEN_COUNT> pens = makePens();
    for (const bool smooth : {false, true}) {
        SCOPED_TRACE(smooth ? "smoothed" : "whole pixels");
        ImageCanvas plain(QSize(200, 150));
        ImageCanvas dense(QSize(200, 150), 2);
        EXPECT_EQ(dense.size(), QSize(200, 150)) << "in the window's pixels";
        EXPECT_EQ(dense.image().size(), QSize(400, 300));
        EXPECT_EQ(dense.image().devicePixelRatio(), 2);
        for (ImageCanvas* c : {&plain, &dense}) {
            c->setAntialiasing(smooth);
            c->line(pens[12], 10, 75, 190, 75);
            c->fillWhite(100, 0, 10, 150);
        }
        // The window's pixel row 75 is rows 150 and 151 of the dense buffer.
        EXPECT_NEAR(inkCentre(dense.image(), 60, true), 2 * inkCentre(plain.image(), 30, true) + 0.5, 0.01);
        int rows = 0;
        for (int y = 0; y < 300; ++y)
            rows += (dense.image().pixel(60, y) & 0xffffff) == 0xff0000u ? 1 : 0;
        EXPECT_EQ(rows, 6) << "three window pixels wide";
        // The white fill covers whole window pixels, edges included.
        EXPECT_EQ(dense.image().pixel(200, 150) & 0xffffff, WHITE);
        EXPECT_EQ(dense.image().pixel(219, 150) & 0xffffff, WHITE);
        EXPECT_EQ(dense.image().pixel(199, 150) & 0xffffff, 0xff0000u);
        EXPECT_EQ(dense.image().pixel(220, 150) & 0xffffff, 0xff0000u);
        dense.resize(QSize(50, 40));
        EXPECT_EQ(dense.image().size(), QSize(100, 80)) << "a resize keeps the ratio";
        dense.resize(QSize(50, 40), 1.25);
        EXPECT_EQ(dense.image().size(), QSize(63, 50)) << "rounded up to cover the last pixel";
    }
}

}  // namespace
}  // namespace mirvane
