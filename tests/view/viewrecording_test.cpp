#include "viewfakes.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

using test::ViewFixture;

// The road of a pen stroke: drawn through the window while the device
// records, it comes back during play in the frame in which it was drawn.
TEST(ViewRecording, AStrokeReappearsDuringPlayInTheTenthOfASecondItWasDrawn)
{
    ViewFixture f;
    f.key(KEY_R);
    ASSERT_EQ(f.doc.transportState, DOCSTATE_RECORD);
    ASSERT_EQ(f.backend.fillInput(5), 5);
    f.beat();
    f.stroke({200, 200}, {300, 250});  // frame 5
    ASSERT_TRUE(f.first().inked(250, 225)) << "drawn at once while recording";
    ASSERT_EQ(f.backend.fillInput(5), 5);
    f.beat();
    f.first().host.cursor = QPoint(700, 400);
    f.stroke({600, 400}, {700, 400});  // frame 10
    ASSERT_EQ(f.backend.fillInput(5), 5);
    f.beat();
    f.key(KEY_S);
    ASSERT_EQ(f.p(), 15);
    EXPECT_EQ(f.board()[0].frame, 5);
    EXPECT_EQ(f.board()[f.board().count() - 1].frame, 10);

    f.key(KEY_P);
    ASSERT_EQ(f.p(), 0);
    EXPECT_FALSE(f.first().inked(250, 225));
    for (int heard = 1; heard <= 15; ++heard) {
        ASSERT_EQ(f.backend.completeOutput(1), 1);
        f.beat();
        ASSERT_EQ(f.p(), heard);
        // At head p the window shows the frames before p.
        EXPECT_EQ(f.first().inked(250, 225), heard > 5) << heard;
        EXPECT_EQ(f.first().inked(650, 400), heard > 10) << heard;
    }
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP) << "the end of the board stops the play";
}

TEST(ViewRecording, APointerGestureMovesTheCursorDuringPlayOnly)
{
    ViewFixture f;
    f.key(KEY_F7);
    f.key(KEY_R);
    f.backend.fillInput(2);
    f.beat();
    f.stroke({100, 100}, {400, 300});
    f.backend.fillInput(2);
    f.beat();
    EXPECT_TRUE(f.first().host.cursorMoves.empty()) << "recording does not move the cursor";
    f.key(KEY_P);
    f.backend.completeOutput(4);
    f.beat();
    const std::vector<std::pair<int, int>> moves = f.first().host.cursorMoves;
    ASSERT_FALSE(moves.empty());
    EXPECT_EQ(moves.front(), std::make_pair(100, 100));
    EXPECT_EQ(moves.back(), std::make_pair(400, 300));
}

}  // namespace
}  // namespace mirvane
