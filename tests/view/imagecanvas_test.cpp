#include "model/palette.h"
#include "view/imagecanvas.h"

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
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x1 << "," << k.y1 << " to " << k.x2 << "," << k.y2);
        ImageCanvas c(QSize(200, 150));
        paintScene(c);
        const QImage before = c.image().copy();
        c.invertLine(k.x1, k.y1, k.x2, k.y2);
        const QImage once = c.image().copy();
        c.invertLine(k.x1, k.y1, k.x2, k.y2);
        EXPECT_EQ(c.image(), before);
        if (k.x1 >= 0 && k.x1 < 200 && k.y1 >= 0 && k.y1 < 150) {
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

}  // namespace
}  // namespace mirvane
