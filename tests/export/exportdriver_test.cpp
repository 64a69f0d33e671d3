/*
 * Exports small lectures to SWF movies, reads the written file back into tags, and compares tags,
 * depths, coordinates, sound bytes and button actions with values worked out by hand. A test fills
 * the fixture's doc with sound and events, then either lets exportMovie() do the whole run or
 * calls start(), exportStep() and finish() itself to look at the state in between. That state, in
 * the animation namespace, is global and holds one export at a time, so each export must be
 * finished or cancelled before the next begins. The last tests check the size limits, the proposed
 * name and the order checks without reading a movie.
 */
#include "export/exportlimits.h"
#include "tests/export/exportfixture.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>

#include <climits>
#include <map>
#include <set>

#include <lame/lame.h>

using namespace mirvane;
using namespace mirvane::test;

namespace {

using ExportDriver = ExportFixture;

// SWF tag codes as they stand in the file. The tests compare whole sequences of them, so the order
// in which the exporter emits tags within a frame is part of what is checked.
constexpr int SHOW_FRAME = 1, DEFINE_SHAPE3 = 32, PLACE_OBJECT2 = 26, REMOVE_OBJECT2 = 28, DO_ACTION = 12,
              BLOCK = 19, HEAD = 45, BACKGROUND = 9, BUTTON = 34, JPEG2 = 21;

// Decodes the buttons in the order their tags stand in the movie. Tests index the result by
// position: jump markers for boards 1 and up come first, then the seek bar, then the four stop and
// play buttons.
std::vector<Button> buttonsOf(const Movie& m)
{
    std::vector<Button> buttons;
    for (const Tag* t : m.withCode(BUTTON))
        buttons.push_back(readDefineButton2(*t));
    return buttons;
}

// A board without sound still takes one frame, the one past its last chunk, so zero chunks give a
// movie of exactly one frame.
TEST_F(ExportDriver, OneSilentBoardIsAOneFrameMovieThatStops)
{
    const Movie m = exportMovie();
    EXPECT_EQ(m.signature, "FWS");
    EXPECT_EQ(m.version, 4);
    // Board units become twips by a factor of 5. The height of 7800 leaves a strip below the 7500
    // mark for the controls. 10000 needs 14 bits and a sign bit, hence nbits 15, and the rate is
    // 8.8 fixed point, so 10 << 8 means 10 frames a second.
    EXPECT_EQ(m.frame.xMax, 10000);
    EXPECT_EQ(m.frame.yMax, 7800);
    EXPECT_EQ(m.frame.nbits, 15);
    EXPECT_EQ(m.rate, 10 << 8);
    EXPECT_EQ(m.frameCount, 1);
    const auto frames = m.frames();
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<int> shapeAndPlace = {DEFINE_SHAPE3, PLACE_OBJECT2};
    const std::vector<int> control = {DEFINE_SHAPE3, PLACE_OBJECT2, BUTTON, PLACE_OBJECT2};
    // The fixed opening of a movie: background, sound head, then the arrow's shape, its placement
    // and its first move. The controls are appended below in the order they are emitted, and the
    // frame's sound block comes only after all of them.
    std::vector<int> expected = {BACKGROUND, HEAD, DEFINE_SHAPE3, PLACE_OBJECT2, PLACE_OBJECT2};
    expected.insert(expected.end(), control.begin(), control.end());              // seek bar
    expected.insert(expected.end(), shapeAndPlace.begin(), shapeAndPlace.end());  // progress marker
    for (int i = 0; i < 4; ++i)                                                   // stop and play
        expected.insert(expected.end(), control.begin(), control.end());
    expected.insert(expected.end(), {DO_ACTION, BLOCK, PLACE_OBJECT2, PLACE_OBJECT2, SHOW_FRAME});
    EXPECT_EQ(codesOf(frames[0]), expected);
    EXPECT_EQ(m.tags.back().code, 0);

    // A movie of one frame needs a single Stop action (0x07), or a player would loop it.
    const auto stop = readDoAction(*m.withCode(DO_ACTION)[0]);
    ASSERT_EQ(stop.size(), 1u);
    EXPECT_EQ(stop[0].code, 0x07);
    EXPECT_EQ(m.withCode(BACKGROUND)[0]->body, (std::vector<std::uint8_t>{255, 255, 255}));
    // The arrow is character 1, placed at 60000 and moved to (4000, 3000) board units at once.
    const auto places = placesIn(frames[0]);
    EXPECT_EQ(readDefineShape3(*m.withCode(DEFINE_SHAPE3)[0]).id, 1);
    EXPECT_EQ(places[0].depth, 60000);
    EXPECT_EQ(places[0].characterId, 1);
    EXPECT_FALSE(places[0].move);
    EXPECT_TRUE(places[1].move);
    EXPECT_EQ(places[1].matrix->translateX, 20000);
    EXPECT_EQ(places[1].matrix->translateY, 15000);

    // No board markers: the seek bar's is the first button; N = 1, N - 1 = 0.
    const auto buttons = buttonsOf(m);
    // Five buttons are the seek bar and the four stop and play buttons. Board 0 gets no jump
    // marker, so a lecture of one board has none at all.
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(pushedStrings(buttons[0].actions),
              (std::vector<std::string>{"targetframe", "1", "1", "_level0", "20", "25", "420", "targetframe",
                                        "targetframe", "0", "0", "stopped"}));
}

// Follows one small timeline through everything derived from it. With 3 and 2 chunks the total is
// (3 + 1) + 30 + (2 + 1) = 37 frames, and 37 then returns in the marker positions, the jump target
// and the seek script.
TEST_F(ExportDriver, TwoBoardsLayOutTheTimelineAndTheControls)
{
    addSound(*doc.audio, 0, 3, 100);
    addSound(*doc.audio, 1, 2, 200);
    doc.boardCount = 2;
    ASSERT_TRUE(start());
    // Board 0's three chunks, one frame past them and the 30-frame gap; board 1's two and one past.
    EXPECT_EQ(animation::_anim_total, 37);
    // Start frames count from 0: board 1 begins after 3 + 1 + 30 = 34 frames. These are read
    // between start() and finish(), while the export is still active.
    EXPECT_EQ(animation::_anim_board_start, (std::vector<int>{0, 34}));
    finish();
    const Movie m = readMovieFile(path().toStdString());
    EXPECT_EQ(m.frameCount, 37);
    EXPECT_EQ(m.frames().size(), 37u);

    // Board 1's marker: apex at 34 * 8400 / 37 + 500, under the bar, shown by its button alone at depth 2.
    const auto frame0 = m.frames()[0];
    const auto shapes = shapesIn(frame0);
    ASSERT_GE(shapes.size(), 2u);
    // shapes[0] is the arrow, so the first jump marker is shapes[1].
    const Shape& marker = shapes[1];
    // Integer division throughout: 34 * 8400 = 285600, divided by 37 gives 7718, and adding the
    // bar's left edge at 500 gives 8218.
    EXPECT_EQ(marker.records[0].moveX, 8218);
    EXPECT_EQ(marker.records[0].moveY, 7700);
    EXPECT_EQ(marker.records[0].fill0, 2);
    EXPECT_EQ(marker.records[0].line, 3);
    const auto places = placesIn(frame0);
    EXPECT_FALSE(std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.characterId == marker.id; }));

    const auto buttons = buttonsOf(m);
    ASSERT_EQ(buttons.size(), 6u);
    const Button& jump = buttons[0];
    EXPECT_TRUE(jump.trackAsMenu);
    EXPECT_EQ(jump.conditions, 0x0800);
    // Zero marks the last action record of a button, so this button has a single set of actions.
    EXPECT_EQ(jump.condActionSize, 0);
    ASSERT_EQ(jump.records.size(), 4u);
    // One record for each of the states up, over, down and hit, as bits 1, 2, 4 and 8. All four
    // use the marker's own shape, so it looks the same in each state and its outline is also the
    // area that can be clicked.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(jump.records[i].states, 1 << i);
        EXPECT_EQ(jump.records[i].characterId, marker.id);
        EXPECT_EQ(jump.records[i].layer, 1);
        EXPECT_EQ(jump.records[i].matrix.translateBits, 0);
        EXPECT_FALSE(jump.records[i].matrix.hasScale);
        EXPECT_EQ(jump.records[i].cxform, 0);
    }
    ASSERT_EQ(jump.actions.size(), 5u);
    // The variable is cleared before the jump and Play comes last, so a jump made while the movie
    // is stopped sets it running again. GotoFrame counts from 0, so its operand equals board 1's
    // start frame.
    EXPECT_EQ(pushedStrings(jump.actions), (std::vector<std::string>{"stopped", "0"}));
    EXPECT_EQ(jump.actions[2].code, 0x1D);
    EXPECT_EQ(jump.actions[3].code, 0x81);
    EXPECT_EQ(jump.actions[3].frame, 34);
    EXPECT_EQ(jump.actions[4].code, 0x06);
    // places[0] and places[1] are the arrow's placement and move, so the first button placed is
    // places[2].
    EXPECT_EQ(places[2].depth, 2);
    EXPECT_EQ(places[2].characterId, jump.id);
    EXPECT_EQ(places[2].ratio, 0);
    ASSERT_TRUE(places[2].matrix.has_value());

    const Button& seek = buttons[1];
    // The script computes 1 + int(37 * (x - 25) / 420), where x is the mouse position in pixels,
    // and 25 and 420 are the bar's 500 and 8400 twips at 20 twips to the pixel. For x = 235 that
    // is 210 * 37 / 420 = 18.5, cut to 18, so the target is 19. The last two numbers are N - 1 =
    // 36, the ceiling applied to the target.
    EXPECT_EQ(pushedStrings(seek.actions),
              (std::vector<std::string>{"targetframe", "1", "37", "_level0", "20", "25", "420", "targetframe",
                                        "targetframe", "36", "36", "stopped"}));
    std::vector<int> codes;
    std::vector<int> branches;
    for (const Action& a : seek.actions) {
        codes.push_back(a.code);
        if (a.code == 0x9D)
            branches.push_back(a.branch);
    }
    EXPECT_EQ(codes, (std::vector<int>{0x96, 0x96, 0x96, 0x96, 0x96, 0x22, 0x96, 0x0B, 0x0C, 0x96, 0x0D, 0x18, 0x0A,
                                       0x1D, 0x96, 0x1C, 0x96, 0x1C, 0x96, 0x0F, 0x9D, 0x17, 0x96, 0x9F, 0x96, 0x1C,
                                       0x9D, 0x06}));
    // Branch operands count bytes from the end of the If action. The first skips Pop (1 byte) and
    // the push of "36" (3 of header, 1 of type, 3 of text), 8 in all, when the target is already
    // below 36. The second skips the one-byte Play when "stopped" is set. A change in the length
    // of the pushed number changes the first operand.
    EXPECT_EQ(branches, (std::vector<int>{8, 1}));
    // The goto itself leaves the movie standing. Whether it plays on is decided by the "stopped"
    // test after it, so seeking in a stopped movie keeps it stopped.
    EXPECT_EQ(seek.actions[23].playFlag, 0);
    // Stopping sets "stopped" to 1 and playing clears it. The seek script reads that variable, so
    // these buttons and the seek bar have to agree on its name and values.
    EXPECT_EQ(pushedStrings(buttons[2].actions), (std::vector<std::string>{"stopped", "1"}));
    EXPECT_EQ(buttons[2].actions.back().code, 0x07);
    EXPECT_EQ(pushedStrings(buttons[4].actions), (std::vector<std::string>{"stopped", "0"}));
    EXPECT_EQ(buttons[4].actions.back().code, 0x06);

    // The control buttons lie above the board markers and below the play square.
    for (const Place& p : places)
        if (p.ratio && p.depth != 2) {
            EXPECT_GT(p.depth, 2);
            EXPECT_LT(p.depth, 995);
        }

    // The progress marker in frame 18 of 37.
    const auto marker18 = placeAtDepth(m.frames()[18], 999);
    ASSERT_TRUE(marker18.has_value());
    EXPECT_TRUE(marker18->move);
    // 18 * 8400 / 37 is 4086 in whole numbers, plus the left edge at 500. The vertical offset
    // stays 0 because the marker only slides sideways.
    EXPECT_EQ(marker18->matrix->translateX, 4586);
    EXPECT_EQ(marker18->matrix->translateY, 0);
}

