#include "viewfakes.h"

#include <gtest/gtest.h>

#include <ostream>

namespace mirvane {
namespace {

using test::addLine;
using test::ViewFixture;

TEST(ViewKeys, TheFirstPaintsStopStartsTheHeartbeatOnce)
{
    ViewFixture f;
    EXPECT_TRUE(f.doc.timerStarted);
    ASSERT_TRUE(f.host.timer);
    EXPECT_EQ(CScribbleDoc::timerDocument(), &f.doc);
    f.first().host.status.clear();
    f.beat();
    EXPECT_EQ(f.first().host.status, "0.0/0.0 stopped (pen, black)");
}

TEST(ViewKeys, KeysAreIgnoredWhileLoading)
{
    ViewFixture f;
    f.doc.loading = true;
    f.key(KEY_F1 + 1);
    EXPECT_EQ(f.doc.mode, EVENTKIND_PEN);
    f.doc.loading = false;
    f.key(KEY_F1 + 1);
    EXPECT_EQ(f.doc.mode, EVENTKIND_THICKPEN);
}

TEST(ViewKeys, DuringAnExportOnlyEscapeActsAndItStopsTheTransport)
{
    ViewFixture f;
    f.addSoundTo(0, 50);
    f.doc.transportState = DOCSTATE_EXPORT;
    for (int k : {KEY_S, KEY_P, KEY_F, KEY_R, KEY_TO_END, KEY_K, KEY_DIGIT_1 + 2})
        f.key(k);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_EXPORT);
    EXPECT_EQ(f.p(), 0);
    EXPECT_EQ(f.doc.color, 1);
    EXPECT_EQ(f.doc.audio->getState(), AUDIOSTATE_STOP);
    f.key(KEY_ESCAPE);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    f.key(KEY_P);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
}

TEST(ViewKeys, StopAndEscapeDropAPendingShape)
{
    for (int k : {KEY_S, KEY_ESCAPE}) {
        ViewFixture f;
        f.key(KEY_F1 + 4);  // grid
        f.view().mousePress(100, 100);
        f.view().mouseRelease(100, 100);
        ASSERT_EQ(f.doc.cornerIdle, 0);
        f.key(k);
        EXPECT_EQ(f.doc.cornerIdle, 1) << k;
    }
}

TEST(ViewKeys, CommaAndFullStopMatchAfterMaskingAndKeypadDigitsSelectNoColour)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_FULL_STOP);
    EXPECT_EQ(f.p(), 10);
    for (int k = KEY_NUMPAD_0; k <= KEY_NUMPAD_9; ++k)
        f.key(k);
    EXPECT_EQ(f.doc.color, 1);
    f.key(KEY_DIGIT_9);
    EXPECT_EQ(f.doc.color, 9);
    f.key(KEY_COMMA);
    EXPECT_EQ(f.p(), 0);
}

TEST(ViewKeys, KillWhilePlayingAndUndoBeforeTheEndDoNothing)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_TO_END);
    f.stroke({100, 100}, {200, 100});
    const int events = f.board().count();
    f.key(KEY_COMMA);
    f.key(KEY_Z);
    EXPECT_EQ(f.board().count(), events);
    f.key(KEY_P);
    f.key(KEY_K);
    EXPECT_EQ(f.board().count(), events);
    EXPECT_EQ(f.length(), 10);
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
}

TEST(ViewKeys, UndoTakesTheLastActionOfTheFrameAndWithoutAnEarlierMarkerTheWholeFrame)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_TO_END);
    f.doc.boards[0].append([] {
        Event e;
        e.frame = 3;
        e.kind = EVENTKIND_ENDMARK;
        return e;
    }());
    f.stroke({100, 100}, {200, 100});
    f.stroke({100, 300}, {200, 300});
    ASSERT_TRUE(f.first().inked(150, 300));
    f.key(KEY_Z);
    EXPECT_FALSE(f.first().inked(150, 300));
    EXPECT_TRUE(f.first().inked(150, 100));
    f.key(KEY_Z);
    EXPECT_FALSE(f.first().inked(150, 100)) << "no earlier marker in frame 10: the frame goes";
    ASSERT_EQ(f.board().count(), 1);
    EXPECT_EQ(f.board()[0].frame, 3);
    EXPECT_EQ(f.length(), 10) << "at the board's end the fall-back Kill cuts no sound";
    EXPECT_TRUE(f.first().host.questions.empty()) << "undo asks nobody";
}

