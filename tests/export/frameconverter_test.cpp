// A picture converted over the frame of the one before, where only some of
// it changed, is the frame that converting it whole gives, to the bit:
// changes at the edges, near each other and far apart, on odd pixels, and a
// change put back. And the colours are BT.709's in the video range.

#include "export/video/frameconverter.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/frame.h>
}

#include <cstring>
#include <vector>

namespace mirvane {
namespace {

const QSize SIZE(320, 240);

struct Mark {
    QRect where;
    QColor colour;
};

// Which planes and rows differ between the two frames, for the message.
std::string differences(const AVFrame& a, const AVFrame& b)
{
    std::string found;
    for (int p = 0; p < 3; ++p) {
        const int rows = p == 0 ? SIZE.height() : SIZE.height() / 2;
        const int width = p == 0 ? SIZE.width() : SIZE.width() / 2;
        for (int y = 0; y < rows; ++y)
            if (std::memcmp(a.data[p] + y * a.linesize[p], b.data[p] + y * b.linesize[p], width) != 0)
                found += " plane " + std::to_string(p) + " row " + std::to_string(y) + ";";
    }
    return found;
}

TEST(FrameConverter, APictureConvertedOverTheFrameBeforeIsThePictureConvertedWhole)
{
    struct Row {
        const char* what;
        std::vector<Mark> marks;  // one picture each, drawn over the one before
    };
    const Row rows[] = {
        {"a mark in the middle", {{{100, 110, 30, 4}, Qt::red}}},
        {"a mark on the top and the bottom row", {{{10, 0, 50, 1}, Qt::blue}, {{10, 239, 50, 1}, Qt::green}}},
        {"a mark one row below a band's start", {{{0, 17, 320, 1}, Qt::magenta}}},
        // Its colours reach the rows above, which did not change.
        {"a mark whose first row starts a band", {{{0, 112, 320, 2}, Qt::red}}},
        {"marks near each other and far apart",
         {{{5, 40, 10, 3}, Qt::red}, {{200, 60, 10, 3}, Qt::cyan}, {{40, 200, 5, 5}, Qt::darkYellow}}},
        {"a mark put back as it was", {{{60, 120, 40, 6}, Qt::blue}, {{60, 120, 40, 6}, Qt::white}}},
        {"most rows at once", {{{0, 20, 320, 200}, Qt::darkGreen}, {{30, 150, 3, 2}, Qt::red}}},
        {"a mark on the first and the last column", {{{0, 50, 1, 9}, Qt::red}, {{319, 80, 1, 9}, Qt::blue}}},
        // Each shares its 2 x 2 block with pixels that did not change.
        {"single pixels on odd rows and columns", {{{33, 71, 1, 1}, Qt::red}, {{34, 72, 1, 1}, Qt::green}}},
        {"marks side by side on the same rows", {{{10, 90, 4, 4}, Qt::red}, {{300, 91, 4, 2}, Qt::cyan}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        QString error;
        FrameConverter converter;
        ASSERT_TRUE(converter.open(SIZE, &error)) << error.toStdString();
        QImage picture(SIZE, QImage::Format_RGB32);
        picture.fill(Qt::white);
        // A picture with something on it already, so that no frame is all one colour.
        QPainter(&picture).fillRect(QRect(150, 30, 60, 180), Qt::darkBlue);
        ASSERT_TRUE(converter.convert(picture, &error)) << error.toStdString();
        for (const Mark& mark : row.marks) {
            QPainter(&picture).fillRect(mark.where, mark.colour);
            const FramePtr over = converter.convert(picture, &error);
            ASSERT_TRUE(over) << error.toStdString();
            FrameConverter fresh;
            ASSERT_TRUE(fresh.open(SIZE, &error)) << error.toStdString();
            const FramePtr whole = fresh.convert(picture, &error);
            ASSERT_TRUE(whole) << error.toStdString();
            EXPECT_EQ(differences(*over, *whole), "");
        }
    }
}

TEST(FrameConverter, ColoursAreBt709InTheVideoRange)
{
    struct Row {
        QRgb colour;
        int y, u, v;
    };
    // The limited-range BT.709 values of each, rounded.
    const Row rows[] = {
        {qRgb(255, 255, 255), 235, 128, 128}, {qRgb(0, 0, 0), 16, 128, 128},     {qRgb(128, 128, 128), 126, 128, 128},
        {qRgb(255, 0, 0), 63, 102, 240},      {qRgb(0, 255, 0), 173, 42, 26},    {qRgb(0, 0, 255), 32, 240, 118},
        {qRgb(255, 255, 0), 219, 16, 138},    {qRgb(0, 255, 255), 188, 154, 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(QColor(row.colour).name().toStdString());
        QString error;
        FrameConverter converter;
        ASSERT_TRUE(converter.open(QSize(4, 2), &error)) << error.toStdString();
        QImage picture(4, 2, QImage::Format_RGB32);
        picture.fill(row.colour);
        const FramePtr frame = converter.convert(picture, &error);
        ASSERT_TRUE(frame) << error.toStdString();
        EXPECT_EQ(frame->data[0][3], row.y);
        EXPECT_EQ(frame->data[0][frame->linesize[0] + 1], row.y);
        EXPECT_EQ(frame->data[1][1], row.u);
        EXPECT_EQ(frame->data[2][0], row.v);
    }
}

// A picture of odd width and height: the last column and row make samples of their own.
TEST(FrameConverter, OddSizesConvertTheirLastColumnAndRow)
{
    QString error;
    FrameConverter converter;
    ASSERT_TRUE(converter.open(QSize(5, 3), &error)) << error.toStdString();
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::black);
    picture.setPixel(4, 2, qRgb(255, 255, 255));
    const FramePtr frame = converter.convert(picture, &error);
    ASSERT_TRUE(frame) << error.toStdString();
    EXPECT_EQ(frame->data[0][2 * frame->linesize[0] + 4], 235);
    EXPECT_EQ(frame->data[0][2 * frame->linesize[0] + 3], 16);
    EXPECT_EQ(frame->data[1][frame->linesize[1] + 2], 128);
}

}  // namespace
}  // namespace mirvane