// A full lecture: boards of differing lengths, each with a line drawn in its
// first frame, so that the placement of each board's first drawing marks where it begins.
class HundredBoards : public ExportFixture {
protected:
    // Sound lengths run 0, 1, 2, 3 and round again, so boards without sound stand among the
    // others. The export runs for each test anew, and both tests and fixture read only the
    // finished movie.
    void SetUp() override
    {
        for (int b = 0; b < MAX_BOARDS; ++b) {
            addSound(*doc.audio, b, b % 4, static_cast<std::int16_t>(100 * b));
            add(b, 0, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10);
            add(b, 0, EVENTKIND_LINE, EVENTPHASE_DOWN, 20 + b, 20);
        }
        doc.boardCount = MAX_BOARDS;
        movie = exportMovie();
        frames = movie.frames();
    }

    Movie movie;
    // Holds pointers to tags owned by movie, so it has to be filled after movie is assigned and is
    // stale once movie changes.
    std::vector<std::vector<const Tag*>> frames;
};

// Replays the movie's display list. Depths stay occupied from frame to frame until a remove tag
// frees them, so the set lives across the whole loop and is not reset at a board's start.
TEST_F(HundredBoards, NoPlacementLandsOnAnOccupiedDepthWithoutTheMoveFlag)
{
    std::set<int> occupied;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        for (const Tag* t : frames[f]) {
            if (t->code == REMOVE_OBJECT2) {
                BitReader r(t->body);
                // The body of this remove tag begins with the depth, as 16 bits.
                occupied.erase(r.u16());
            } else if (t->code == PLACE_OBJECT2) {
                const Place p = readPlaceObject2(*t);
                if (p.move) {
                    EXPECT_TRUE(occupied.count(p.depth)) << "frame " << f << " moves empty depth " << p.depth;
                } else {
                    // insert() reports false for a depth already in the set, which is exactly the
                    // forbidden case of a new placement over a standing one.
                    EXPECT_TRUE(occupied.insert(p.depth).second)
                        << "frame " << f << " places on occupied depth " << p.depth;
                }
            }
        }
    }
}