TEST(ViewKeys, KillCutsSoundAndEventsAtTheHeadAndRedrawsWhatIsLeft)
{
    ViewFixture f;
    f.key(KEY_R);
    f.backend.fillInput(4);
    f.beat();
    f.stroke({100, 100}, {200, 100});
    f.backend.fillInput(4);
    f.beat();
    f.stroke({100, 300}, {200, 300});
    f.key(KEY_S);
    f.key(KEY_COMMA);
    f.key(KEY_F);
    f.clock.advance(200);  // six frames on
    f.beat();
    f.key(KEY_S);
    ASSERT_EQ(f.p(), 6);
    f.key(KEY_K);
    EXPECT_EQ(f.length(), 6);
    EXPECT_TRUE(f.doc.canEdit(0));
    EXPECT_TRUE(f.first().inked(150, 100));
    EXPECT_FALSE(f.first().inked(150, 300));
    for (int i = 0; i < f.board().count(); ++i)
        EXPECT_LT(f.board()[i].frame, 6);
}

// Kill cannot be undone: it asks first, and only when it would delete anything.
struct KillQuestionCase {
    const char* name;
    int head;          // play head on a board of 24 frames, Events at frames 3 and 20
    bool drawAtHead;   // a stroke stamped with the head's frame, drawn stopped at the end
    bool answer;
    const char* question;  // empty: none asked
    int length;        // afterwards
    int events;
};

void PrintTo(const KillQuestionCase& c, std::ostream* os)
{
    *os << c.name;
}

class KillQuestionTest : public testing::TestWithParam<KillQuestionCase> {};

TEST_P(KillQuestionTest, AsksWithThePlayHeadAndTheSoundItWouldRemove)
{
    const KillQuestionCase& c = GetParam();
    ViewFixture f;
    f.addSoundTo(0, 24);
    addLine(f.doc.boards[0], 3, {100, 100}, {200, 100});
    addLine(f.doc.boards[0], 20, {100, 300}, {200, 300});
    f.key(KEY_TO_END);
    if (c.drawAtHead)
        f.stroke({100, 500}, {200, 500});
    const int eventsBefore = f.board().count();
    f.doc.boardPosition[0] = c.head;
    f.first().host.yes = c.answer;
    f.key(KEY_K);
    std::vector<QString> asked;
    if (*c.question)
        asked.push_back(QString("Mirvane|") + c.question);
    EXPECT_EQ(f.first().host.questions, asked);
    EXPECT_EQ(f.length(), c.length);
    EXPECT_EQ(f.board().count(), c.events < 0 ? eventsBefore : c.events);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, KillQuestionTest,
    testing::Values(
        KillQuestionCase{"YesDeletesTheRest", 12, false, true,
                         "Delete everything after 1.2 s on this board, and 1.2 s of sound? This cannot be undone.", 12,
                         2},
        KillQuestionCase{"NoKeepsEverything", 12, false, false,
                         "Delete everything after 1.2 s on this board, and 1.2 s of sound? This cannot be undone.", 24,
                         -1},
        KillQuestionCase{"SoundAloneAfterTheHead", 21, false, true,
                         "Delete everything after 2.1 s on this board, and 0.3 s of sound? This cannot be undone.", 21,
                         -1},
        KillQuestionCase{"DrawingAtTheEndAlone", 24, true, true,
                         "Delete everything after 2.4 s on this board, and 0.0 s of sound? This cannot be undone.", 24,
                         4},
        KillQuestionCase{"NothingAtTheEnd", 24, false, true, "", 24, -1}),
    [](const testing::TestParamInfo<KillQuestionCase>& info) { return info.param.name; });

