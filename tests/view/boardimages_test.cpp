// Final board images: the board at its end, whatever a window shows of it,
// and the windows left as they were.

#include "tests/view/viewfakes.h"
#include "export/boardimages.h"
#include "render/paintercanvas.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

using test::ViewFixture;

// Board 0: a black line at frame 5 and a red one at frame 15 in 20 frames
// of sound; board 1: a green line at frame 2 in 4 frames.
struct TwoBoards : ViewFixture {
    TwoBoards()
    {
        view().onCommand(CMD_INSERT_BOARD);
        view().focusGained();
        addSoundTo(0, 20);
        addSoundTo(1, 4);
        test::addLine(doc.boards[0], 5, {50, 50}, {900, 50}, 1);
        test::addLine(doc.boards[0], 15, {50, 600}, {900, 600}, 2);
        test::addLine(doc.boards[1], 2, {500, 100}, {500, 700}, 3);
        doc.audio->selectBoard(0);
        // The window back at frame 8: the red line is not on it.
        doc.boardPosition[0] = 8;
        view().redraw();
    }
};

TEST(BoardImages, TheFinalImageIsTheBoardAtItsEndAndLeavesTheWindowsAsTheyWere)
{
    TwoBoards f;
    ASSERT_TRUE(f.first().inked(475, 50));
    ASSERT_FALSE(f.first().inked(475, 600));
    const QImage expected0 = test::freshReplay(f.doc, 0, 20, BOARD_IMAGE_SIZE);
    const QImage expected1 = test::freshReplay(f.doc, 1, 4, BOARD_IMAGE_SIZE);
    // The window zoomed, with the overview and a preview line over it.
    display::zoomOn = true;
    display::subWindowOn = true;
    f.view().redraw();
    ASSERT_TRUE(f.view().renderer().addRubberBandLine(0, 300, 999, 300));
    const QImage window = f.first().canvas.image().copy();
    f.doc.audio->selectBoard(0);

    const QImage image0 = finalBoardImage(f.doc, 0);
    const QImage image1 = finalBoardImage(f.doc, 1);
    ASSERT_EQ(image0.size(), BOARD_IMAGE_SIZE);
    EXPECT_EQ(test::differingPixels(image0, expected0), 0);
    EXPECT_EQ(test::differingPixels(image1, expected1), 0);
    // The red line of frame 15, at board y 1200.
    EXPECT_EQ(image0.pixel(1000, 1200) & 0xffffff, 0xff0000u);
    // The overview's corner, had it been drawn.
    EXPECT_EQ(image0.pixel(1500, 1125) & 0xffffff, 0xffffffu);

    EXPECT_TRUE(display::zoomOn);
    EXPECT_TRUE(display::subWindowOn);
    EXPECT_EQ(display::rubberBandCount, 1);
    EXPECT_TRUE(f.view().renderer().holdsRubberBand());
    EXPECT_EQ(test::differingPixels(f.first().canvas.image(), window), 0);
    EXPECT_EQ(f.doc.audio->getCurrentBoard(), 0);
    EXPECT_EQ(f.doc.audio->boardChunkCount(), 20);
}

TEST(BoardImages, WritingFailsWithAMessageAndLeavesNothingBehind)
{
    TwoBoards f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    struct Case {
        const char* name;
        std::function<bool(QString*)> write;
        const char* message;
    };
    QStringList written;
    const Case cases[] = {
        {"no such board", [&](QString* e) { return writeBoardImage(f.doc, 2, dir.filePath("x.png"), e); },
         "The lecture has no board 3."},
        {"under a file", [&](QString* e) { return writeBoardImage(f.doc, 0, plain.fileName() + "/x.png", e); },
         "Could not write"},
        {"handout under a file", [&](QString* e) { return writeHandout(f.doc, plain.fileName() + "/x.pdf", e); },
         "Could not write"},
        {"missing folder",
         [&](QString* e) { return writeAllBoardImages(f.doc, dir.filePath("none"), {}, &written, e); },
         "does not exist"},
        {"folder that is a file",
         [&](QString* e) { return writeAllBoardImages(f.doc, plain.fileName(), {}, &written, e); }, "is not a folder"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(c.write(&error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << c.name << ": " << error.toStdString();
    }
    EXPECT_TRUE(written.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"plain"});
}

TEST(BoardImages, EveryBoardAndTheHandoutAreWrittenUnderTheLecturesName)
{
    TwoBoards f;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    f.doc.path = dir.filePath("Week 3.v2.lec");
    EXPECT_EQ(lectureName(f.doc), QStringLiteral("Week 3.v2"));
    QStringList written;
    QString error;
    const QString handout = dir.filePath(handoutName(lectureName(f.doc)));
    ASSERT_TRUE(writeAllBoardImages(f.doc, dir.path(), handout, &written, &error)) << error.toStdString();
    EXPECT_EQ(written, (QStringList{dir.filePath("Week 3.v2 - Board 1.png"), dir.filePath("Week 3.v2 - Board 2.png"),
                                    dir.filePath("Week 3.v2.pdf")}));
    QFile pdf(handout);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF-"));
    // The palette the picture was written with holds the same pixels.
    const QImage reread = QImage(written[0]).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(test::differingPixels(reread, test::freshReplay(f.doc, 0, 20, BOARD_IMAGE_SIZE)), 0);

    // A lecture never saved goes by its title.
    f.doc.path.clear();
    EXPECT_EQ(lectureName(f.doc), QStringLiteral("Untitled"));
}

// The handout's page takes board coordinates whatever its resolution: the
// canvas maps the drawing size onto the device.
TEST(PainterCanvas, DrawingCoordinatesSpanTheDeviceWhateverItsSize)
{
    QImage device(500, 375, QImage::Format_RGB32);
    device.fill(Qt::white);
    PainterCanvas canvas;
    ASSERT_TRUE(canvas.begin(&device, BOARD_IMAGE_SIZE));
    const Pen black{0x000000, 8, false};
    canvas.line(black, 0, 1000, 1999, 1000);
    // Clipped to the drawing size, not to the device's.
    canvas.fillWhite(-100, -100, 1100, 32000);
    canvas.end();
    // Eight units wide: two pixels.
    EXPECT_EQ(device.pixel(400, 250) & 0xffffff, 0x000000u);
    EXPECT_EQ(device.pixel(400, 253) & 0xffffff, 0xffffffu);
    EXPECT_EQ(device.pixel(100, 250) & 0xffffff, 0xffffffu);
    EXPECT_EQ(device.pixel(400, 200) & 0xffffff, 0xffffffu);
}

}  // namespace
}  // namespace mirvane