// Finds the boards' first frames from the drawings themselves and then holds the jump targets
// against them, so an error shared by the timeline and the markers cannot cancel out.
TEST_F(HundredBoards, MarkersJumpToTheirBoardsFirstFramesAndClearTheStoppedState)
{
    std::vector<int> firstFrames;
    // Drawing depths start over on each board, so a placement at the first drawing depth occurs
    // once per board, in the frame of its first shape. The fixture draws in frame 0 of each board,
    // which makes that the board's first frame.
    for (std::size_t f = 0; f < frames.size(); ++f)
        if (placeAtDepth(frames[f], animation::ANIM_FIRST_DRAWING_DEPTH))
            firstFrames.push_back(static_cast<int>(f));
    ASSERT_EQ(firstFrames.size(), static_cast<std::size_t>(MAX_BOARDS));
    int expected = 0;
    for (int b = 0; b < MAX_BOARDS; ++b) {
        EXPECT_EQ(firstFrames[static_cast<std::size_t>(b)], expected) << "board " << b;
        // A board takes its chunks, one frame past them and the 30-frame pause. The starts
        // therefore run 0, 31, 63, 96, 130 and so on.
        expected += b % 4 + 31;
    }

    const auto buttons = buttonsOf(movie);
    // One marker for each board but the first, then the five controls. Board b's marker is thus
    // button b - 1.
    ASSERT_EQ(buttons.size(), static_cast<std::size_t>(MAX_BOARDS - 1 + 5));
    for (int b = 1; b < MAX_BOARDS; ++b) {
        SCOPED_TRACE(b);
        const auto& actions = buttons[static_cast<std::size_t>(b - 1)].actions;
        std::vector<int> codes;
        for (const Action& a : actions)
            codes.push_back(a.code);
        // Push "stopped", push "0", SetVariable, GotoFrame, Play.
        EXPECT_EQ(codes, (std::vector<int>{0x96, 0x96, 0x1D, 0x81, 0x06}));
        EXPECT_EQ(pushedStrings(actions), (std::vector<std::string>{"stopped", "0"}));
        ASSERT_EQ(actions.size(), 5u);
        EXPECT_EQ(actions[3].frame, firstFrames[static_cast<std::size_t>(b)]);
    }
}

// The marker has to be placed anew in each frame and may stand still but not go back. Standing
// still is expected when the frames outnumber the steps it can take.
TEST_F(HundredBoards, TheProgressMarkerStaysOnTheBarToTheLastFrame)
{
    // The bar runs from 500 to 500 + 8400 twips; the stop button starts at 9000.
    int last = 0;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        const auto place = placeAtDepth(frames[f], animation::ANIM_PROGRESS_DEPTH);
        ASSERT_TRUE(place.has_value()) << f;
        const int x = place->matrix->translateX;
        EXPECT_GE(x, last) << f;
        last = x;
    }
    // In the last of N frames the marker is at 500 + (N - 1) * 8400 / N, which stays short of 8900
    // for every N. It passes 8800 only if one step, 8400 / N, is under 100 twips, so the movie has
    // to be long.
    EXPECT_LT(last, 8900);
    EXPECT_GT(last, 8800);
}

// An encoder of our own with the movie's settings, fed the same frames.
class ReferenceEncoder {
public:
    ReferenceEncoder()
    {
        lame_ = lame_init();
        // Two input channels with mono output: LAME mixes them down, and encode() passes the same
        // samples for both, so the level is unchanged.
        lame_set_num_channels(lame_, 2);
        lame_set_in_samplerate(lame_, 22050);
        lame_set_brate(lame_, 32);
        lame_set_mode(lame_, MONO);
        lame_set_VBR(lame_, vbr_off);
        lame_set_quality(lame_, 5);
        // Without this LAME would put an information frame at the head of the stream, and the
        // bytes would no longer line up with the movie's blocks.
        lame_set_bWriteVbrTag(lame_, 0);
        // With the reservoir off, an MP3 frame does not borrow space from earlier ones.
        lame_set_disable_reservoir(lame_, 1);
        // Has to follow the setters: it fixes the settings, and encoding needs it done.
        lame_init_params(lame_);
    }
    // The encoder handle is owned by this object alone.
    ~ReferenceEncoder() { lame_close(lame_); }
    // Reads CHUNK_SAMPLES values whatever the vector's length, so samples must hold at least that
    // many.
    void encode(const std::vector<std::int16_t>& samples)
    {
        // LAME's documented worst case is 1.25 times the samples plus 7200 bytes: for 2205 samples
        // about 9957, which fits in 10000.
        std::vector<std::uint8_t> out(10000);
        const int n = lame_encode_buffer(lame_, samples.data(), samples.data(), CHUNK_SAMPLES, out.data(), 10000);
        // LAME returns a negative number on failure. It is taken as 0, so nothing is appended and
        // the failure shows up as a stream that does not match.
        stream.insert(stream.end(), out.begin(), out.begin() + std::max(n, 0));
    }
    // Draws out what the encoder still holds back. To be called once, after the last chunk.
    void flush()
    {
        std::vector<std::uint8_t> out(10000);
        const int n = lame_encode_flush(lame_, out.data(), 10000);
        stream.insert(stream.end(), out.begin(), out.begin() + std::max(n, 0));
    }
    std::vector<std::uint8_t> stream;

private:
    lame_global_flags* lame_;
};