// S then K before any tick: while the question is open no tick rewrites the
// status line, so it must not still tell of the seek.
TEST(ViewKeys, TheKillQuestionShowsTheTransportStopped)
{
    ViewFixture f;
    f.addSoundTo(0, 30);
    f.key(KEY_TO_END);
    f.key(KEY_B);
    f.clock.advance(500);
    f.beat();
    ASSERT_TRUE(f.first().host.status.contains(QStringLiteral("fast backward")));
    f.key(KEY_S);
    f.key(KEY_K);
    ASSERT_EQ(f.first().host.questions.size(), 1u);
    EXPECT_TRUE(f.first().host.statusAtQuestion.contains(QStringLiteral(" stopped")))
        << f.first().host.statusAtQuestion.toStdString();
}

TEST(ViewKeys, KillWhilePlayingAsksNothing)
{
    ViewFixture f;
    f.addSoundTo(0, 10);
    f.key(KEY_COMMA);
    f.key(KEY_P);
    f.key(KEY_K);
    EXPECT_TRUE(f.first().host.questions.empty());
    EXPECT_EQ(f.length(), 10);
}

TEST(ViewKeys, AnArrowKeyWithZoomOffKeepsTheOriginButRepaintsTheBoard)
{
    ViewFixture f;
    f.stroke({100, 100}, {200, 100});
    f.first().canvas.line(f.doc.pens[1], 500, 500, 600, 500);
    ASSERT_TRUE(f.first().inked(550, 500));
    f.key(KEY_RIGHT);
    EXPECT_EQ(f.view().originX(), 0);
    EXPECT_FALSE(f.first().inked(550, 500));
    EXPECT_TRUE(f.first().inked(150, 100));
}

TEST(ViewKeys, EveryKeySendingCommandSendsItsKey)
{
    struct Row {
        int command;
        int mode;
        int color;
    };
    const Row rows[] = {
        {CMD_PEN, EVENTKIND_PEN, 1},           {CMD_THICK_PEN, EVENTKIND_THICKPEN, 1},
        {CMD_LINE_SEGMENT, EVENTKIND_LINE, 1}, {CMD_CIRCLE, EVENTKIND_CIRCLE, 1},
        {CMD_GRID, EVENTKIND_GRID, 1},         {CMD_ERASE_RECTANGLE, EVENTKIND_ERASE, 1},
        {CMD_POINTER, EVENTKIND_POINTER, 1},   {CMD_COLOR_BLACK, EVENTKIND_PEN, 1},
        {CMD_COLOR_RED, EVENTKIND_PEN, 2},     {CMD_COLOR_GREEN, EVENTKIND_PEN, 3},
        {CMD_COLOR_BLUE, EVENTKIND_PEN, 4},    {CMD_COLOR_GREY, EVENTKIND_PEN, 5},
        {CMD_COLOR_BROWN, EVENTKIND_PEN, 6},   {CMD_COLOR_PURPLE, EVENTKIND_PEN, 7},
        {CMD_COLOR_CYAN, EVENTKIND_PEN, 8},    {CMD_COLOR_YELLOW, EVENTKIND_PEN, 9},
    };
    for (const Row& row : rows) {
        ViewFixture f;
        EXPECT_TRUE(f.view().onCommand(row.command));
        EXPECT_EQ(f.doc.mode, row.mode) << row.command;
        EXPECT_EQ(f.doc.color, row.color) << row.command;
    }

    ViewFixture f;
    f.addSoundTo(0, 10);
    EXPECT_TRUE(f.view().onCommand(CMD_TO_END));
    EXPECT_EQ(f.p(), 10);
    EXPECT_TRUE(f.view().onCommand(CMD_TO_BEGINNING));
    EXPECT_EQ(f.p(), 0);
    EXPECT_TRUE(f.view().onCommand(CMD_PLAY));
    EXPECT_EQ(f.doc.transportState, DOCSTATE_PLAY);
    EXPECT_TRUE(f.view().onCommand(CMD_STOP));
    EXPECT_EQ(f.doc.transportState, DOCSTATE_STOP);
    EXPECT_TRUE(f.view().onCommand(CMD_FAST_BACKWARD));
    EXPECT_EQ(f.doc.transportState, DOCSTATE_BACKWARD);
    EXPECT_FALSE(f.view().onCommand(57600));
    EXPECT_FALSE(CScribbleView::handlesCommand(CMD_IMPORT_IMAGE));
    EXPECT_TRUE(CScribbleView::handlesCommand(CMD_SWAP_WITH_NEXT));
}

}  // namespace
}  // namespace mirvane
