#include "viewfakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace mirvane {
namespace {

using test::ViewFixture;

// A board of 10 frames in a given situation; every command's enabling is
// checked against the row for that situation.
struct Situation {
    const char* name;
    std::function<void(ViewFixture&)> setUp;
    std::map<int, bool> enabled;
};

void soundAndEnd(ViewFixture& f)
{
    f.addSoundTo(0, 10);
    f.key(KEY_TO_END);
}

void middle(ViewFixture& f)
{
    f.addSoundTo(0, 10);
    f.key(KEY_F);
    f.clock.advance(200);
    f.beat();
    f.key(KEY_S);
}

constexpr int TOOLS[] = {CMD_PEN,    CMD_THICK_PEN,   CMD_LINE_SEGMENT, CMD_CIRCLE,       CMD_GRID,
                         CMD_ERASE_RECTANGLE, CMD_POINTER, CMD_COLOR_BLACK, CMD_COLOR_YELLOW, CMD_IMPORT_IMAGE};

TEST(ViewEnabling, EveryCommandFollowsItsRuleInEverySituation)
{
    const Situation situations[] = {
        {"stopped at the end",
         soundAndEnd,
         {{CMD_PLAY, true}, {CMD_RECORD, true}, {CMD_STOP, false}, {CMD_FAST_FORWARD, false},
          {CMD_REALLY_FAST_FORWARD, false}, {CMD_FAST_BACKWARD, true}, {CMD_REALLY_FAST_BACKWARD, true},
          {CMD_TO_BEGINNING, true}, {CMD_TO_END, false}, {CMD_KILL, false}, {CMD_UNDO, true},
          {CMD_CANCEL_PENDING, false}, {CMD_PEN, true}}},
        {"stopped at frame 0",
         [](ViewFixture& f) { f.addSoundTo(0, 10); },
         {{CMD_PLAY, true}, {CMD_RECORD, false}, {CMD_FAST_FORWARD, true}, {CMD_REALLY_FAST_FORWARD, true},
          {CMD_FAST_BACKWARD, false}, {CMD_REALLY_FAST_BACKWARD, false}, {CMD_TO_BEGINNING, false},
          {CMD_TO_END, true}, {CMD_KILL, true}, {CMD_UNDO, false}, {CMD_PEN, false}}},
        {"stopped in the middle",
         middle,
         {{CMD_RECORD, false}, {CMD_STOP, false}, {CMD_FAST_FORWARD, true}, {CMD_FAST_BACKWARD, true},
          {CMD_TO_BEGINNING, true}, {CMD_TO_END, true}, {CMD_KILL, true}, {CMD_UNDO, false}, {CMD_PEN, false},
          {CMD_EXPORT_FINAL_BOARD_IMAGE, true}, {CMD_EXPORT_ALL_BOARD_IMAGES, true}}},
        {"playing",
         [](ViewFixture& f) {
             f.addSoundTo(0, 10);
             f.key(KEY_P);
         },
         {{CMD_PLAY, false}, {CMD_RECORD, false}, {CMD_STOP, true}, {CMD_FAST_FORWARD, true},
          {CMD_TO_BEGINNING, false}, {CMD_TO_END, true}, {CMD_KILL, true}, {CMD_UNDO, false}, {CMD_PEN, false},
          {CMD_EXPORT_FINAL_BOARD_IMAGE, false}, {CMD_EXPORT_ALL_BOARD_IMAGES, false}}},
        {"recording",
         [](ViewFixture& f) { f.key(KEY_R); },
         {{CMD_PLAY, false}, {CMD_RECORD, false}, {CMD_STOP, true}, {CMD_FAST_FORWARD, false},
          {CMD_REALLY_FAST_FORWARD, false}, {CMD_TO_END, false}, {CMD_KILL, false}, {CMD_UNDO, false},
          {CMD_PEN, true}, {CMD_IMPORT_IMAGE, false}, {CMD_EXPORT_FINAL_BOARD_IMAGE, false},
          {CMD_EXPORT_ALL_BOARD_IMAGES, false}}},
        {"fast forward",
         [](ViewFixture& f) {
             f.addSoundTo(0, 10);
             f.key(KEY_F);
         },
         {{CMD_FAST_FORWARD, false}, {CMD_REALLY_FAST_FORWARD, true}, {CMD_STOP, true}, {CMD_PLAY, true}}},
        {"really fast forward",
         [](ViewFixture& f) {
             f.addSoundTo(0, 10);
             f.keys({KEY_F, KEY_F});
         },
         {{CMD_FAST_FORWARD, true}, {CMD_REALLY_FAST_FORWARD, false}}},
        {"fast backward",
         [](ViewFixture& f) {
             soundAndEnd(f);
             f.key(KEY_B);
         },
         {{CMD_FAST_BACKWARD, false}, {CMD_REALLY_FAST_BACKWARD, true}, {CMD_PEN, false}}},
        {"really fast backward",
         [](ViewFixture& f) {
             soundAndEnd(f);
             f.keys({KEY_B, KEY_B});
         },
         {{CMD_FAST_BACKWARD, true}, {CMD_REALLY_FAST_BACKWARD, false}}},
        {"exporting",
         [](ViewFixture& f) {
             middle(f);
             f.doc.transportState = DOCSTATE_EXPORT;
         },
         {{CMD_PLAY, false}, {CMD_STOP, false}, {CMD_FAST_FORWARD, false}, {CMD_REALLY_FAST_BACKWARD, false},
          {CMD_TO_BEGINNING, false}, {CMD_TO_END, false}, {CMD_EXPORT_SWF, false},
          {CMD_EXPORT_FINAL_BOARD_IMAGE, false}, {CMD_EXPORT_ALL_BOARD_IMAGES, false}}},
        {"a start point waiting",
         [](ViewFixture& f) {
             f.key(KEY_F1 + 2);
             f.view().mousePress(10, 10);
             f.view().mouseRelease(10, 10);
         },
         {{CMD_CANCEL_PENDING, true}, {CMD_PEN, true}}},
        {"another tool than the one waiting",
         [](ViewFixture& f) {
             f.key(KEY_F1 + 2);
             f.view().mousePress(10, 10);
             f.view().mouseRelease(10, 10);
             f.key(KEY_F1);
         },
         {{CMD_CANCEL_PENDING, false}}},
        {"one board",
         [](ViewFixture&) {},
         {{CMD_INSERT_BOARD, true}, {CMD_DELETE_BOARD, false}, {CMD_SWAP_WITH_NEXT, false}, {CMD_EXPORT_SWF, true},
          {CMD_TOGGLE_ZOOM, true}, {CMD_TOGGLE_SUBWINDOW, true}, {CMD_EXPORT_FINAL_BOARD_IMAGE, true},
          {CMD_EXPORT_ALL_BOARD_IMAGES, true}}},
        {"first of two boards",
         [](ViewFixture& f) {
             f.view().onCommand(CMD_INSERT_BOARD);
             f.view().focusGained();
         },
         {{CMD_INSERT_BOARD, true}, {CMD_DELETE_BOARD, true}, {CMD_SWAP_WITH_NEXT, true}}},
        {"no window focused",
         [](ViewFixture& f) {
             f.view().onCommand(CMD_INSERT_BOARD);
             f.window(1).view.focusLost();
         },
         {{CMD_INSERT_BOARD, false}, {CMD_DELETE_BOARD, false}, {CMD_SWAP_WITH_NEXT, false}}},
    };
    for (const Situation& s : situations) {
        ViewFixture f;
        s.setUp(f);
        for (const auto& [command, enabled] : s.enabled)
            EXPECT_EQ(f.view().isEnabled(command), enabled) << s.name << ", command " << command;
        // Tools, colours and Import Image share one rule.
        const bool tools = f.doc.canEdit(0);
        for (int command : TOOLS) {
            if (command != CMD_IMPORT_IMAGE || f.doc.transportState == DOCSTATE_STOP) {
                EXPECT_EQ(f.view().isEnabled(command), tools) << s.name << ", command " << command;
            }
        }
    }
}

TEST(ViewEnabling, NumbersThatAreNoViewCommandAreNotEnabled)
{
    ViewFixture f;
    for (int id : {0, 32775, 32837, 57600})
        EXPECT_FALSE(f.view().isEnabled(id)) << id;
}

}  // namespace
}  // namespace mirvane