// Checks that the sound is one continuous stream cut over the frames: silence is encoded too, in
// the pauses and past each board's end, or sound and picture would drift apart.
TEST_F(ExportDriver, EveryFrameHasOneSoundBlockAndTogetherTheyHoldTheEncodedMovieSound)
{
    addSound(*doc.audio, 0, 5, 3000);
    addSound(*doc.audio, 1, 2, -3000);
    doc.boardCount = 2;
    const Movie m = exportMovie();
    ASSERT_EQ(m.withCode(HEAD).size(), 1u);
    // 22 kHz 16-bit mono MP3, 2205 samples a frame, LatencySeek 1105: LAME's 576 and the decoder's 529.
    EXPECT_EQ(m.withCode(HEAD)[0]->body, (std::vector<std::uint8_t>{0x0a, 0x2a, 0x9d, 0x08, 0x51, 0x04}));
    const StreamHead head = readSoundStreamHead2(*m.withCode(HEAD)[0]);
    EXPECT_EQ(head.compression, 2);
    EXPECT_EQ(head.sampleCount, CHUNK_SAMPLES);
    EXPECT_EQ(head.latencySeek, 1105);
    const auto frames = m.frames();
    // Board 0 takes 5 + 1 frames, the pause 30, and board 1 takes 2 + 1, which makes 39.
    ASSERT_EQ(frames.size(), 6u + 30 + 3);
    for (const auto& frame : frames) {
        const auto codes = codesOf(frame);
        EXPECT_EQ(std::count(codes.begin(), codes.end(), BLOCK), 1);
    }
    const auto blocks = m.withCode(BLOCK);
    ASSERT_EQ(blocks.size(), frames.size());

    // Board 0's five chunks and the silence one past them, 30 silent frames,
    // board 1's two chunks and one more silence, then the encoder's last
    // frames: the blocks one after another are that stream, up to the frames
    // that begin after the movie's sound has ended.
    ReferenceEncoder reference;
    for (std::size_t f = 0; f < frames.size(); ++f) {
        // Frames 0 to 4 carry board 0's sound, 5 to 35 are silent, 36 and 37 carry board 1's, and
        // 38 is silent again.
        const std::int16_t value = f < 5 ? 3000 : (f >= 36 && f < 38) ? -3000 : 0;
        reference.encode(std::vector<std::int16_t>(CHUNK_SAMPLES, value));
    }
    reference.flush();
    std::vector<std::uint8_t> inBlocks;
    // Each block starts with a sample count and a seek offset of 2 bytes each. Only what follows
    // is MP3 data.
    for (const Tag* b : blocks)
        inBlocks.insert(inBlocks.end(), b->body.begin() + 4, b->body.end());
    // Must stop the test on failure, since std::equal below reads as many bytes from the reference
    // as the blocks hold. The blocks may be shorter because encoder frames that begin after the
    // movie's end are left out.
    ASSERT_LE(inBlocks.size(), reference.stream.size());
    EXPECT_TRUE(std::equal(inBlocks.begin(), inBlocks.end(), reference.stream.begin()));
}

