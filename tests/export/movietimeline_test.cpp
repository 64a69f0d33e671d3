// Where boards lie in an export, and the walk over them: every format and the
// controller's markers rely on it.

#include "export/movietimeline.h"
#include "export/timelinecursor.h"

#include <string>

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

const std::string PAUSE(MOVIE_GAP_FRAMES, 'p');

// What the cursor says of its frame: 's' a chunk of the board's sound, 'e'
// the frame past them, 'p' the pause; '|' where the next board begins.
char partOf(const TimelineCursor& c)
{
    return c.inSound() ? 's' : c.inPause() ? 'p' : 'e';
}

struct Walk {
    const char* name;
    std::vector<int> chunks;
    std::string frames;
};

void PrintTo(const Walk& w, std::ostream* out)
{
    *out << w.name;
}

class TimelineWalk : public ::testing::TestWithParam<Walk> {};

// advance() from the start visits every movie frame once, in order, and a
// cursor made at any board and frame of the walk stands where the walk stood.
TEST_P(TimelineWalk, AdvanceVisitsEveryFrameOfEveryBoardAndPause)
{
    const MovieTimeline t(GetParam().chunks);
    std::string walked;
    long long frames = 0;
    int board = 0, frame = 0;
    for (TimelineCursor c(t); !c.ended(); c.advance(), ++frames, ++frame) {
        ASSERT_LT(frames, 10000) << "the walk never ends";
        if (c.board() != board) {
            EXPECT_EQ(c.board(), board + 1) << "at movie frame " << frames;
            board = c.board();
            frame = 0;
            walked += '|';
            EXPECT_EQ(c.movieFrame(), t.boardStart(board));
        }
        EXPECT_EQ(c.frame(), frame) << "at movie frame " << frames;
        EXPECT_EQ(c.movieFrame(), frames);
        const TimelineCursor at(t, c.board(), c.frame());
        EXPECT_EQ(at.movieFrame(), c.movieFrame()) << "at movie frame " << frames;
        EXPECT_EQ(partOf(at), partOf(c)) << "at movie frame " << frames;
        walked += partOf(c);
    }
    EXPECT_EQ(walked, GetParam().frames);
    EXPECT_EQ(frames, t.totalFrames());

    TimelineCursor end(t);
    for (long long i = 0; i < frames; ++i)
        end.advance();
    EXPECT_TRUE(end.ended());
    EXPECT_EQ(end.movieFrame(), t.totalFrames());
    end.advance();
    EXPECT_EQ(end.movieFrame(), t.totalFrames()) << "advancing past the end stays there";
    if (t.boards() > 0) {
        EXPECT_EQ(end.board(), t.boards() - 1) << "an ended walk stays on the last board";
        EXPECT_TRUE(TimelineCursor(t, t.boards() - 1, t.boardFrames(t.boards() - 1)).ended());
    }
}

// nextBoard() from anywhere in a board, its pause too, lands on the next
// board's first frame, and past the last board ends the walk.
TEST_P(TimelineWalk, NextBoardSkipsTheRestOfTheBoardAndItsPause)
{
    const MovieTimeline t(GetParam().chunks);
    for (int b = 0; b < t.boards(); ++b)
        for (const int f : {0, t.chunks(b), t.segmentFrames(b) - 1}) {
            SCOPED_TRACE(testing::Message() << "board " << b << " frame " << f);
            TimelineCursor c(t, b, f);
            c.nextBoard();
            if (b + 1 < t.boards()) {
                EXPECT_FALSE(c.ended());
                EXPECT_EQ(c.board(), b + 1);
                EXPECT_EQ(c.frame(), 0);
                EXPECT_EQ(c.movieFrame(), t.boardStart(b + 1));
            } else {
                EXPECT_TRUE(c.ended());
                EXPECT_EQ(c.movieFrame(), t.totalFrames());
            }
        }
}

INSTANTIATE_TEST_SUITE_P(
    Timelines, TimelineWalk,
    ::testing::Values(Walk{"noBoards", {}, ""}, Walk{"oneEmptyBoard", {0}, "e"}, Walk{"oneBoard", {3}, "ssse"},
                      Walk{"twoBoards", {3, 2}, "ssse" + PAUSE + "|sse"},
                      Walk{"emptyBoardsBetween", {1, 0, 0, 2}, "se" + PAUSE + "|e" + PAUSE + "|e" + PAUSE + "|sse"},
                      Walk{"lastBoardEmpty", {2, 0}, "sse" + PAUSE + "|e"},
                      Walk{"firstBoardEmpty", {0, 1}, "e" + PAUSE + "|se"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mirvane
