#include "viewfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace mirvane {
namespace {

using test::addLine;
using test::ViewFixture;

TEST(ViewTransport, ForwardTogglesBetweenTheTwoSpeedsAndReallyFastForwardIsTwoForwards)
{
    ViewFixture f;
    f.addSoundTo(0, 300);
    const int expected[] = {DOCSTATE_FORWARD, DOCSTATE_FASTFORWARD, DOCSTATE_FORWARD};
    for (int state : expected) {
        f.key(KEY_F);
        EXPECT_EQ(f.doc.transportState, state);
    }
    f.key(KEY_S);
    f.view().onCommand(CMD_REALLY_FAST_FORWARD);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_FASTFORWARD);
    f.key(KEY_S);
    f.view().onCommand(CMD_REALLY_FAST_BACKWARD);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_FASTBACKWARD);
    f.beat();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP) << "at frame 0 the first tick ends a backward move";
}

TEST(ViewTransport, ASecondOfForwardIsThirtyFramesAndTheFastSpeedGoesOnFromThere)
{
    ViewFixture f;
    f.addSoundTo(0, 300);
    f.key(KEY_F);
    f.clock.advance(1000);
    f.beat();
    EXPECT_EQ(f.p(), 30);
    f.key(KEY_F);
    f.beat();
    EXPECT_EQ(f.p(), 30) << "switching speed keeps the head where it was";
    f.clock.advance(1000);
    f.beat();
    EXPECT_EQ(f.p(), 130);
}

TEST(ViewTransport, TheSeekClockIsMovedBackInSecondsAndMilliseconds)
{
    EXPECT_EQ(seekClockAt(5'000'123).seconds, 5000);
    EXPECT_EQ(seekClockAt(5'000'123).milliseconds, 123);
    const SeekClock back = movedBack({5000, 123}, 2'500);
    EXPECT_EQ(back.seconds, 4997);
    EXPECT_EQ(back.milliseconds, 623);
    const SeekClock exact = movedBack({5000, 123}, 123);
    EXPECT_EQ(exact.seconds, 5000);
    EXPECT_EQ(exact.milliseconds, 0);
    EXPECT_EQ(elapsedMilliseconds({5001, 10}, {4997, 623}), 3'387);
}

TEST(ViewTransport, ForwardToTheEndStopsExactlyAtTheLengthAndShowsTheLastFrame)
{
    ViewFixture f;
    f.addSoundTo(0, 300);
    addLine(f.doc.boards[0], 150, {100, 100}, {200, 100});
    addLine(f.doc.boards[0], 300, {100, 300}, {200, 300});
    f.keys({KEY_F, KEY_F});
    f.clock.advance(3'050);
    f.beat();
    EXPECT_EQ(f.p(), 300);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.first().host.status, "30.0/30.0 stopped (pen, black)");
    EXPECT_TRUE(f.first().inked(150, 100));
    EXPECT_TRUE(f.first().inked(150, 300)) << "Events of the last frame are drawn at the end";
}

TEST(ViewTransport, BackwardToTheBeginningLeavesOnlyFrameZero)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    addLine(f.doc.boards[0], 0, {100, 100}, {200, 100});
    addLine(f.doc.boards[0], 5, {100, 300}, {200, 300});
    f.key(KEY_TO_END);
    ASSERT_TRUE(f.first().inked(150, 300));
    f.key(KEY_B);
    f.clock.advance(100);
    f.beat();
    EXPECT_EQ(f.p(), 7);
    EXPECT_TRUE(f.first().inked(150, 300));
    f.clock.advance(300);
    f.beat();
    EXPECT_EQ(f.p(), 0);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_TRUE(f.first().inked(150, 100));
    EXPECT_FALSE(f.first().inked(150, 300));
}

TEST(ViewTransport, PlayAtTheEndRewindsAndFollowsThePlayer)
{
    ViewFixture f;
    f.addSoundTo(0, 20);
    addLine(f.doc.boards[0], 0, {100, 100}, {200, 100});
    addLine(f.doc.boards[0], 4, {100, 300}, {200, 300});
    f.key(KEY_TO_END);
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
    EXPECT_EQ(f.p(), 0);
    EXPECT_TRUE(f.first().inked(150, 100)) << "frame 0 is drawn on the cleared window";
    EXPECT_FALSE(f.first().inked(150, 300));
    f.backend.completeOutput(5);
    f.beat();
    EXPECT_EQ(f.p(), 5);
    EXPECT_TRUE(f.first().inked(150, 300));

    // Play in the middle goes on from there.
    f.key(KEY_S);
    f.key(KEY_P);
    EXPECT_EQ(f.p(), 5);
    EXPECT_EQ(f.doc.audio->getPosition(), 5);
}

TEST(ViewTransport, PlayWithoutAnOutputDeviceKeepsTheHeadWhereItWasAndStopsAtTheNextTick)
{
    ViewFixture f;
    f.addSoundTo(0, 100);
    f.key(KEY_F);
    f.clock.advance(1000);
    f.beat();
    f.key(KEY_S);
    ASSERT_EQ(f.p(), 30);
    f.backend.vanish();
    f.key(KEY_P);
    f.beat();
    EXPECT_EQ(f.p(), 30);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.first().host.status, "3.0/10.0 stopped (pen, black)");
}