// Checks the shape records for each kind of drawing. Coordinates are board units times 5, and line
// styles count from 1 with two per colour: 2 * colour + 1 is thin and 2 * colour + 2 is thick.
TEST_F(ExportDriver, StrokesLinesAndCirclesBecomeShapeRecords)
{
    addSound(*doc.audio, 0, 5, 0);
    // Frame 1: a pen dot. Frame 2: a thin and a thick red line. Frame 3: a circle.
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100, 4);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DRAG, 100, 100, 4);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_UP, 100, 100, 4);
    add(0, 2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 100, 2);
    add(0, 2, EVENTKIND_LINE, EVENTPHASE_DOWN, 300, 100, 2);
    add(0, 2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 100, 200, 2);
    add(0, 2, EVENTKIND_THICKLINE, EVENTPHASE_DOWN, 100, 400, 2);
    add(0, 3, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 1100, 750, 1);
    add(0, 3, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, 1000, 750, 1);
    // Frame 4: a thick stroke of three segments.
    add(0, 4, EVENTKIND_THICKPEN, EVENTPHASE_DOWN, 100, 100, 3);
    add(0, 4, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 110, 100, 3);
    add(0, 4, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 120, 110, 3);
    add(0, 4, EVENTKIND_THICKPEN, EVENTPHASE_DRAG, 120, 130, 3);
    add(0, 4, EVENTKIND_THICKPEN, EVENTPHASE_UP, 120, 130, 3);
    const Movie m = exportMovie();
    const auto frames = m.frames();
    using R = ShapeRecord;

    const auto dot = shapesIn(frames[1]);
    ASSERT_EQ(dot.size(), 1u);
    ASSERT_EQ(dot[0].records.size(), 3u);
    EXPECT_EQ(dot[0].records[0].moveX, 500);
    // Colour 4 gives style 9, which is lines[8] below since the list counts from 0.
    EXPECT_EQ(dot[0].records[0].line, 2 * 4 + 1);
    EXPECT_FALSE(dot[0].records[0].hasFill0);
    EXPECT_EQ(dot[0].records[1].kind, R::STRAIGHT);
    // The drag did not move, yet the edge is 5 twips long, one board unit, so that a dot leaves a
    // visible mark. The closing UP event adds no edge of its own.
    EXPECT_EQ(dot[0].records[1].dx, 5);
    EXPECT_EQ(dot[0].records[1].dy, 0);
    EXPECT_EQ(dot[0].records[2].kind, R::END);
    // A standard shape: the whole movie, white and grey fills, thin and thick lines of every colour.
    EXPECT_EQ(dot[0].bounds.xMax, 10000);
    EXPECT_EQ(dot[0].bounds.yMax, 7800);
    ASSERT_EQ(dot[0].fills.size(), 2u);
    EXPECT_EQ(dot[0].fills[0].color, (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(dot[0].fills[1].color, (Rgba{155, 155, 155, 255}));
    // Ten colours with a thin and a thick line each.
    ASSERT_EQ(dot[0].lines.size(), 20u);
    EXPECT_EQ(dot[0].lines[4].width, 30);
    EXPECT_EQ(dot[0].lines[4].color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(dot[0].lines[5].width, 90);
    EXPECT_EQ(dot[0].lines[5].color, (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(dot[0].lines[8].color, (Rgba{0, 0, 250, 255}));
    EXPECT_EQ(placesIn(frames[1])[0].depth, 1000);

    const auto lines = shapesIn(frames[2]);
    ASSERT_EQ(lines.size(), 1u);
    const auto& r = lines[0].records;
    // A style change with a move and one edge for each line, then the end record: 2 * 2 + 1. Both
    // lines fall in the same frame and so share one shape.
    ASSERT_EQ(r.size(), 5u);
    EXPECT_EQ(r[0].moveX, 500);
    EXPECT_EQ(r[0].moveY, 500);
    EXPECT_EQ(r[0].line, 5);
    EXPECT_EQ(r[1].dx, 1000);
    EXPECT_EQ(r[1].dy, 0);
    EXPECT_EQ(r[2].line, 6);
    EXPECT_EQ(r[2].moveY, 1000);
    EXPECT_TRUE(r[3].vertical);
    EXPECT_EQ(r[3].dy, 1000);
    // One above the dot's depth: a later shape on the same board goes on top of the earlier ones.
    EXPECT_EQ(placesIn(frames[2])[0].depth, 1001);

    const auto circle = shapesIn(frames[3]);
    ASSERT_EQ(circle.size(), 1u);
    const auto& c = circle[0].records;
    // One move, eight curves of 45 degrees and the end record.
    ASSERT_EQ(c.size(), 10u);
    // The circle event's point (1000, 750) is the centre and the anchor lies on the rim, so the
    // radius is 100 units or 500 twips. The path starts at 45 degrees, where both offsets are 500
    // * 0.7071, cut to 353: 5000 + 353 and 3750 + 353.
    EXPECT_EQ(c[0].moveX, 5353);
    EXPECT_EQ(c[0].moveY, 4103);
    EXPECT_EQ(c[0].line, 3);
    // From a curve's end to its control point is 500 * tan(22.5 degrees), about 207. On a diagonal
    // that splits into 146 each way. The steps in either direction sum to 0 over the eight curves,
    // so the rounded circle still closes exactly.
    const int b = 207, q = 146;
    const int curves[8][4] = {{-q, q, -b, 0}, {-b, 0, -q, -q}, {-q, -q, 0, -b}, {0, -b, q, -q},
                              {q, -q, b, 0},  {b, 0, q, q},    {q, q, 0, b},    {0, b, -q, q}};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const R& e = c[static_cast<std::size_t>(i + 1)];
        EXPECT_EQ(e.kind, R::CURVED);
        EXPECT_EQ(e.cdx, curves[i][0]);
        EXPECT_EQ(e.cdy, curves[i][1]);
        EXPECT_EQ(e.adx, curves[i][2]);
        EXPECT_EQ(e.ady, curves[i][3]);
    }

    // Each segment its own move and edge, all in one shape at one depth.
    const auto stroke = shapesIn(frames[4]);
    ASSERT_EQ(stroke.size(), 1u);
    const auto& sr = stroke[0].records;
    // Three segments of two records each, and the end record.
    ASSERT_EQ(sr.size(), 7u);
    const int moves[3][2] = {{500, 500}, {550, 500}, {600, 550}};
    const int edges[3][2] = {{50, 0}, {50, 50}, {0, 100}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(sr[2 * i].kind, R::STYLE_CHANGE);
        EXPECT_EQ(sr[2 * i].line, 2 * 3 + 2);
        EXPECT_EQ(sr[2 * i].moveX, moves[i][0]);
        EXPECT_EQ(sr[2 * i].moveY, moves[i][1]);
        EXPECT_EQ(sr[2 * i + 1].dx, edges[i][0]);
        EXPECT_EQ(sr[2 * i + 1].dy, edges[i][1]);
    }
    const auto placed = placesIn(frames[4]);
    // The range leaves out the progress marker at 999 and the pointer at 60000, so only drawings
    // are counted.
    EXPECT_EQ(std::count_if(placed.begin(), placed.end(), [](const Place& p) { return p.depth >= 1000 && p.depth < 60000; }), 1);
}

// An erase is a white rectangle laid on top, so it works only through its place in the depth
// order: strokes made before it must be in a lower shape and later ones in a higher shape, even
// within one frame.
TEST_F(ExportDriver, AnEraseRectangleStandsBetweenWhatWasDrawnBeforeAndAfterItAndBoardEndsRemoveAll)
{
    addSound(*doc.audio, 0, 4, 0);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 100);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DRAG, 200, 100);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_UP, 200, 100);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DOWN, 100, 300);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DRAG, 200, 300);
    add(0, 1, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 50, 60);
    add(0, 1, EVENTKIND_ERASE, EVENTPHASE_DOWN, 250, 350);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DOWN, 400, 400);
    add(0, 1, EVENTKIND_PEN, EVENTPHASE_DRAG, 500, 400);
    add(0, 2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10);
    add(0, 2, EVENTKIND_LINE, EVENTPHASE_DOWN, 20, 20);
    add(0, 3, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 600, 700);
    add(0, 3, EVENTKIND_THICKCIRCLE, EVENTPHASE_DOWN, 500, 700);
    // The second board is empty. It is there because a board's shapes are taken away only when
    // another board begins.
    doc.boardCount = 2;
    const Movie m = exportMovie();
    const auto frames = m.frames();

    // The shapes closed by the erase are written at once, ahead of the sound block. The stroke
    // after it is still open when the frame ends and is written behind the block, followed by the
    // progress marker's move.
    EXPECT_EQ(codesOf(frames[1]), (std::vector<int>{DEFINE_SHAPE3, PLACE_OBJECT2, DEFINE_SHAPE3, PLACE_OBJECT2, BLOCK,
                                                    DEFINE_SHAPE3, PLACE_OBJECT2, PLACE_OBJECT2, SHOW_FRAME}));
    const auto shapes = shapesIn(frames[1]);
    EXPECT_EQ(shapes[0].records.size(), 5u);  // two strokes of one segment each
    const auto& erase = shapes[1].records;
    ASSERT_EQ(erase.size(), 6u);
    // The rectangle starts at the second corner, (250, 350) times 5, and runs back to the anchor:
    // (50 - 250) * 5 = -1000 and (60 - 350) * 5 = -1450. The last two edges return to the start,
    // so the filled outline is closed.
    EXPECT_TRUE(erase[0].hasFill0);
    EXPECT_EQ(erase[0].fill0, 1);
    EXPECT_EQ(erase[0].line, 1);
    EXPECT_EQ(erase[0].moveX, 1250);
    EXPECT_EQ(erase[0].moveY, 1750);
    EXPECT_EQ(erase[1].dx, -1000);
    EXPECT_EQ(erase[2].dy, -1450);
    EXPECT_EQ(erase[3].dx, 1000);
    EXPECT_EQ(erase[4].dy, 1450);
    const auto places = placesIn(frames[1]);
    EXPECT_EQ(places[0].depth, 1000);
    EXPECT_EQ(places[1].depth, 1001);
    EXPECT_EQ(places[2].depth, 1002);

    // Depths 1000 to 1004 go in the next board's first frame (4 chunks, one past, 30 of pause), highest first.
    std::vector<int> removed;
    for (const Tag* t : frames[35])
        if (t->code == REMOVE_OBJECT2)
            removed.push_back(t->body[0] | t->body[1] << 8);
    EXPECT_EQ(removed, (std::vector<int>{1004, 1003, 1002, 1001, 1000}));
    EXPECT_EQ(codesOf(frames[35]).front(), REMOVE_OBJECT2);
    for (std::size_t f = 0; f < frames.size(); ++f)
        if (f != 35) {
            const auto codes = codesOf(frames[f]);
            EXPECT_EQ(std::count(codes.begin(), codes.end(), REMOVE_OBJECT2), 0);
        }
}

