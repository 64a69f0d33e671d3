#include "model/board.h"
#include "view/boardsnapshots.h"
#include "view/snapshotimage.h"

#include <gtest/gtest.h>

#include <QPainter>

#include <functional>
#include <random>

namespace mirvane {
namespace {

struct PackCase {
    const char* name;
    QSize size;
    QImage::Format format;
    std::function<void(QImage&)> paint;
};

QImage painted(const PackCase& c)
{
    QImage image(c.size, c.format);
    image.fill(Qt::white);
    c.paint(image);
    return image;
}

// Every kind of tile, edge tiles of every width, and both 32-bit formats.
TEST(SnapshotImage, PackedPixelsComeBackExactly)
{
    const PackCase cases[] = {
        {"white", {130, 70}, QImage::Format_RGB32, [](QImage&) {}},
        {"a few pen colours", {1000, 750}, QImage::Format_RGB32,
         [](QImage& image) {
             QPainter p(&image);
             for (int k = 0; k < 9; ++k) {
                 p.setPen(QPen(QColor::fromHsv(k * 40, 255, 200), 3));
                 p.drawLine(k * 50, 0, 999 - k * 30, 749);
             }
         }},
        {"more colours than a palette holds", {97, 65}, QImage::Format_RGB32,
         [](QImage& image) {
             std::mt19937 random(3);
             for (int y = 0; y < image.height(); ++y)
                 for (int x = 0; x < image.width(); ++x)
                     image.setPixel(x, y, 0xff000000u | (random() & 0xffffffu));
         }},
        {"smoothed pens, odd edge tiles", {301, 131}, QImage::Format_RGB32,
         [](QImage& image) {
             QPainter p(&image);
             p.setRenderHint(QPainter::Antialiasing);
             for (int k = 0; k < 9; ++k) {
                 p.setPen(QPen(QColor::fromHsv(k * 40, 255, 200), 3));
                 p.drawEllipse(QPointF(20 + k * 31, 65), 18 + k * 3, 40);
             }
         }},
        {"exactly 256 colours and one more", {64, 65}, QImage::Format_RGB32,
         [](QImage& image) {
             for (int y = 0; y < 64; ++y)
                 for (int x = 0; x < 64; ++x)
                     image.setPixel(x, y, 0xff000000u | static_cast<QRgb>((y * 64 + x) % 256) * 0x010101u);
             image.setPixel(0, 64, 0xff123456u);
             image.setPixel(1, 64, 0xff654321u);
         }},
        {"exactly sixteen colours, odd width", {33, 5}, QImage::Format_RGB32,
         [](QImage& image) {
             for (int x = 0; x < image.width(); ++x)
                 image.setPixel(x, 2, 0xff000000u | static_cast<QRgb>(x % 16) * 0x010203u);
         }},
        {"one pixel", {1, 1}, QImage::Format_RGB32, [](QImage& image) { image.setPixel(0, 0, 0xff123456u); }},
        {"alpha kept", {70, 70}, QImage::Format_ARGB32,
         [](QImage& image) {
             image.setPixel(3, 4, 0x80112233u);
             image.setPixel(69, 69, 0x00000000u);
         }},
    };
    for (const PackCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage original = painted(c);
        const SnapshotImage packed = SnapshotImage::pack(original);
        QImage back(c.size, c.format);
        back.fill(Qt::black);
        packed.unpack(back);
        EXPECT_EQ(back, original);
    }
}

TEST(SnapshotImage, AWhiteBoardTakesLittleAndAnImageOfAnotherShapeIsLeftAlone)
{
    QImage white(1000, 750, QImage::Format_RGB32);
    white.fill(Qt::white);
    const SnapshotImage packed = SnapshotImage::pack(white);
    EXPECT_LT(packed.bytes(), 16u * 1024);
    QImage other(999, 750, QImage::Format_RGB32);
    other.fill(Qt::black);
    packed.unpack(other);
    EXPECT_EQ(other.pixel(0, 0), 0xff000000u) << "a picture goes back only into its own size";
    EXPECT_FALSE(SnapshotImage::packs(QImage(10, 10, QImage::Format_Indexed8)));
}

// Smoothed strokes blend each pen into white and into each other in many
// shades: a dense window must still keep its pictures far below their size.
TEST(SnapshotImage, SmoothedStrokesTakeFarLessThanThePixels)
{
    struct Row {
        int lines;
        std::size_t atMost;
    };
    const std::size_t raw = std::size_t{1000} * 750 * 4;
    for (const Row& r : {Row{60, raw / 3}, Row{400, raw * 2 / 3}}) {
        SCOPED_TRACE(r.lines);
        QImage board(1000, 750, QImage::Format_RGB32);
        board.fill(Qt::white);
        QPainter p(&board);
        p.setRenderHint(QPainter::Antialiasing);
        std::mt19937 random(7);
        for (int k = 0; k < r.lines; ++k) {
            p.setPen(QPen(QColor::fromHsv(static_cast<int>(random() % 9) * 40, 255, 200), 1 + k % 3));
            p.drawLine(QPointF(random() % 1000, random() % 750), QPointF(random() % 1000, random() % 750));
        }
        p.end();
        const SnapshotImage packed = SnapshotImage::pack(board);
        EXPECT_LE(packed.bytes(), r.atMost);
        QImage back(board.size(), board.format());
        packed.unpack(back);
        EXPECT_EQ(back, board);
    }
}

QImage filled(QRgb colour)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

TEST(BoardSnapshots, OverTheBudgetTheLeastRecentlyUsedGoesFirst)
{
    BoardSnapshots s;
    const std::size_t one = SnapshotImage::pack(filled(0xff000000u)).bytes();
    s.setBudget(one * 3);
    s.keep(10, filled(0xff000010u));
    s.keep(20, filled(0xff000020u));
    s.keep(30, filled(0xff000030u));
    QImage image = filled(0);
    s.restore(10, image);
    EXPECT_EQ(image.pixel(0, 0), 0xff000010u);
    s.keep(40, filled(0xff000040u));
    EXPECT_EQ(s.count(), 3);
    EXPECT_EQ(s.nearest(25), 10) << "20 was used least lately";
    EXPECT_EQ(s.nearest(35), 30);
    EXPECT_EQ(s.nextAfter(10), 30);
    EXPECT_LE(s.peakBytes(), one * 3);
}

TEST(BoardSnapshots, AChangedBoardOrContextDropsThePicturesAndAppendingKeepsThem)
{
    Board board;
    Event e;
    for (int f = 0; f < 10; ++f) {
        e.frame = f;
        board.append(e);
    }
    BoardSnapshots s;
    BoardSnapshots::Context context;
    context.client = QSize(64, 64);
    s.follow(context, board);
    s.keep(5, filled(0xff000005u));
    s.keep(8, filled(0xff000008u));

    board.append(e);
    EXPECT_FALSE(s.follow(context, board)) << "appending is no change";
    EXPECT_EQ(s.count(), 2);
    EXPECT_TRUE(s.ordered());

    s.keepBefore(board, 6);
    EXPECT_EQ(s.count(), 1) << "the caller's own change from 6 on";
    EXPECT_FALSE(s.follow(context, board));

    board.removeRun(9, 1);
    EXPECT_TRUE(s.follow(context, board));
    EXPECT_EQ(s.count(), 0);

    s.keep(5, filled(0xff000005u));
    context.zoom = true;
    EXPECT_TRUE(s.follow(context, board));
    EXPECT_EQ(s.count(), 0);

    Board swapped = board;  // a copy is another board
    EXPECT_NE(swapped.contentId(), board.contentId());
    const std::uint64_t id = board.contentId();
    Board moved = std::move(board);
    EXPECT_EQ(moved.contentId(), id);

    e.frame = 3;
    moved.append(e);
    s.follow(context, moved);
    EXPECT_FALSE(s.ordered()) << "a frame going back";
}

}  // namespace
}  // namespace mirvane