// The store follows the request whatever the device did, so the transport
// must look at the devices themselves before the status line speaks.
struct DeadDeviceCase {
    const char* name;
    int key;
    std::function<void(ViewFixture&)> kill;  // after the key, before the tick
    int head;
    const char* status;
};

void PrintTo(const DeadDeviceCase& c, std::ostream* os)
{
    *os << c.name;
}

class DeadDeviceTest : public testing::TestWithParam<DeadDeviceCase> {};

TEST_P(DeadDeviceTest, TheNextTickStopsTheTransportAndTheStatusSaysSo)
{
    const DeadDeviceCase& c = GetParam();
    ViewFixture f;
    if (c.key == KEY_P)
        f.addSoundTo(0, 20);
    if (c.key == KEY_R && !c.kill)
        f.backend.scriptInputOpens({WAVE_ERR_NO_DEVICE});
    f.key(c.key);
    ASSERT_NE(f.doc.transportState, DOCSTATE_STOP);
    if (c.kill)
        c.kill(f);
    f.beat();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.doc.audio->getState(), AUDIOSTATE_STOP);
    EXPECT_EQ(f.p(), c.head);
    EXPECT_EQ(f.first().host.status, c.status);

    // The same key again starts a device of its own at once.
    f.key(c.key);
    EXPECT_EQ(f.doc.transportState, c.key == KEY_R ? DOCSTATE_RECORD : DOCSTATE_PLAY);
    EXPECT_TRUE(f.doc.audio->waveRecorder().isActive() || f.doc.audio->wavePlayer().isActive());
}

INSTANTIATE_TEST_SUITE_P(
    Devices, DeadDeviceTest,
    testing::Values(
        DeadDeviceCase{"NoMicrophoneAtRecord", KEY_R, nullptr, 0, "0.0/0.0 stopped (pen, black)"},
        DeadDeviceCase{"RecorderStoppedBehindTheStore", KEY_R,
                       [](ViewFixture& f) {
                           f.backend.fillInput(3);
                           f.doc.audio->waveRecorder().stop();
                       },
                       3, "0.3/0.3 stopped (pen, black)"},
        DeadDeviceCase{"PlayerStoppedBehindTheStore", KEY_P,
                       [](ViewFixture& f) {
                           f.backend.completeOutput(4);
                           f.doc.audio->serviceBuffers();
                           f.doc.audio->wavePlayer().stop();
                       },
                       0, "0.0/2.0 stopped (pen, black)"},
        // The device goes away under a running transport: the sound server
        // dies, or the microphone or card stops moving for a second.
        DeadDeviceCase{"MicrophoneStreamBroke", KEY_R,
                       [](ViewFixture& f) {
                           f.backend.fillInput(3);
                           f.backend.failStreams();
                       },
                       3, "0.3/0.3 stopped (pen, black)"},
        DeadDeviceCase{"MicrophoneStalled", KEY_R,
                       [](ViewFixture& f) {
                           f.backend.fillInput(3);
                           f.beat();
                           f.backend.advanceClock(WAVE_STALL_MS);
                       },
                       3, "0.3/0.3 stopped (pen, black)"},
        DeadDeviceCase{"SpeakerStreamBroke", KEY_P,
                       [](ViewFixture& f) {
                           f.backend.completeOutput(4);
                           f.beat();
                           f.backend.failStreams();
                       },
                       4, "0.4/2.0 stopped (pen, black)"},
        DeadDeviceCase{"SpeakerStalled", KEY_P,
                       [](ViewFixture& f) {
                           f.backend.completeOutput(4);
                           f.beat();
                           f.backend.advanceClock(WAVE_STALL_MS);
                       },
                       4, "0.4/2.0 stopped (pen, black)"}),
    [](const testing::TestParamInfo<DeadDeviceCase>& info) { return info.param.name; });