// Three boards: board 0 with four chunks, a line in frame 1 and one in the
// frame past its sound; board 1 without sound, a line in its only frame;
// board 2 with two chunks and a line at its start. Board 0 fills frames 0-4,
// board 1 frame 35, board 2 frames 66-68.
class BoardEnds : public ExportFixture {
protected:
    // Line (0, 4) lies in the frame past board 0's four chunks, which number 0 to 3. That frame
    // still takes drawings, and the tests below rely on it.
    void SetUp() override
    {
        addSound(*doc.audio, 0, 4, 100);
        addSound(*doc.audio, 2, 2, 100);
        line(0, 1);
        line(0, 4);
        line(1, 0);
        line(2, 0);
        doc.boardCount = 3;
        movie = exportMovie();
        frames = movie.frames();
    }

    void line(int board, int frame)
    {
        add(board, frame, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10);
        add(board, frame, EVENTKIND_LINE, EVENTPHASE_DOWN, 200, 20 + frame);
    }

    Movie movie;
    std::vector<std::vector<const Tag*>> frames;
};

TEST_F(BoardEnds, ABoardsShapesAreRemovedFirstThingInTheNextBoardsFirstFrame)
{
    // (4 + 1) + 30 + (0 + 1) + 30 + (2 + 1) frames.
    ASSERT_EQ(frames.size(), 69u);
    // Board 0 leaves two shapes and board 1 one. Board 2's shape is not removed by any frame,
    // because no board follows it.
    const std::map<std::size_t, std::vector<int>> expected = {{35, {1001, 1000}}, {66, {1000}}};
    for (std::size_t f = 0; f < frames.size(); ++f) {
        SCOPED_TRACE(f);
        std::vector<int> removed;
        for (const Tag* t : frames[f])
            if (t->code == REMOVE_OBJECT2)
                removed.push_back(t->body[0] | t->body[1] << 8);
        const auto it = expected.find(f);
        EXPECT_EQ(removed, it == expected.end() ? std::vector<int>{} : it->second);
        if (!removed.empty()) {
            EXPECT_EQ(codesOf(frames[f]).front(), REMOVE_OBJECT2);
        }
    }
}

// Keeps a small display list of its own, from a drawing's depth to the frame that placed it, and
// compares it with the expected picture after each frame's tags have been applied.
TEST_F(BoardEnds, EveryBoardsLastPictureStaysThroughThePauseAfterIt)
{
    // What each frame shows of the drawing: the frames its shapes were placed in.
    std::map<int, int> shown;  // depth -> frame placed
    struct Row {
        std::size_t first, last;
        std::vector<int> placedIn;
    };
    // The rows must be in order and without gaps, since the list is carried over from one row to
    // the next. Where a board begins, its row holds only after that frame's removals have been
    // applied.
    const Row rows[] = {
        {0, 0, {}},
        {1, 3, {1}},
        {4, 34, {1, 4}},  // the line past the sound, through the pause
        {35, 65, {35}},   // the board without sound, through the pause
        {66, 68, {66}},
    };
    for (const Row& row : rows) {
        for (std::size_t f = row.first; f <= row.last; ++f) {
            SCOPED_TRACE(f);
            for (const Tag* t : frames[f]) {
                if (t->code == REMOVE_OBJECT2) {
                    shown.erase(t->body[0] | t->body[1] << 8);
                } else if (t->code == PLACE_OBJECT2) {
                    const Place p = readPlaceObject2(*t);
                    if (p.depth >= animation::ANIM_FIRST_DRAWING_DEPTH && p.depth < animation::ANIM_POINTER_DEPTH)
                        shown[p.depth] = static_cast<int>(f);
                }
            }
            std::vector<int> placedIn;
            for (const auto& [depth, placed] : shown)
                placedIn.push_back(placed);
            EXPECT_EQ(placedIn, row.placedIn);
        }
    }
}

// A picture becomes two characters: the JPEG itself and a rectangle with that bitmap as its fill.
TEST_F(ExportDriver, APictureIsAJpegBitmapFilledIntoItsRectangle)
{
    addSound(*doc.audio, 0, 3, 0);
    auto picture = std::make_shared<QImage>(640, 480, QImage::Format_RGB32);
    picture->fill(qRgb(200, 30, 30));
    Event e;
    e.frame = 1;
    e.kind = EVENTKIND_IMAGE;
    e.phase = EVENTPHASE_DOWN;
    e.x = 100;
    e.y = 200;
    e.width = 400;
    e.height = 300;
    e.setImage(picture);
    doc.boards[0].append(e);
    ASSERT_TRUE(start());
    for (int i = 0; i < 3; ++i)
        exportStep(doc);
    // Encoded in memory: nothing stands at the output path until the movie is written.
    EXPECT_FALSE(QFile::exists(path()));
    finish();
    const Movie m = readMovieFile(path().toStdString());
    const auto frame = m.frames()[1];
    EXPECT_EQ(codesOf(frame),
              (std::vector<int>{JPEG2, DEFINE_SHAPE3, PLACE_OBJECT2, BLOCK, PLACE_OBJECT2, SHOW_FRAME}));
    const Tag& jpeg = *frame[0];
    const int bitmapId = jpeg.body[0] | jpeg.body[1] << 8;
    const std::vector<std::uint8_t> head(jpeg.body.begin() + 2, jpeg.body.begin() + 8);
    // The body is a 2-byte character id, an end and a start marker put before the image, then the
    // image's own start marker. Another end marker follows the image's own.
    EXPECT_EQ(head, (std::vector<std::uint8_t>{0xff, 0xd9, 0xff, 0xd8, 0xff, 0xd8}));
    const std::vector<std::uint8_t> tail(jpeg.body.end() - 4, jpeg.body.end());
    EXPECT_EQ(tail, (std::vector<std::uint8_t>{0xff, 0xd9, 0xff, 0xd9}));
    // Skips the 2 bytes of id and the 4 put in front, and leaves off the extra 2 at the end as
    // well, 8 in all. What remains is the plain JPEG.
    const QImage decoded = QImage::fromData(jpeg.body.data() + 6, static_cast<int>(jpeg.body.size() - 8), "JPEG");
    EXPECT_EQ(decoded.size(), QSize(640, 480));

    const Shape s = readDefineShape3(*frame[1]);
    EXPECT_EQ(s.id, bitmapId + 1);
    ASSERT_EQ(s.fills.size(), 1u);
    EXPECT_TRUE(s.lines.empty());
    EXPECT_EQ(s.fills[0].type, 0x41);
    EXPECT_EQ(s.fills[0].bitmapId, bitmapId);
    EXPECT_TRUE(s.fills[0].matrix.hasScale);
    // Twips per pixel in 16.16 fixed point: 400 * 5 / 640 = 3.125, and 3.125 * 65536 = 204800. The
    // height gives the same, 300 * 5 / 480.
    EXPECT_EQ(s.fills[0].matrix.scaleX, 204800);
    EXPECT_EQ(s.fills[0].matrix.scaleY, 204800);
    EXPECT_EQ(s.fills[0].matrix.translateX, 500);
    EXPECT_EQ(s.fills[0].matrix.translateY, 1000);
    ASSERT_EQ(s.records.size(), 6u);
    EXPECT_TRUE(s.records[0].hasLine && s.records[0].hasFill0 && s.records[0].hasMove);
    // Style 0 means no line, so the picture has no outline.
    EXPECT_EQ(s.records[0].line, 0);
    EXPECT_EQ(s.records[0].fill0, 1);
    EXPECT_EQ(s.records[0].moveX, 500);
    EXPECT_EQ(s.records[0].moveY, 1000);
    EXPECT_EQ(s.records[1].dx, 2000);
    EXPECT_EQ(s.records[2].dy, 1500);
    EXPECT_EQ(s.records[3].dx, -2000);
    EXPECT_EQ(s.records[4].dy, -1500);
}

