/*
 * Drives a scribble document through presses, drags, releases and Escape and checks the exact
 * Events this leaves on board 0. Pad plays the board window: it makes the recordPoint calls of a
 * gesture in order and keeps the index ranges reported back for drawing. A test sets the tool
 * fields on the document first, then makes its gestures, then compares the board as Rows of kind,
 * point and phase. Tests about frames, Undo and Kill also lay down sound chunks around the
 * gestures, because the frame an Event gets depends on how much sound the board holds at that
 * moment.
 */
#include "fakehosts.h"
#include "soundfill.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace mirvane {
namespace {

using test::addSound;
using test::DocFixture;
using test::soundOf;

constexpr int N = EVENTPHASE_NONE;
constexpr int D = EVENTPHASE_DOWN;
constexpr int G = EVENTPHASE_DRAG;
constexpr int U = EVENTPHASE_UP;

constexpr int PEN = EVENTKIND_PEN;
constexpr int TPEN = EVENTKIND_THICKPEN;
constexpr int LINE = EVENTKIND_LINE;
constexpr int TLINE = EVENTKIND_THICKLINE;
constexpr int CIRC = EVENTKIND_CIRCLE;
constexpr int TCIRC = EVENTKIND_THICKCIRCLE;
constexpr int GRID = EVENTKIND_GRID;
constexpr int ERASE = EVENTKIND_ERASE;
constexpr int PTR = EVENTKIND_POINTER;
constexpr int START = EVENTKIND_LINESTART;
constexpr int ANCH = EVENTKIND_ANCHOR;
constexpr int IMG = EVENTKIND_IMAGE;

// One Event as the sequences are written down: kind, point, phase.
struct Row {
    int kind;
    int x;
    int y;
    int phase;
    bool operator==(const Row&) const = default;
};
using Rows = std::vector<Row>;

// Zero point and phase N match what Pad::release passes when it closes an action, so one constant
// can end the expected sequences.
const Row MARK{EVENTKIND_ENDMARK, 0, 0, N};

const char* kindName(int kind)
{
    switch (kind) {
    case PEN: return "PEN";
    case TPEN: return "THICKPEN";
    case LINE: return "LINE";
    case TLINE: return "THICKLINE";
    case CIRC: return "CIRCLE";
    case TCIRC: return "THICKCIRCLE";
    case GRID: return "GRID";
    case ERASE: return "ERASE";
    case PTR: return "POINTER";
    case START: return "LINESTART";
    case ANCH: return "ANCHOR";
    case EVENTKIND_ENDMARK: return "ENDMARK";
    case IMG: return "IMAGE";
    default: return "?";
    }
}

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// the same namespace as Row; otherwise failures would print raw bytes.
void PrintTo(const Row& r, std::ostream* os)
{
    // Indexed directly by phase, so the strings must stay in the numeric order of the EVENTPHASE
    // values. A phase outside 0 to 3 prints as "?" instead of reading past the table.
    static const char* const phases[] = {"N", "D", "G", "U"};
    *os << kindName(r.kind) << " (" << r.x << ", " << r.y << ") "
        << (r.phase >= 0 && r.phase <= 3 ? phases[r.phase] : "?");
}

// Keeps four fields of an Event and drops the rest. Tests about frame, colour, picture size or
// picture ownership therefore read the Board itself.
Rows rowsOf(const Board& board)
{
    Rows rows;
    for (const Event& e : board)
        rows.push_back({e.kind, e.x, e.y, e.phase});
    return rows;
}

Rows concat(std::initializer_list<Rows> parts)
{
    Rows all;
    for (const Rows& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// The board window's side of drawing on board 0: the calls a press, a move
// with the button held and a release make, and the ranges they would draw.
struct Pad : DocFixture {
    // A press is two calls, D and then G at the same point, which is why the expected strokes
    // repeat their first point: press(1, 2) gives {PEN, 1, 2, D}, {PEN, 1, 2, G}. When D returns
    // false, as for a circle's centre or a first corner, nothing was appended and the G call must
    // not follow.
    void press(int x, int y)
    {
        if (!doc.canEdit(0))
            return;
        int first = -1;
        int last = -1;
        if (!doc.recordPoint(0, D, x, y, -1, &first, &last))
            return;
        drawn.emplace_back(first, last);
        if (doc.recordPoint(0, G, x, y, -1, &first, &last))
            drawn.emplace_back(first, last);
    }
    void drag(int x, int y)
    {
        if (!doc.canEdit(0))
            return;
        // Moves reach the document just for the freehand tools. With a shape tool a drag adds no
        // Events, so a shape's sequence depends on its presses and releases alone.
        if (doc.mode != PEN && doc.mode != TPEN && doc.mode != PTR)
            return;
        int first = -1;
        int last = -1;
        if (doc.recordPoint(0, G, x, y, -1, &first, &last))
            drawn.emplace_back(first, last);
    }
    void release(int x, int y)
    {
        if (!doc.canEdit(0))
            return;
        int first = -1;
        int last = -1;
        if (doc.recordPoint(0, U, x, y, -1, &first, &last))
            drawn.emplace_back(first, last);
        // The marker closes an action once no further point is awaited. shapePending has to be
        // asked after the U call, because that call can change the answer: the release of a
        // picture's second corner puts the earlier mode back. The marker passes null for the
        // range, so it adds nothing to drawn.
        if (!doc.shapePending(0))
            doc.recordPoint(0, N, 0, 0, EVENTKIND_ENDMARK, nullptr, nullptr);
    }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }
    // Returns whether finishing the shape reported a range to draw. False does not mean that
    // nothing happened: a lone start point or centre is still given up and its idle flag goes back
    // to 1.
    bool escape()
    {
        if (!doc.canEdit(0))
            return false;
        int first = -1;
        int last = -1;
        if (!doc.finishPendingShape(0, &first, &last))
            return false;
        drawn.emplace_back(first, last);
        return true;
    }
    Rows events() const { return rowsOf(doc.boards[0]); }
    const Board& board() const { return doc.boards[0]; }
    // Sound of n chunks on board 0, with the play head at its end.
    void soundTo(int n)
    {
        // n is the total wanted, not the number to add: soundTo(2) followed by soundTo(3) adds one
        // chunk. It must not be less than what the board already holds. Moving the play head to
        // the end afterwards is needed because a stopped document can be edited only there.
        addSound(*doc.audio, 0, n - doc.audio->boardChunkCount(), 1);
        doc.boardPosition[0] = doc.audio->boardChunkCount();
    }

    // Inclusive index pairs into the board, one for each recordPoint or Escape that reported
    // success, in call order. Tests index into it, so an extra call in press or release shifts
    // their positions.
    std::vector<std::pair<int, int>> drawn;
};

std::shared_ptr<QImage> makePicture()
{
    return std::make_shared<QImage>(8, 6, QImage::Format_RGB32);
}

TEST(EventRecording, EveryToolWritesItsActionAsTheFixedSequence)
{
    using Setup = std::function<void(CScribbleDoc&)>;
    using Gesture = std::function<void(Pad&)>;
    auto lineTool = [](int kind, int series, int closed) {
        // Captures by value because the returned lambda is stored in the case table and runs after
        // lineTool's parameters are gone.
        return [=](CScribbleDoc& d) {
            d.mode = kind;
            d.series = series;
            d.closed = closed;
        };
    };
    // The release point gets a U but no G of its own, so the stroke has three G rows: the repeated
    // press and the two drags.
    auto stroke = [](Pad& p) {
        p.press(1, 2);
        p.drag(3, 4);
        p.drag(5, 6);
        p.release(7, 8);
    };
    auto series3 = [](Pad& p) {
        p.click(10, 10);
        p.click(50, 10);
        p.click(50, 40);
        p.escape();
    };
    // Nine rows and no marker: in a series the next point stays pending after each release, so the
    // marker waits for Escape. The first point's D is a START; its G and U already carry the line
    // kind.
    const Rows seriesRows = {
        {START, 10, 10, D}, {LINE, 10, 10, G}, {LINE, 10, 10, U},
        {LINE, 50, 10, D},  {LINE, 50, 10, G}, {LINE, 50, 10, U},
        {LINE, 50, 40, D},  {LINE, 50, 40, G}, {LINE, 50, 40, U},
    };
    struct Case {
        const char* name;
        Setup setup;
        Gesture gesture;
        Rows expected;
    };
    const std::vector<Case> cases = {
        {"pen stroke", [](CScribbleDoc& d) { d.mode = PEN; }, stroke,
         {{PEN, 1, 2, D}, {PEN, 1, 2, G}, {PEN, 3, 4, G}, {PEN, 5, 6, G}, {PEN, 7, 8, U}, MARK}},
        {"thick pen stroke", [](CScribbleDoc& d) { d.mode = TPEN; }, stroke,
         {{TPEN, 1, 2, D}, {TPEN, 1, 2, G}, {TPEN, 3, 4, G}, {TPEN, 5, 6, G}, {TPEN, 7, 8, U}, MARK}},
        {"pointer gesture", [](CScribbleDoc& d) { d.mode = PTR; }, stroke,
         {{PTR, 1, 2, D}, {PTR, 1, 2, G}, {PTR, 3, 4, G}, {PTR, 5, 6, G}, {PTR, 7, 8, U}, MARK}},
        {"individual segment", lineTool(LINE, 0, 0),
         [](Pad& p) {
             // With series 0 the second click completes the segment, so its release writes the
             // marker without an Escape. After the first click the end point is still awaited and
             // no marker appears.
             p.click(10, 10);
             p.click(50, 10);
         },
         {{START, 10, 10, D}, {LINE, 10, 10, G}, {LINE, 10, 10, U},
          {LINE, 50, 10, D}, {LINE, 50, 10, G}, {LINE, 50, 10, U}, MARK}},
        {"thick individual segment", lineTool(TLINE, 0, 0),
         [](Pad& p) {
             p.click(10, 10);
             p.click(50, 10);
         },
         {{START, 10, 10, D}, {TLINE, 10, 10, G}, {TLINE, 10, 10, U},
          {TLINE, 50, 10, D}, {TLINE, 50, 10, G}, {TLINE, 50, 10, U}, MARK}},
        {"series then Escape", lineTool(LINE, 1, 0), series3, concat({seriesRows, {MARK}})},
        {"closed series then Escape", lineTool(LINE, 1, 1), series3,
         concat({seriesRows, {{LINE, 10, 10, D}, {LINE, 10, 10, U}, MARK}})},
        {"circle by click", [](CScribbleDoc& d) { d.mode = CIRC; },
         [](Pad& p) {
             // The first click only leaves the U of its release. The second fixes the radius as a
             // distance from the centre: offsets 3 and 4 give 5, so the anchor is at x 100 + 5 =
             // 105, and it must come just before the centre's D.
             p.click(100, 100);
             p.click(103, 104);
         },
         {{CIRC, 100, 100, U}, {ANCH, 105, 100, D}, {CIRC, 100, 100, D},
          {CIRC, 103, 104, G}, {CIRC, 103, 104, U}, MARK}},
        {"thick circle by click",
         [](CScribbleDoc& d) {
             d.mode = CIRC;
             // Thickness shows in the centre's D alone, which becomes TCIRC. The U of the first
             // click and the closing G and U stay CIRC.
             d.circleThick = 1;
         },
         [](Pad& p) {
             p.click(100, 100);
             p.click(103, 104);
         },
         {{CIRC, 100, 100, U}, {ANCH, 105, 100, D}, {TCIRC, 100, 100, D},
          {CIRC, 103, 104, G}, {CIRC, 103, 104, U}, MARK}},
        {"circle with fixed radius 10",
         [](CScribbleDoc& d) {
             d.mode = CIRC;
             // A fixed radius makes one click enough, so there is no leading U row and the marker
             // follows at once. The expected anchor is 20 to the right of the centre, x 50 + 20 =
             // 70.
             d.fixedRadius = 10;
         },
         [](Pad& p) { p.click(50, 60); },
         {{ANCH, 70, 60, D}, {CIRC, 50, 60, D}, {CIRC, 50, 60, G}, {CIRC, 50, 60, U}, MARK}},
        {"erase rectangle", [](CScribbleDoc& d) { d.mode = ERASE; },
         [](Pad& p) {
             // The first corner reappears as an anchor when the second is pressed, so the two rows
             // ANCH (10, 20) and ERASE (200, 150) with phase D together hold the whole rectangle.
             p.click(10, 20);
             p.click(200, 150);
         },
         {{ERASE, 10, 20, U}, {ANCH, 10, 20, D}, {ERASE, 200, 150, D},
          {ERASE, 200, 150, G}, {ERASE, 200, 150, U}, MARK}},
        {"grid of one cell", [](CScribbleDoc& d) { d.mode = GRID; },
         [](Pad& p) {
             // Each grid line takes four rows: anchor D and U at one end, LINE D and U at the
             // other. Verticals come first, then horizontals. The very last U is left out, and the
             // G and U of the second click follow as GRID rows.
             p.click(0, 0);
             p.click(10, 20);
         },
         {{GRID, 0, 0, U},
          {ANCH, 0, 0, D}, {ANCH, 0, 0, U}, {LINE, 0, 20, D}, {LINE, 0, 20, U},
          {ANCH, 10, 0, D}, {ANCH, 10, 0, U}, {LINE, 10, 20, D}, {LINE, 10, 20, U},
          {ANCH, 0, 0, D}, {ANCH, 0, 0, U}, {LINE, 10, 0, D}, {LINE, 10, 0, U},
          {ANCH, 0, 20, D}, {ANCH, 0, 20, U}, {LINE, 10, 20, D},
          {GRID, 10, 20, G}, {GRID, 10, 20, U}, MARK}},
        {"picture",
         [](CScribbleDoc& d) {
             d.pendingImage = makePicture();
             d.modeBeforeImage = PEN;
             d.mode = IMG;
         },
         [](Pad& p) {
             // Neither the first corner nor any release leaves a row here. The second press writes
             // the single IMG row and the second release adds just the marker.
             p.click(10, 20);
             p.click(110, 70);
         },
         {{IMG, 10, 20, D}, MARK}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new document for each case keeps the mode, idle flags and pending picture of one
        // gesture from reaching the next.
        Pad pad;
        c.setup(pad.doc);
        c.gesture(pad);
        EXPECT_EQ(pad.events(), c.expected);
        EXPECT_FALSE(pad.doc.shapePending(0));
    }
}

TEST(EventRecording, TheCircleRangeToDrawIsTheCentreOnly)
{
    Pad pad;
    pad.doc.mode = CIRC;
    pad.click(100, 100);
    pad.press(103, 104);
    // The radius anchor at 1 draws nothing; the centre at 2 draws the circle.
    ASSERT_FALSE(pad.drawn.empty());
    // Entry 0 is the range {0, 0} of the first release's U. The second press then appends the
    // anchor at 1 and the centre at 2, and its D call reports only the latter.
    EXPECT_EQ(pad.drawn[1], (std::pair{2, 2}));
}

// Two columns and one row need 3 vertical and 2 horizontal lines. At four Events a line that is
// 20, and leaving out the last U gives 19, at indices 1 to 19 after the first click's U.
TEST(EventRecording, TwoByOneGridHasNineteenEventsAndNoLastUp)
{
    Pad pad;
    pad.doc.mode = GRID;
    pad.doc.gridColumns = 2;
    pad.doc.gridRows = 1;
    pad.click(0, 0);
    pad.click(100, 50);
    const Rows grid = {
        {ANCH, 0, 0, D},   {ANCH, 0, 0, U},   {LINE, 0, 50, D},   {LINE, 0, 50, U},
        {ANCH, 50, 0, D},  {ANCH, 50, 0, U},  {LINE, 50, 50, D},  {LINE, 50, 50, U},
        {ANCH, 100, 0, D}, {ANCH, 100, 0, U}, {LINE, 100, 50, D}, {LINE, 100, 50, U},
        {ANCH, 0, 0, D},   {ANCH, 0, 0, U},   {LINE, 100, 0, D},  {LINE, 100, 0, U},
        {ANCH, 0, 50, D},  {ANCH, 0, 50, U},  {LINE, 100, 50, D},
    };
    ASSERT_EQ(grid.size(), 19u);
    EXPECT_EQ(pad.events(),
              concat({{{GRID, 0, 0, U}}, grid, {{GRID, 100, 50, G}, {GRID, 100, 50, U}, MARK}}));
    // The first release's GRID U draws nothing but is still a drawn range.
    EXPECT_EQ(pad.drawn, (std::vector<std::pair<int, int>>{{0, 0}, {1, 19}, {20, 20}, {21, 21}}));
}

TEST(EventRecording, GridLinesDivideTruncatingTowardZero)
{
    struct Case {
        BoardPoint from, to;
        std::vector<int> verticalXs;
    };
    const Case cases[] = {
        {{0, 0}, {100, 50}, {0, 50, 100}},
        {{100, 50}, {0, 0}, {100, 50, 0}},
        // 101 + (-101 * 1) / 2: rounding down would put the middle line at 50.
        {{101, 0}, {0, 50}, {101, 51, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y);
        Pad pad;
        pad.doc.mode = GRID;
        pad.doc.gridColumns = 2;
        pad.doc.gridRows = 1;
        pad.click(c.from.x, c.from.y);
        pad.click(c.to.x, c.to.y);
        const Rows rows = pad.events();
        std::vector<int> xs;
        for (int i = 0; i < 3; ++i) {
            // Row 0 is the first click's GRID U. Each vertical then takes four rows with its LINE
            // D at offset 2, so the three lines are read at 3, 7 and 11.
            const Row& line = rows[static_cast<std::size_t>(1 + 4 * i + 2)];
            EXPECT_EQ(line.kind, LINE);
            EXPECT_EQ(line.phase, D);
            xs.push_back(line.x);
        }
        EXPECT_EQ(xs, c.verticalXs);
    }
}

// Cells are 50 by 50, so the centres are (25, 25) and (75, 25), and radius 5 puts the anchors at x
// 30 and 80. circleThick is set on purpose: the lattice must still come out as CIRC, not TCIRC.
TEST(EventRecording, LatticeIsOneThinCircleACellWithoutTheLastUp)
{
    Pad pad;
    pad.doc.mode = GRID;
    pad.doc.gridColumns = 2;
    pad.doc.gridRows = 1;
    pad.doc.latticeRadius = 5;
    pad.doc.circleThick = 1;
    pad.click(0, 0);
    pad.click(100, 50);
    EXPECT_EQ(pad.events(), (Rows{{GRID, 0, 0, U},
                                  {ANCH, 30, 25, D}, {CIRC, 25, 25, D}, {CIRC, 25, 25, U},
                                  {ANCH, 80, 25, D}, {CIRC, 75, 25, D},
                                  {GRID, 100, 50, G}, {GRID, 100, 50, U}, MARK}));
}

// The expected barbs fit a length of 20 at 30 degrees to the line: 20 * cos 30 is 17.32, so the
// end barbs lie at x 82.68, cut to 82, and the start barbs at 17, both 10 off the line. With
// arrowheads the end point also gets a U before the first barb, which a plain segment does not
// have.
TEST(EventRecording, ArrowheadsFollowTheEndPointAndOptionallyTheStart)
{
    const Rows start = {{START, 0, 0, D}, {LINE, 0, 0, G}, {LINE, 0, 0, U}, {LINE, 100, 0, D}, {LINE, 100, 0, U}};
    const Rows headAtEnd = {{LINE, 82, -10, D}, {LINE, 82, -10, U}, {ANCH, 100, 0, D}, {ANCH, 100, 0, U},
                            {LINE, 82, 10, D},  {LINE, 82, 10, U},  {ANCH, 100, 0, D}};
    const Rows headAtStart = {{ANCH, 17, -10, D}, {LINE, 17, -10, U}, {LINE, 0, 0, D}, {LINE, 0, 0, U},
                              {LINE, 17, 10, D},  {LINE, 17, 10, U},  {ANCH, 100, 0, D}, {LINE, 100, 0, U}};
    const Rows end = {{LINE, 100, 0, G}, {LINE, 100, 0, U}, MARK};
    struct Case {
        int arrowheads;
        Rows expected;
    };
    const Case cases[] = {
        {1, concat({start, headAtEnd, end})},
        {2, concat({start, headAtStart, headAtEnd, end})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arrowheads);
        Pad pad;
        pad.doc.mode = LINE;
        pad.doc.series = 0;
        pad.doc.arrowheads = c.arrowheads;
        pad.click(0, 0);
        pad.click(100, 0);
        EXPECT_EQ(pad.events(), c.expected);
        // The end press draws from its end point through the last anchor.
        const int lastAnchor = static_cast<int>(c.expected.size()) - 4;
        // Entries 0 to 2 belong to the first click's D, G and U, so entry 3 is the second press.
        // Its range starts at row 3, the end point's D.
        EXPECT_EQ(pad.drawn[3], (std::pair{3, lastAnchor}));
    }
}

TEST(EventRecording, ArrowheadBarbsAreTruncatedTowardZero)
{
    struct Case {
        BoardPoint end, q1, q2;
    };
    const Case cases[] = {
        {{100, 0}, {82, -10}, {82, 10}},
        {{-100, 0}, {-82, 10}, {-82, -10}},  // -82.68: flooring would give -83
        {{30, 40}, {27, 20}, {11, 32}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.end.x << "," << c.end.y);
        Pad pad;
        pad.doc.mode = LINE;
        pad.doc.series = 0;
        pad.doc.arrowheads = 1;
        pad.click(0, 0);
        pad.click(c.end.x, c.end.y);
        const Rows rows = pad.events();
        ASSERT_GE(rows.size(), 10u);
        // Rows 0 to 4 are the segment up to the end point's U. The first barb's D is therefore at
        // 5, and after its U and the anchor's D and U the second barb's D is at 9.
        EXPECT_EQ(rows[5], (Row{LINE, c.q1.x, c.q1.y, D}));
        EXPECT_EQ(rows[9], (Row{LINE, c.q2.x, c.q2.y, D}));
    }
}

// A segment from a point to itself has no direction for barbs. Even with arrowheads 2 the rows
// must equal those of a plain segment, without the extra U that normally leads into a head.
TEST(EventRecording, ZeroLengthSegmentGetsNoArrowheadsAndNoExtraUp)
{
    Pad pad;
    pad.doc.mode = LINE;
    pad.doc.series = 0;
    pad.doc.arrowheads = 2;
    pad.click(5, 5);
    pad.click(5, 5);
    EXPECT_EQ(pad.events(), (Rows{{START, 5, 5, D}, {LINE, 5, 5, G}, {LINE, 5, 5, U},
                                  {LINE, 5, 5, D}, {LINE, 5, 5, G}, {LINE, 5, 5, U}, MARK}));
}

// Each point is aligned to the previous placed point, not to the previous click. Vertical first:
// (50, 80) keeps x 10 and becomes (10, 80). Then horizontal: (90, 30) keeps y 80 and becomes (90,
// 80). Then vertical again: (20, 70) becomes (90, 70).
TEST(EventRecording, VerticalAlignmentAlternatesAlongASeriesAndEscapeRestoresIt)
{
    Pad pad;
    pad.doc.mode = LINE;
    pad.doc.series = 1;
    pad.doc.closed = 0;
    pad.doc.alignment = pad.doc.alignmentChosen = 1;
    pad.click(10, 10);
    pad.click(50, 80);
    pad.click(90, 30);
    pad.click(20, 70);
    pad.escape();
    // Only the placed points are aligned; their repeat and release copies
    // keep the point that was clicked.
    EXPECT_EQ(pad.events(), (Rows{{START, 10, 10, D}, {LINE, 10, 10, G}, {LINE, 10, 10, U},
                                  {LINE, 10, 80, D}, {LINE, 50, 80, G}, {LINE, 50, 80, U},
                                  {LINE, 90, 80, D}, {LINE, 90, 30, G}, {LINE, 90, 30, U},
                                  {LINE, 90, 70, D}, {LINE, 20, 70, G}, {LINE, 20, 70, U}, MARK}));
    EXPECT_EQ(pad.doc.alignment, 1);
}

TEST(EventRecording, ClosingSegmentIsTheRangeEscapeReportsToDraw)
{
    Pad pad;
    pad.doc.mode = LINE;
    pad.doc.series = 1;
    pad.doc.closed = 1;
    pad.doc.arrowheads = 1;
    pad.click(10, 10);
    pad.click(50, 10);
    // The count before Escape is the index of the first Event that Escape appends, which is where
    // the closing segment has to start.
    const int closingAt = pad.board().count();
    EXPECT_TRUE(pad.escape());
    const Rows rows = pad.events();
    const int n = static_cast<int>(rows.size());
    // Closing end point, its UP copy, the barbs ending in an anchor, the
    // closing release and the marker.
    EXPECT_EQ(rows[static_cast<std::size_t>(closingAt)], (Row{LINE, 10, 10, D}));
    EXPECT_EQ(pad.drawn.back(), (std::pair{closingAt, n - 3}));
    EXPECT_EQ(rows[static_cast<std::size_t>(n - 3)], (Row{ANCH, 10, 10, D}));
    EXPECT_EQ(rows[static_cast<std::size_t>(n - 2)], (Row{LINE, 10, 10, U}));
    EXPECT_EQ(rows.back(), MARK);
    EXPECT_EQ(pad.doc.seriesIdle, 1);
}

// There is no segment to close, so even with closed set nothing is appended and no range is
// reported. The series must still become idle, or the next click would continue from the abandoned
// point.
TEST(EventRecording, EscapeWithOnlyAStartPointWritesNoMarker)
{
    Pad pad;
    pad.doc.mode = LINE;
    pad.doc.series = 1;
    pad.doc.closed = 1;
    pad.click(10, 10);
    EXPECT_FALSE(pad.escape());
    EXPECT_EQ(pad.events(), (Rows{{START, 10, 10, D}, {LINE, 10, 10, G}, {LINE, 10, 10, U}}));
    EXPECT_EQ(pad.doc.seriesIdle, 1);
}

TEST(EventRecording, EscapeDropsCentreAndCornerButKeepsAWaitingPicture)
{
    Pad pad;
    pad.doc.mode = CIRC;
    pad.click(100, 100);
    ASSERT_TRUE(pad.doc.shapePending(0));
    pad.escape();
    EXPECT_EQ(pad.doc.circleIdle, 1);

    pad.doc.pendingImage = makePicture();
    pad.doc.modeBeforeImage = PEN;
    pad.doc.mode = IMG;
    pad.click(300, 300);
    pad.escape();
    EXPECT_EQ(pad.doc.cornerIdle, 1);
    EXPECT_EQ(pad.doc.mode, IMG);
    EXPECT_NE(pad.doc.pendingImage, nullptr);
    // The next two presses place it with a fresh first corner.
    pad.click(10, 20);
    // Had the corner at (300, 300) survived, the click at (10, 20) would already have placed the
    // picture and this one would be a pen stroke, leaving a PEN row second from the end. Rows are
    // counted from the end because the dropped circle's U is still on the board.
    pad.click(30, 50);
    const Rows rows = pad.events();
    EXPECT_EQ(rows[rows.size() - 2], (Row{IMG, 10, 20, D}));
    EXPECT_EQ(pad.doc.mode, PEN);
}

// All four orders span the same rectangle, so each must give the smaller x and y, (100, 50), with
// width 300 - 100 = 200 and height 200 - 50 = 150.
TEST(EventRecording, PictureTakesTheTopLeftCornerWhicheverCornerComesFirst)
{
    const BoardPoint orders[][2] = {
        {{100, 50}, {300, 200}},
        {{300, 200}, {100, 50}},
        {{300, 50}, {100, 200}},
        {{100, 200}, {300, 50}},
    };
    for (const auto& corners : orders) {
        SCOPED_TRACE(testing::Message() << corners[0].x << "," << corners[0].y << " first");
        Pad pad;
        auto picture = makePicture();
        std::weak_ptr<QImage> alive = picture;
        // Moved, not copied: a local owner left behind would keep the picture alive and the
        // expired() check at the end would fail.
        pad.doc.pendingImage = std::move(picture);
        pad.doc.modeBeforeImage = LINE;
        pad.doc.mode = IMG;
        pad.click(corners[0].x, corners[0].y);
        pad.press(corners[1].x, corners[1].y);
        EXPECT_EQ(pad.doc.pendingImage, nullptr);
        EXPECT_EQ(pad.doc.mode, IMG);  // back only on the release
        pad.release(corners[1].x, corners[1].y);
        EXPECT_EQ(pad.doc.mode, LINE);
        ASSERT_EQ(pad.events(), (Rows{{IMG, 100, 50, D}, MARK}));
        const Event& e = pad.board()[0];
        EXPECT_EQ(e.width, 200);
        EXPECT_EQ(e.height, 150);
        EXPECT_EQ(e.imageReleased, 0);
        EXPECT_TRUE(e.image.owns());
        EXPECT_EQ(e.image.get(), alive.lock());
        // The board's copy is the picture's only owner.
        pad.doc.boards[0].removeAll();
        EXPECT_TRUE(alive.expired());
    }
}

// The frame is the number of chunks on the board when the call is made, not when the gesture
// began. Press at 2 chunks gives D and G; drag, release and marker at 3 give three more; the
// fixed-radius circle at 5 gives anchor, D, G, U and marker, ten Events in all.
TEST(EventRecording, EventsCarryTheFrameAndColourOfTheirCall)
{
    Pad pad;
    pad.doc.transportState = DOCSTATE_RECORD;
    pad.doc.color = 4;
    addSound(*pad.doc.audio, 0, 2, 1);
    pad.press(1, 1);
    addSound(*pad.doc.audio, 0, 1, 1);
    pad.drag(2, 2);
    pad.release(2, 2);
    pad.doc.mode = CIRC;
    pad.doc.fixedRadius = 3;
    addSound(*pad.doc.audio, 0, 2, 1);
    pad.click(9, 9);
    std::vector<int> frames;
    std::vector<int> colours;
    for (const Event& e : pad.board()) {
        frames.push_back(e.frame);
        colours.push_back(e.color);
    }
    EXPECT_EQ(frames, (std::vector<int>{2, 2, 3, 3, 3, 5, 5, 5, 5, 5}));
    EXPECT_EQ(colours, std::vector<int>(10, 4));
}

TEST(EventRecording, OnlyAppendingMarksTheLectureModifiedAndTheGridDoesNotItself)
{
    Pad pad;
    CScribbleDoc& doc = pad.doc;
    doc.mode = CIRC;
    EXPECT_FALSE(doc.recordPoint(0, D, 100, 100));  // centre only
    EXPECT_FALSE(pad.host.modified);
    EXPECT_TRUE(doc.recordPoint(0, U, 100, 100));
    EXPECT_TRUE(pad.host.modified);

    // Gives up the centre placed above, so that the grid starts from a document with nothing
    // pending.
    doc.circleIdle = 1;
    doc.mode = GRID;
    doc.recordPoint(0, D, 0, 0);
    doc.recordPoint(0, U, 0, 0);
    pad.host.modified = false;
    int first = -1;
    int last = -1;
    EXPECT_TRUE(doc.recordPoint(0, D, 10, 10, -1, &first, &last));
    // One cell has 2 + 2 lines of four Events, less the last U: 15. The range is inclusive, hence
    // the + 1.
    EXPECT_EQ(last - first + 1, 15);
    EXPECT_FALSE(pad.host.modified);
    EXPECT_TRUE(doc.recordPoint(0, G, 10, 10));
    EXPECT_TRUE(pad.host.modified);
}

// While recording, the play head does not matter: position 0 with 3 chunks can still be drawn on.
// When stopped it must equal the chunk count, and during playback even that is not enough.
TEST(EventRecording, DrawingIsAllowedWhileRecordingOrStoppedAtTheEnd)
{
    struct Case {
        const char* name;
        int state;
        int position;
        bool canEdit;
    };
    const Case cases[] = {
        {"recording", DOCSTATE_RECORD, 0, true},
        {"stopped at the end", DOCSTATE_STOP, 3, true},
        {"stopped before the end", DOCSTATE_STOP, 1, false},
        {"playing at the end", DOCSTATE_PLAY, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pad pad;
        addSound(*pad.doc.audio, 0, 3, 1);
        pad.doc.transportState = c.state;
        pad.doc.boardPosition[0] = c.position;
        pad.doc.mode = CIRC;
        // An idle flag of 0 means a shape is waiting. With the centre pending in every case,
        // shapePending can differ only through canEdit, so it must also be false where drawing is
        // refused.
        pad.doc.circleIdle = 0;
        EXPECT_EQ(pad.doc.canEdit(0), c.canEdit);
        EXPECT_EQ(pad.doc.shapePending(0), c.canEdit);
    }
    // Numbers of boards not in use are refused, never indexed.
    Pad pad;
    EXPECT_FALSE(pad.doc.canEdit(-1));
    EXPECT_FALSE(pad.doc.canEdit(1));
    EXPECT_FALSE(pad.doc.recordPoint(1, D, 0, 0));
    EXPECT_FALSE(pad.doc.recordPoint(MAX_BOARDS, N, 0, 0, EVENTKIND_ENDMARK));
    EXPECT_TRUE(pad.doc.boards[1].isEmpty());
}

// The pen and pointer rows set all three waiting flags and still expect false, while the shape
// rows set just their own and expect true. Grid, eraser and picture share cornerIdle.
TEST(EventRecording, OnlyTheCurrentToolsShapeCountsAsPending)
{
    struct Case {
        int mode;
        bool everythingPending;  // else only the mode's own shape is
        bool pending;
    };
    const Case cases[] = {
        {PEN, true, false},   {TPEN, true, false}, {PTR, true, false},
        {LINE, false, true},  {TLINE, false, true}, {CIRC, false, true},
        {GRID, false, true},  {ERASE, false, true}, {IMG, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kindName(c.mode));
        Pad pad;
        CScribbleDoc& d = pad.doc;
        d.mode = c.mode;
        if (c.everythingPending) {
            d.seriesIdle = d.circleIdle = d.cornerIdle = 0;
        } else {
            d.seriesIdle = (c.mode == LINE || c.mode == TLINE) ? 0 : 1;
            d.circleIdle = c.mode == CIRC ? 0 : 1;
            d.cornerIdle = (c.mode == GRID || c.mode == ERASE || c.mode == IMG) ? 0 : 1;
        }
        EXPECT_EQ(d.shapePending(0), c.pending);
    }
}

// undoInCurrentFrame returns true when it removed an action and an earlier one of the same frame
// remains. Taking the frame's only action goes by way of Kill and returns false, although the
// board did change, so callers cannot read false as "nothing happened".
TEST(EventRecording, UndoTakesTheLastActionOfTheFrameThenTheFrameByWayOfKill)
{
    Pad pad;
    pad.soundTo(3);
    pad.click(1, 1);
    const Rows firstStroke = pad.events();
    pad.press(5, 5);
    pad.drag(6, 6);
    pad.release(6, 6);
    ASSERT_EQ(pad.board()[pad.board().count() - 1].frame, 3);
    pad.host.modified = false;

    EXPECT_TRUE(pad.doc.undoInCurrentFrame(0));
    EXPECT_TRUE(pad.host.modified);
    EXPECT_EQ(pad.events(), firstStroke);
    EXPECT_FALSE(pad.doc.undoInCurrentFrame(0));
    EXPECT_TRUE(pad.board().isEmpty());
    // Kill at the board's end cuts no sound.
    EXPECT_EQ(pad.doc.audio->boardChunkCount(), 3);
    EXPECT_TRUE(pad.doc.canEdit(0));
}

// The first Undo empties frame 3 and returns false. The second finds no Event there and also
// returns false, so the modified flag is what tells the two apart. The stroke at frame 2 stays,
// since Undo does not reach back past the play head's frame.
TEST(EventRecording, UndoLeavesEarlierFramesAndChangesNothingOnAnEmptyFrame)
{
    Pad pad;
    pad.soundTo(2);
    pad.click(1, 1);
    const Rows earlier = pad.events();
    pad.soundTo(3);
    pad.click(2, 2);

    EXPECT_FALSE(pad.doc.undoInCurrentFrame(0));
    EXPECT_EQ(pad.events(), earlier);
    pad.host.modified = false;
    EXPECT_FALSE(pad.doc.undoInCurrentFrame(0));
    EXPECT_EQ(pad.events(), earlier);
    EXPECT_FALSE(pad.host.modified);
    EXPECT_EQ(soundOf(*pad.doc.audio, 0), (std::vector<std::int16_t>{1, 1, 1}));
}

// Events whose frame is at or after the play head go, and the sound keeps its first position
// chunks. At 1 the stroke of frame 0 stays, leaving 4; at 2 the stroke of frame 2 still goes, as
// its frame equals the head; at 3 all 8 stay.
TEST(EventRecording, KillCutsSoundAndEventsAtThePlayHead)
{
    struct Case {
        int position;
        int eventsLeft;
    };
    // A stroke at frame 0 (3 Events and a marker) and one at frame 2.
    const Case cases[] = {{0, 0}, {1, 4}, {2, 4}, {3, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        Pad pad;
        pad.doc.transportState = DOCSTATE_RECORD;
        pad.click(1, 1);
        addSound(*pad.doc.audio, 0, 2, 5);
        pad.click(2, 2);
        addSound(*pad.doc.audio, 0, 1, 6);
        pad.doc.transportState = DOCSTATE_STOP;
        pad.doc.boardPosition[0] = c.position;
        pad.host.modified = false;

        pad.doc.killFromCurrentFrame(0);
        EXPECT_EQ(pad.board().count(), c.eventsLeft);
        // Only a Kill at the very end removes nothing.
        EXPECT_EQ(pad.host.modified, c.position < 3);
        const std::vector<std::int16_t> all{5, 5, 6};
        EXPECT_EQ(soundOf(*pad.doc.audio, 0),
                  std::vector<std::int16_t>(all.begin(), all.begin() + c.position));
        // The sound now ends at the play head, so the stopped board can be drawn on again at once.
        EXPECT_TRUE(pad.doc.canEdit(0));
    }
}

TEST(EventRecording, CorrectionsDoNothingUnlessStopped)
{
    for (int state : {DOCSTATE_PLAY, DOCSTATE_RECORD}) {
        SCOPED_TRACE(state);
        Pad pad;
        pad.click(1, 1);
        addSound(*pad.doc.audio, 0, 2, 1);
        pad.doc.transportState = state;
        const Rows before = pad.events();
        pad.doc.killFromCurrentFrame(0);
        EXPECT_FALSE(pad.doc.undoInCurrentFrame(0));
        EXPECT_EQ(pad.events(), before);
        EXPECT_EQ(pad.doc.audio->boardChunkCount(), 2);
    }
    // Stopped before the end: Undo does not apply either.
    Pad pad;
    // Drawn with no sound on the board, so the stroke is at frame 0. The two chunks added next
    // leave the head at 0, short of the end. Kill would work from there, but Undo needs the head
    // at the end.
    pad.click(1, 1);
    addSound(*pad.doc.audio, 0, 2, 1);
    EXPECT_FALSE(pad.doc.undoInCurrentFrame(0));
    EXPECT_EQ(pad.board().count(), 4);
}

}  // namespace
}  // namespace mirvane