TEST(ViewTransport, RecordOnlyAtTheEndAndStopLeavesTheHeadAtTheRecordedLength)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_R);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP) << "the head is not at the end";
    f.key(KEY_TO_END);
    f.key(KEY_R);
    ASSERT_EQ(f.doc.transportState, DOCSTATE_RECORD);
    EXPECT_EQ(f.backend.fillInput(7), 7);
    f.beat();
    EXPECT_EQ(f.p(), 17);
    EXPECT_EQ(f.backend.fillInput(2), 2);
    f.key(KEY_S);
    EXPECT_EQ(f.p(), 19);
    EXPECT_EQ(f.length(), 19);
    EXPECT_TRUE(f.doc.canEdit(0));
}

TEST(ViewTransport, PlayWhileRecordingStopsAndPlaysFromTheBeginning)
{
    ViewFixture f;
    f.key(KEY_R);
    f.backend.fillInput(5);
    f.beat();
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
    EXPECT_EQ(f.length(), 5);
    EXPECT_EQ(f.p(), 0);
    EXPECT_EQ(f.doc.audio->getPosition(), 0);
}

TEST(ViewTransport, StopWhileRecordingClosesAPendingClosedSeriesFirst)
{
    ViewFixture f;
    f.first().host.lineDialog.answer = LineSegmentOptions{2, 0, 0, 0};
    f.key(KEY_F1 + 2);
    f.key(KEY_R);
    for (QPoint p : {QPoint(100, 100), QPoint(300, 100), QPoint(300, 300)}) {
        f.view().mousePress(p.x(), p.y());
        f.view().mouseRelease(p.x(), p.y());
    }
    f.key(KEY_S);
    const Board& b = f.board();
    ASSERT_GE(b.count(), 3);
    EXPECT_EQ(b[b.count() - 1].kind, EVENTKIND_ENDMARK);
    EXPECT_EQ(b[b.count() - 3].kind, EVENTKIND_LINE);
    EXPECT_EQ(b[b.count() - 3].x, 200);
    EXPECT_EQ(b[b.count() - 3].y, 200) << "the series is closed back to its first point";
    EXPECT_EQ(f.doc.seriesIdle, 1);
    EXPECT_TRUE(f.first().inked(200, 200)) << "the closing segment is drawn";
}

TEST(ViewTransport, ToBeginningAndToEndMoveTheHeadAndRedraw)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    addLine(f.doc.boards[0], 0, {100, 100}, {200, 100});
    addLine(f.doc.boards[0], 10, {100, 300}, {200, 300});
    f.key(KEY_FULL_STOP);
    EXPECT_EQ(f.p(), 10);
    EXPECT_TRUE(f.first().inked(150, 300));
    f.key(KEY_COMMA);
    EXPECT_EQ(f.p(), 0);
    EXPECT_TRUE(f.first().inked(150, 100));
    EXPECT_FALSE(f.first().inked(150, 300));
}

// Stopped at the end, the lecturer draws over older frames; every key that
// begins with Stop must leave the window as the board is, pixel for pixel.
struct StopRedrawCase {
    const char* name;
    std::function<void(CScribbleView&)> press;
};

void PrintTo(const StopRedrawCase& c, std::ostream* os)
{
    *os << c.name;
}

class StopRedrawTest : public testing::TestWithParam<StopRedrawCase> {};

// What the lecturer puts over the stroke of frame 3, in the head's own frame.
struct Cover {
    const char* name;
    std::function<void(ViewFixture&)> draw;
    QPoint covered;  // a pixel of the old stroke that the cover changes
};