// The pointer keeps its place between events, so a frame in which nothing about it changes has no
// placement at its depth, as in frame 3.
TEST_F(ExportDriver, ThePointerMovesWithItsEventsAndHidesWhenDrawingStarts)
{
    addSound(*doc.audio, 0, 6, 0);
    add(0, 1, EVENTKIND_POINTER, EVENTPHASE_DOWN, 400, 300);
    add(0, 2, EVENTKIND_PEN, EVENTPHASE_DOWN, 10, 10);
    add(0, 4, EVENTKIND_POINTER, EVENTPHASE_DOWN, 800, 600);
    add(0, 4, EVENTKIND_POINTER, EVENTPHASE_DRAG, 900, 700);
    add(0, 5, EVENTKIND_POINTER, EVENTPHASE_UP, 900, 700);
    const Movie m = exportMovie();
    const auto frames = m.frames();
    const auto at1 = placeAtDepth(frames[1], 60000);
    ASSERT_TRUE(at1.has_value());
    EXPECT_TRUE(at1->move);
    EXPECT_EQ(at1->characterId, 1);
    EXPECT_EQ(at1->matrix->translateX, 2000);
    EXPECT_EQ(at1->matrix->translateY, 1500);
    const auto at2 = placeAtDepth(frames[2], 60000);
    ASSERT_TRUE(at2.has_value());
    // Hiding is done by moving the arrow to (25000, 25000), well outside the 10000 by 7800 movie.
    // It stays on its depth, so the next showing is again a move and not a new placement.
    EXPECT_EQ(at2->matrix->translateX, 25000);
    EXPECT_EQ(at2->matrix->translateY, 25000);
    EXPECT_FALSE(placeAtDepth(frames[3], 60000).has_value());
    // Where it was last within a frame shows; letting it go hides it.
    EXPECT_EQ(placeAtDepth(frames[4], 60000)->matrix->translateX, 4500);
    EXPECT_EQ(placeAtDepth(frames[5], 60000)->matrix->translateX, 25000);
}

// Feeds in values from a damaged lecture: an unknown colour, coordinates at the limits of int, a
// negative height and a picture without an image. Sums, differences and scaling of such
// coordinates must still give numbers that fit the movie's fields.
TEST_F(ExportDriver, DamagedEventsStillGiveAMovieThatReadsBack)
{
    addSound(*doc.audio, 0, 3, 0);
    add(0, 1, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10, 42);
    add(0, 1, EVENTKIND_LINE, EVENTPHASE_DOWN, 20, 20, 42);  // no such colour: nothing drawn
    add(0, 2, EVENTKIND_LINESTART, EVENTPHASE_DOWN, INT_MIN, INT_MAX);
    add(0, 2, EVENTKIND_LINE, EVENTPHASE_DOWN, INT_MAX, INT_MIN);
    add(0, 2, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, INT_MAX, 0);
    add(0, 2, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, INT_MIN, 0);
    add(0, 2, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, INT_MIN, INT_MIN);
    add(0, 2, EVENTKIND_ERASE, EVENTPHASE_DOWN, INT_MAX, INT_MAX);
    Event picture;
    picture.frame = 2;
    picture.kind = EVENTKIND_IMAGE;
    picture.phase = EVENTPHASE_DOWN;
    picture.width = INT_MAX;
    picture.height = -5;
    picture.setImage(std::make_shared<QImage>(3, 2, QImage::Format_RGB32));
    doc.boards[0].append(picture);
    picture.image = EventPicture();  // a picture Event whose picture is gone
    doc.boards[0].append(picture);
    const Movie m = exportMovie();  // throws on anything that does not parse
    EXPECT_TRUE(shapesIn(m.frames()[1]).empty());
    // Two picture events were added, but the one without an image gives no bitmap.
    EXPECT_EQ(m.withCode(JPEG2).size(), 1u);
    // Decodes each shape's body in full, so a damaged one fails here even though nothing compares
    // its values.
    for (const Tag* t : m.withCode(DEFINE_SHAPE3))
        readDefineShape3(*t);
}

// The movie is built in memory and written at the end, so a cancelled export has not touched the
// output path.
TEST_F(ExportDriver, CancellingWritesNothingAndLeavesAnEarlierFileAsItWas)
{
    QFile old(path());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier movie");
    old.close();
    addSound(*doc.audio, 0, 10, 500);
    add(0, 2, EVENTKIND_PEN, EVENTPHASE_DOWN, 10, 10);
    add(0, 2, EVENTKIND_PEN, EVENTPHASE_DRAG, 20, 10);
    ASSERT_TRUE(start());
    for (int i = 0; i < 5; ++i)
        exportStep(doc);
    animation::anim_cancel();
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_EQ(animation::_lame_globalflags, nullptr);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "an earlier movie");
    old.close();
    // Cancelling is not a failure, so it leaves no message to be shown.
    EXPECT_TRUE(takeExportError().isEmpty());

    // A fresh export after it numbers its characters from 1 again.
    QFile::remove(path());
    const Movie m = exportMovie();
    EXPECT_EQ(readDefineShape3(*m.withCode(DEFINE_SHAPE3)[0]).id, 1);
}

// The start succeeds even with an impossible path, because the path is first used when the
// finished movie is written. The message is then fetched by takeExportError(), which also clears
// it.
TEST_F(ExportDriver, AMovieThatCannotBeWrittenIsReportedOnce)
{
    const QString bad = dir.filePath("no/such/folder/movie.swf");
    QString error;
    ASSERT_TRUE(startExport(doc, bad, EXPORT_SWF, &error));
    // Set by hand, as start() is not used here, so that the return to the stopped state after the
    // failure can be seen.
    doc.transportState = DOCSTATE_EXPORT;
    finish();
    EXPECT_EQ(doc.transportState, DOCSTATE_STOP);
    const QString reported = takeExportError();
    EXPECT_TRUE(reported.startsWith("Could not write " + QFileInfo(bad).fileName() + ": ")) << reported.toStdString();
    EXPECT_TRUE(takeExportError().isEmpty());
    EXPECT_FALSE(QFile::exists(bad));
}

