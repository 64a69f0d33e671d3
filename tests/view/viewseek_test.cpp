// Moves to earlier frames start from the window's kept pictures; what the
// window shows must stay exactly the board replayed from white.

#include "view/strokefinder.h"
#include "viewfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <vector>

namespace mirvane {
namespace {

using test::addLine;
using test::ViewFixture;

constexpr int LENGTH = 60;

void addEvent(Board& board, int frame, int kind, int phase, int x, int y, int color = 1)
{
    Event e;
    e.frame = frame;
    e.kind = kind;
    e.phase = phase;
    e.x = x;
    e.y = y;
    e.color = color;
    board.append(e);
}

void addPicture(Board& board, int frame)
{
    Event picture;
    picture.frame = frame;
    picture.kind = EVENTKIND_IMAGE;
    picture.phase = EVENTPHASE_DOWN;
    picture.x = 1200;
    picture.y = 100;
    picture.width = 400;
    picture.height = 300;
    auto image = std::make_shared<QImage>(8, 6, QImage::Format_RGB32);
    image->fill(0xff2080c0u);
    picture.setImage(std::move(image));
    board.append(picture);
}

// Crossing lines in all colours, pen strokes, erase rectangles over them and
// a picture, spread over the board's minute.
void fillBoard(Board& board)
{
    for (int f = 0; f < LENGTH; f += 2) {
        const int colour = 1 + f % 9;
        addLine(board, f, {20 + f * 12, 40}, {900 - f * 10, 700}, colour);
        addEvent(board, f, EVENTKIND_PEN, EVENTPHASE_DOWN, 100 + f * 20, 300, colour);
        for (int k = 1; k < 6; ++k)
            addEvent(board, f + 1, f % 3 ? EVENTKIND_PEN : EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 100 + f * 20 + k * 30,
                     300 + (k % 2) * 200, colour);
        addEvent(board, f + 1, EVENTKIND_PEN, EVENTPHASE_UP, 0, 0, colour);
        if (f % 14 == 6) {
            addEvent(board, f + 1, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 200 + f * 10, 200);
            addEvent(board, f + 1, EVENTKIND_ERASE, EVENTPHASE_DOWN, 600 + f * 10, 900);
        }
        if (f == 32)
            addPicture(board, f + 1);
    }
}

// A lecture of one filled board whose window keeps a picture every few Events.
struct SeekFixture : ViewFixture {
    // A damaged board whose last frame goes back cannot be searched by frame.
    explicit SeekFixture(bool damaged = false)
    {
        addSoundTo(0, LENGTH);
        fillBoard(doc.boards[0]);
        if (damaged)
            addLine(doc.boards[0], 12, {0, 0}, {999, 749}, 9);
        first().view.renderer().snapshots().setSpacing(7);
        key(KEY_TO_END);
    }
    BoardSnapshots& snapshots() { return first().view.renderer().snapshots(); }
};

// One thing the lecturer does; returns the last frame the window must show.
using Step = std::function<int(SeekFixture&)>;

Step toEnd()
{
    return [](SeekFixture& f) {
        f.key(KEY_TO_END);
        return f.p();
    };
}

Step toBeginning()
{
    return [](SeekFixture& f) {
        f.key(KEY_TO_BEGINNING);
        return 0;
    };
}

Step backward(int ms, bool fast = false)
{
    return [=](SeekFixture& f) {
        f.key(KEY_B);
        if (fast)
            f.key(KEY_B);
        f.clock.advance(ms);
        f.beat();
        f.key(KEY_S);
        return std::max(f.p() - 1, 0);
    };
}

Step forward(int ms)
{
    return [=](SeekFixture& f) {
        f.key(KEY_F);
        f.clock.advance(ms);
        f.beat();
        const bool ended = f.doc.transportState == DOCSTATE_STOP;
        f.key(KEY_S);
        return ended ? f.p() : f.p() - 1;
    };
}

Step moveTo(int frame)
{
    return [=](SeekFixture& f) {
        EXPECT_TRUE(f.view().moveTo(frame));
        return f.p() == f.length() ? f.p() : f.p() - 1;
    };
}

Step kill()
{
    return [](SeekFixture& f) {
        f.key(KEY_K);
        return f.p() - 1;
    };
}

Step undo()
{
    return [](SeekFixture& f) {
        f.key(KEY_Z);
        return f.p();
    };
}

// A pen stroke at the end of the board, where drawing is allowed.
Step stroke(QPoint from, QPoint to, int colour)
{
    return [=](SeekFixture& f) {
        EXPECT_TRUE(f.doc.canEdit(0));
        f.key(KEY_DIGIT_1 + colour - 1);
        f.stroke(from, to);
        return f.p();
    };
}

// A long pen stroke at the end: many Events, enough to reach past pictures
// of what an undo or kill took away.
Step scribble(int moves, int colour)
{
    return [=](SeekFixture& f) {
        EXPECT_TRUE(f.doc.canEdit(0));
        f.key(KEY_DIGIT_1 + colour - 1);
        f.view().mousePress(500, 375);
        for (int k = 0; k < moves; ++k)
            f.view().mouseMove(100 + (k * 37) % 800, 60 + (k * 53) % 640);
        f.view().mouseRelease(500, 375);
        return f.p();
    };
}

// The board changes without the window being told: Events from the
// middle replaced by as many others at the end.
Step replaceBehindTheWindow()
{
    return [](SeekFixture& f) {
        Board& board = f.doc.boards[0];
        const int n = board.count() / 3;
        board.removeRun(n, n);
        for (int k = 0; k < n; ++k)
            addEvent(board, LENGTH, EVENTKIND_PEN, k ? EVENTPHASE_DRAG : EVENTPHASE_DOWN, 100 + (k * 71) % 1800,
                     100 + (k * 43) % 1300, 1 + k % 9);
        f.key(KEY_TO_END);
        return f.p();
    };
}

Step record(int chunks)
{
    return [=](SeekFixture& f) {
        f.key(KEY_R);
        f.backend.fillInput(chunks / 2);
        f.beat();
        f.stroke({50, 650}, {950, 100});
        f.backend.fillInput(chunks - chunks / 2);
        f.beat();
        f.key(KEY_S);
        return f.p() - 1;
    };
}

Step zoom()
{
    return [](SeekFixture& f) {
        f.view().onCommand(CMD_TOGGLE_ZOOM);
        return f.p();
    };
}

Step resize(QSize size)
{
    return [=](SeekFixture& f) {
        f.first().resize(size);
        return f.p();
    };
}

struct SequenceCase {
    const char* name;
    std::vector<Step> steps;
    bool damaged = false;
};

void PrintTo(const SequenceCase& c, std::ostream* os)
{
    *os << c.name;
}

class SeekSequenceTest : public testing::TestWithParam<SequenceCase> {};

TEST_P(SeekSequenceTest, TheWindowIsTheBoardReplayedFromWhiteAfterEveryStep)
{
    SeekFixture f(GetParam().damaged);
    int n = 0;
    for (const Step& step : GetParam().steps) {
        const int to = step(f);
        const QImage shown = f.first().canvas.image().copy();
        const QImage board = test::freshReplay(f.doc, 0, to, shown.size());
        EXPECT_EQ(test::differingPixels(shown, board), 0) << "after step " << n << ", frame " << to;
        ++n;
    }
    if (!GetParam().damaged) {
        EXPECT_GT(f.snapshots().restores(), 0) << "the moves went through kept pictures";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, SeekSequenceTest,
    testing::Values(
        SequenceCase{"BackAndForth",
                     {backward(700), backward(1500, true), forward(900), moveTo(10), moveTo(50), toBeginning(),
                      moveTo(LENGTH), backward(300), moveTo(33), moveTo(34), moveTo(32)}},
        SequenceCase{"KillInTheMiddleThenDraw",
                     {moveTo(45), moveTo(30), kill(), stroke({100, 100}, {900, 600}, 3), backward(500), moveTo(10),
                      toEnd(), scribble(300, 5), backward(200), moveTo(25), toEnd(), stroke({300, 700}, {300, 50}, 7),
                      backward(200)}},
        SequenceCase{"UndoAtTheEnd",
                     {stroke({100, 600}, {800, 650}, 2), moveTo(20), toEnd(), scribble(120, 4), moveTo(59), toEnd(),
                      undo(), scribble(140, 6), backward(400), toEnd(), undo(), backward(900), toEnd()}},
        SequenceCase{"ABoardChangedBehindTheWindow",
                     {backward(900), moveTo(40), replaceBehindTheWindow(), moveTo(59), backward(600), moveTo(20)}},
        SequenceCase{"RecordMoreThenGoBack",
                     {moveTo(20), toEnd(), record(8), backward(600), moveTo(LENGTH + 3), moveTo(LENGTH + 8),
                      moveTo(5), toEnd(), record(4), backward(1000, true)}},
        SequenceCase{"ZoomAndSize",
                     {backward(500), zoom(), backward(500), moveTo(40), zoom(), moveTo(12), resize({640, 480}),
                      backward(300), moveTo(50), toBeginning()}},
        SequenceCase{"ADamagedBoard", {backward(700), moveTo(10), moveTo(50), toBeginning(), toEnd()}, true}),
    [](const testing::TestParamInfo<SequenceCase>& info) { return info.param.name; });

// Three strokes far apart, each in a frame of its own.
struct PointCase {
    int frame;
    QPoint from, to;
    QPoint click;  // on the stroke's line, in client pixels
};

const PointCase STROKES[] = {
    {5, {100, 100}, {300, 100}, {200, 101}},
    {22, {600, 200}, {600, 500}, {602, 350}},
    {41, {150, 600}, {450, 700}, {300, 650}},
};

// A pen stroke pressed in one frame and released some frames later, in
// client pixels, and where it was pressed, moved and released.
struct PenCase {
    const char* name;
    int down, up;  // frames of the press and the release
    QPoint click;
    int head;      // where the head goes: past the release, never past the board
    const char* began;
};

const PenCase PEN_STROKES[] = {
    {"spanning frames", 30, 34, {710, 300}, 35, "drawn at 3.0"},
    {"ending at the board's end", LENGTH - 2, LENGTH, {710, 600}, LENGTH, "drawn at 5.8"},
};

void addPenStroke(Board& board, int down, int up, int y)
{
    addEvent(board, down, EVENTKIND_PEN, EVENTPHASE_DOWN, 1400, y * 2);
    for (int k = 1; k <= 4; ++k)
        addEvent(board, down + (up - down) * k / 4, EVENTKIND_PEN, EVENTPHASE_DRAG, 1400 + k * 100, y * 2);
    addEvent(board, up, EVENTKIND_PEN, EVENTPHASE_UP, 0, 0);
}

TEST(ViewSeek, ACtrlClickOnAStrokeMovesTheHeadJustPastItAndSaysWhenItWasDrawn)
{
    ViewFixture f;
    f.addSoundTo(0, LENGTH);
    for (const PointCase& c : STROKES)
        addLine(f.doc.boards[0], c.frame, c.from, c.to, 2);
    f.key(KEY_TO_END);
    // Latest first: each stays in full on the board, the later ones go.
    for (auto it = std::rbegin(STROKES); it != std::rend(STROKES); ++it) {
        SCOPED_TRACE(it->frame);
        EXPECT_TRUE(f.view().pointAtStroke(it->click.x(), it->click.y()));
        EXPECT_EQ(f.p(), it->frame + 1);
        EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
        for (int k = 0; k <= 4; ++k) {
            const QPoint on = it->from + (it->to - it->from) * k / 4;
            EXPECT_TRUE(f.first().inked(on.x(), on.y())) << "the stroke pointed at lost its pixel at " << k << "/4";
        }
        const QString began = QString::asprintf("; drawn at %d.%d", it->frame / 10, it->frame % 10);
        EXPECT_TRUE(f.first().host.status.endsWith(began))
            << f.first().host.status.toStdString();
    }
    for (const PointCase& c : STROKES) {
        f.key(KEY_TO_END);
        f.view().pointAtStroke(c.click.x(), c.click.y());
        const QImage shown = f.first().canvas.image().copy();
        EXPECT_EQ(test::differingPixels(shown, test::freshReplay(f.doc, 0, c.frame, shown.size())), 0);
    }
}

TEST(ViewSeek, ACtrlClickOnAPenStrokeKeepsItUpToItsRelease)
{
    for (const PenCase& c : PEN_STROKES) {
        SCOPED_TRACE(c.name);
        ViewFixture f;
        f.addSoundTo(0, LENGTH);
        addPenStroke(f.doc.boards[0], c.down, c.up, c.click.y());
        f.key(KEY_TO_END);
        // On the stroke's first segment, pressed and dragged in its first frames.
        EXPECT_TRUE(f.view().pointAtStroke(c.click.x(), c.click.y()));
        EXPECT_EQ(f.p(), c.head);
        for (int x = 710; x <= 890; x += 30)
            EXPECT_TRUE(f.first().inked(x, c.click.y())) << "no ink at " << x;
        EXPECT_TRUE(f.first().host.status.endsWith(QLatin1String("; ") + QLatin1String(c.began)))
            << f.first().host.status.toStdString();
        // P plays on from there (at the board's end, from its beginning).
        f.key(KEY_P);
        EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
        EXPECT_EQ(f.p(), c.head < LENGTH ? c.head : 0);
        f.key(KEY_S);
    }
}

TEST(ViewSeek, ACtrlClickBesideEveryStrokeOrWhileMovingDoesNothing)
{
    ViewFixture f;
    f.addSoundTo(0, LENGTH);
    for (const PointCase& c : STROKES)
        addLine(f.doc.boards[0], c.frame, c.from, c.to, 2);
    f.key(KEY_TO_END);
    EXPECT_TRUE(f.view().pointAtStroke(800, 50)) << "taken, though nothing is there";
    EXPECT_EQ(f.p(), LENGTH);
    EXPECT_TRUE(f.view().pointAtStroke(200, 100 + STROKE_REACH + 4));
    EXPECT_EQ(f.p(), LENGTH);
    f.key(KEY_COMMA);
    f.key(KEY_P);
    EXPECT_FALSE(f.view().pointAtStroke(200, 101)) << "an ordinary click while playing";
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
}

// A stroke hidden by a later one under the same pixel: the one on top is found.
TEST(ViewSeek, TheStrokeOnTopIsTheOnePointedAt)
{
    ViewFixture f;
    f.addSoundTo(0, LENGTH);
    addLine(f.doc.boards[0], 3, {100, 300}, {500, 300});
    addLine(f.doc.boards[0], 9, {300, 100}, {300, 500});
    f.key(KEY_TO_END);
    const int i = strokeAt(f.view().renderer(), f.board().count(), 300, 300);
    ASSERT_GE(i, 0);
    EXPECT_EQ(f.board()[i].frame, 9);
}

// Dropping the head on a frame leaves the board as a forward move that
// reached that frame and stopped.
TEST(ViewSeek, AMoveToAFrameEndsWhereAForwardMoveWould)
{
    for (const int q : {0, 1, 7, 23, 34, LENGTH - 1, LENGTH}) {
        SCOPED_TRACE(q);
        SeekFixture moved;
        moved.key(KEY_COMMA);
        ASSERT_TRUE(moved.view().moveTo(q));

        SeekFixture played;
        played.key(KEY_COMMA);
        played.key(KEY_F);
        // Three frames a hundred milliseconds: just enough time to reach q.
        played.clock.advance((q * 100 + 2) / 3);
        played.beat();
        played.key(KEY_S);
        moved.beat();
        played.beat();

        EXPECT_EQ(moved.p(), played.p());
        EXPECT_EQ(moved.doc.transportState, DOCSTATE_STOP);
        EXPECT_EQ(test::differingPixels(moved.first().canvas.image(), played.first().canvas.image()), 0);
        EXPECT_EQ(moved.first().host.status, played.first().host.status);
    }
}

TEST(ViewSeek, NoMoveWhileRecordingAndTheHeadStaysOnTheBoard)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_TO_END);
    EXPECT_TRUE(f.view().moveTo(-5));
    EXPECT_EQ(f.p(), 0);
    EXPECT_TRUE(f.view().moveTo(99));
    EXPECT_EQ(f.p(), 10);
    f.key(KEY_R);
    ASSERT_EQ(f.doc.transportState, DOCSTATE_RECORD);
    EXPECT_FALSE(f.view().timeline().movable);
    EXPECT_FALSE(f.view().moveTo(3));
    EXPECT_EQ(f.doc.transportState, DOCSTATE_RECORD);
}

}  // namespace
}  // namespace mirvane