const Cover COVERS[] = {
    {"erase rectangle",
     [](ViewFixture& f) {
         f.key(KEY_F1 + 5);
         for (QPoint p : {QPoint(150, 250), QPoint(250, 350)}) {
             f.view().mousePress(p.x(), p.y());
             f.view().mouseRelease(p.x(), p.y());
         }
     },
     {200, 300}},
    {"red stroke across",
     [](ViewFixture& f) {
         f.key(KEY_F1 + 1);
         f.key(KEY_DIGIT_1 + 1);
         f.stroke({200, 200}, {200, 400});
     },
     {200, 300}},
};

TEST_P(StopRedrawTest, TheWindowShowsExactlyTheBoardAtTheHead)
{
    for (const Cover& cover : COVERS) {
        SCOPED_TRACE(cover.name);
        ViewFixture f;
        f.addSoundTo(0, 10);
        addLine(f.doc.boards[0], 3, {100, 300}, {300, 300});
        f.key(KEY_TO_END);
        ASSERT_TRUE(f.doc.canEdit(0));
        const QRgb before = f.first().pixel(cover.covered.x(), cover.covered.y());
        cover.draw(f);
        ASSERT_NE(f.first().pixel(cover.covered.x(), cover.covered.y()), before) << "the cover is drawn";

        GetParam().press(f.view());
        const QImage shown = f.first().canvas.image().copy();
        const QImage board = test::freshReplay(f.doc, 0, f.p(), shown.size());
        EXPECT_EQ(test::differingPixels(shown, board), 0) << "at frame " << f.p();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, StopRedrawTest,
    testing::Values(StopRedrawCase{"Stop", [](CScribbleView& v) { v.handleKey(KEY_S); }},
                    StopRedrawCase{"Record", [](CScribbleView& v) { v.handleKey(KEY_R); }},
                    StopRedrawCase{"Play", [](CScribbleView& v) { v.handleKey(KEY_P); }},
                    StopRedrawCase{"Forward", [](CScribbleView& v) { v.handleKey(KEY_F); }},
                    StopRedrawCase{"Backward", [](CScribbleView& v) { v.handleKey(KEY_B); }},
                    StopRedrawCase{"InsertBoard", [](CScribbleView& v) { v.onCommand(CMD_INSERT_BOARD); }},
                    StopRedrawCase{"SwapWithNext", [](CScribbleView& v) { v.onCommand(CMD_SWAP_WITH_NEXT); }}),
    [](const testing::TestParamInfo<StopRedrawCase>& info) { return info.param.name; });

// Stopped in the middle of playback the window keeps the frames played: the
// head's own frame is not revealed, and no clearing is needed for that.
TEST(ViewTransport, StopDuringPlaybackKeepsThePlayedFramesOnly)
{
    ViewFixture f;
    f.addSoundTo(0, 20);
    addLine(f.doc.boards[0], 2, {100, 300}, {300, 300});
    addLine(f.doc.boards[0], 5, {100, 100}, {300, 100});
    f.key(KEY_COMMA);
    f.key(KEY_P);
    f.backend.completeOutput(5);
    f.beat();
    ASSERT_EQ(f.p(), 5);
    f.key(KEY_S);
    EXPECT_TRUE(f.first().inked(200, 300));
    EXPECT_FALSE(f.first().inked(200, 100)) << "frame 5 is the head's own";
    const QImage shown = f.first().canvas.image().copy();
    EXPECT_EQ(test::differingPixels(shown, test::freshReplay(f.doc, 0, 4, shown.size())), 0);
}

TEST(ViewTransport, ABoardWithoutSoundEndsAPlayOnTheFirstTick)
{
    ViewFixture f;
    f.key(KEY_P);
    f.beat();
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_EQ(f.p(), 0);
}

TEST(ViewTransport, OtherTimerCodesDoNothing)
{
    ViewFixture f;
    f.addSoundTo(0, 100);
    f.key(KEY_F);
    f.clock.advance(1000);
    f.view().tick(17);
    EXPECT_EQ(f.p(), 0);
    EXPECT_TRUE(f.first().host.status.isEmpty());
}

}  // namespace
}  // namespace mirvane