// exportBusy marks a step in progress. A step entered meanwhile must return without advancing
// either the document's frame or the movie's, or a frame would be lost or written twice.
TEST_F(ExportDriver, AStepInsideAStepDoesNothing)
{
    addSound(*doc.audio, 0, 3, 0);
    ASSERT_TRUE(start());
    exportBusy = true;
    exportStep(doc);
    EXPECT_EQ(doc.exportFrame, 0);
    EXPECT_EQ(animation::_anim_frame, 0);
    exportBusy = false;
    exportStep(doc);
    EXPECT_EQ(doc.exportFrame, 1);
}

// The loop's <= makes one shape more than the limit. The refusal has to come before the encoder or
// the file is touched, and the message counts boards from 1.
TEST_F(ExportDriver, ALectureThatWouldPassTheFormatsLimitsIsRefusedBeforeAnythingStarts)
{
    // One shape per frame on board 0, more than the depths below the pointer.
    for (int f = 0; f <= EXPORT_MAX_SHAPES_PER_BOARD; ++f) {
        add(0, f, EVENTKIND_LINESTART, EVENTPHASE_DOWN, 10, 10);
        add(0, f, EVENTKIND_LINE, EVENTPHASE_DOWN, 20, 20);
    }
    QString error;
    EXPECT_FALSE(startExport(doc, path(), EXPORT_SWF, &error));
    EXPECT_TRUE(error.contains("Board 1 holds too many drawings")) << error.toStdString();
    EXPECT_FALSE(animation::_anim_active);
    EXPECT_FALSE(QFile::exists(path()));
}

// The frame total is each length plus 1, with 30 more between boards, and may reach 65535. At 10
// frames a second that is 6553.5 seconds, the 109 minutes named in the message. For lengths 30000
// and 35504 the sum is 30001 + 30 + 35505 = 65536, one too many.
TEST(ExportLimits, FramesShapesAndCharactersAreCountedAgainstTheFormat)
{
    HeadlessHost host;
    // Declared before doc, so that it outlives the document that is given its address.
    NullWaveBackend backend;
    CScribbleDoc doc(host, host, &backend);
    struct Row {
        std::vector<int> lengths;
        const char* problem;  // nullptr: fits
    };
    const Row rows[] = {
        {{65534}, nullptr},
        {{65535}, "65536 frames"},
        {{30000, 35474}, nullptr},  // 30001 + 30 + 35475 = 65506
        {{30000, 35504}, "65536 frames"},
        {{0, 0, 0}, nullptr},
    };
    for (const Row& r : rows) {
        doc.boardCount = static_cast<int>(r.lengths.size());
        const QString problem = exportLimitProblem(doc, r.lengths);
        if (r.problem) {
            EXPECT_TRUE(problem.contains(r.problem)) << problem.toStdString();
            EXPECT_TRUE(problem.contains("109 minutes")) << problem.toStdString();
        } else {
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
        }
    }

    // Shapes over two boards, each within its depths, but more than 65535 characters in all.
    doc.boardCount = 2;
    auto line = [](Board& b, int frame) {
        Event e;
        e.frame = frame;
        e.kind = EVENTKIND_PEN;
        e.phase = EVENTPHASE_DRAG;
        b.append(e);
    };
    for (int f = 0; f < 33000; ++f) {
        line(doc.boards[0], f);
        line(doc.boards[1], f);
    }
    const std::vector<int> lengths = {33000, 0};
    // 66000 drawings and 14 others: the arrow, the progress marker, a shape and a button for the
    // seek bar, the same for each of the four stop and play buttons, and the same for board 1's
    // marker. The frames come to 33001 + 30 + 1, within their limit, so it is the character count
    // that refuses.
    EXPECT_TRUE(exportLimitProblem(doc, lengths).contains("66014 shapes, pictures and controls"))
        << exportLimitProblem(doc, lengths).toStdString();

    // An erase rectangle closes the frame's shape; a picture takes a bitmap too.
    Board b;
    auto ev = [&b](int frame, int kind, int phase) {
        Event e;
        e.frame = frame;
        e.kind = kind;
        e.phase = phase;
        b.append(e);
    };
    ev(0, EVENTKIND_PEN, EVENTPHASE_DRAG);
    ev(0, EVENTKIND_ERASE, EVENTPHASE_DOWN);
    ev(0, EVENTKIND_PEN, EVENTPHASE_DRAG);
    ev(1, EVENTKIND_IMAGE, EVENTPHASE_DOWN);
    ev(2, EVENTKIND_ENDMARK, EVENTPHASE_NONE);
    const DrawingBound bound = drawingBound(b);
    // The pen before the erase, the erase, the pen after it and the picture's rectangle. The end
    // mark draws nothing and counts for nothing.
    EXPECT_EQ(bound.shapes, 4);
    EXPECT_EQ(bound.bitmaps, 1);
}

// Both kinds of slash end a folder, even mixed in one path. The folder has to go before the
// extension: in "/home/me.d/notes" the only dot belongs to the folder, and the name must stay
// "notes".
TEST(ExportName, IsThePathWithoutFolderAndLastExtension)
{
    const std::pair<const char*, const char*> rows[] = {
        {"C:\\talks\\week1.lec", "week1"},
        {"/home/me/talk.final.lec", "talk.final"},
        {"talk.final.lec", "talk.final"},
        {"", ""},
        {"/home/me.d/notes", "notes"},
        {"C:\\mixed/dir\\x.lec", "x"},
    };
    for (const auto& [path, name] : rows)
        EXPECT_EQ(proposedExportName(QString::fromUtf8(path)), QString::fromUtf8(name)) << path;
}

TEST(AnimationDeathTest, OperationsOutOfOrderStopWithTheirCheck)
{
    // Each statement runs in a child process that is expected to die, so an export begun there
    // leaves the global state of this process alone. The second argument is matched against the
    // failed check's message.
    EXPECT_DEATH(animation::anim_emit_frame(), "_anim_active");
    EXPECT_DEATH(animation::anim_cancel(), "_anim_active");
    EXPECT_DEATH(
        {
            const int lengths[] = {1};
            animation::anim_begin("a.swf", EXPORT_SWF, 1, lengths, 2000, 1500, 500);
            animation::anim_begin("a.swf", EXPORT_SWF, 1, lengths, 2000, 1500, 500);
        },
        "!_anim_active");
}

}  // namespace
