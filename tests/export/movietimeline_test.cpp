// Where boards lie in an export: every format and the controller's markers rely on it.

#include "export/movietimeline.h"

#include <gtest/gtest.h>

namespace mirvane {
namespace {

TEST(MovieTimeline, BoardsTakeTheirChunksAFramePastThemAndThePauseBetween)
{
    const MovieTimeline t({50, 0, 7});
    EXPECT_EQ(t.boardStart(0), 0);
    EXPECT_EQ(t.boardStart(1), 51 + MOVIE_GAP_FRAMES);
    EXPECT_EQ(t.boardStart(2), 51 + MOVIE_GAP_FRAMES + 1 + MOVIE_GAP_FRAMES);
    EXPECT_EQ(t.segmentFrames(2), 8) << "no pause after the last board";
    EXPECT_EQ(t.totalFrames(), t.boardStart(2) + 8);

    struct Row {
        long long frame;
        int board;
    };
    for (const Row& r : {Row{0, 0}, Row{50, 0}, Row{51 + MOVIE_GAP_FRAMES - 1, 0}, Row{51 + MOVIE_GAP_FRAMES, 1},
                         Row{t.boardStart(2), 2}, Row{t.totalFrames() - 1, 2}})
        EXPECT_EQ(t.boardAt(r.frame), r.board) << "frame " << r.frame;
}

TEST(MovieTimeline, AnEmptyLectureHasNoFrames)
{
    EXPECT_EQ(MovieTimeline(std::vector<int>{}).totalFrames(), 0);
    EXPECT_EQ(MovieTimeline({0}).totalFrames(), 1);
}

}  // namespace
}  // namespace mirvane
