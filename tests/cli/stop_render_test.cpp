// The window after Stop against mirvane-cli render of the saved lecture:
// both replay the board with the same renderer, so they agree to the pixel.

#include "tests/view/viewfakes.h"

#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(CliStopRender, TheWindowAfterStopIsWhatRenderDrawsOfTheSavedBoard)
{
    test::ViewFixture f;
    f.addSoundTo(0, 10);
    test::addLine(f.doc.boards[0], 3, {100, 300}, {300, 300});
    f.key(KEY_TO_END);
    f.key(KEY_F1 + 5);  // an erase rectangle over the middle of the older stroke
    for (QPoint p : {QPoint(150, 250), QPoint(250, 350)}) {
        f.view().mousePress(p.x(), p.y());
        f.view().mouseRelease(p.x(), p.y());
    }
    f.key(KEY_S);
    ASSERT_EQ(f.p(), 10);
    ASSERT_FALSE(f.first().inked(200, 300)) << "the erased part stays erased";

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lecture = dir.filePath("erased.lec");
    QString error;
    ASSERT_TRUE(f.doc.onSaveDocument(lecture, &error)) << error.toStdString();

    const QString png = dir.filePath("board.png");
    QProcess cli;
    cli.start(QStringLiteral(MIRVANE_CLI),
              {"render", lecture, "--board", "0", "--frame", QString::number(f.p()), "--size", "1000x750", png});
    ASSERT_TRUE(cli.waitForFinished(60000));
    ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();

    const QImage rendered = QImage(png).convertToFormat(QImage::Format_RGB32);
    const QImage shown = f.first().canvas.image().copy();
    EXPECT_EQ(test::differingPixels(shown, rendered), 0);
}

}  // namespace
}  // namespace mirvane
