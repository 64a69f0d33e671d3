// When each command is enabled, for the focused board window. One row per
// command number; the menus and toolbar ask here.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace mirvane {

namespace {

// What every rule looks at, read once per query.
struct Situation {
    int state;
    int p;       // the play head
    int length;  // the board's chunk count
    bool editable;
    bool pending;  // a shape of the current tool waits for its next click
    int focusBoard;
    int boardCount;

    bool in(std::initializer_list<int> states) const
    {
        return std::find(states.begin(), states.end(), state) != states.end();
    }
    // Seeking is open unless an export or a recording runs.
    bool canSeek() const { return !in({DOCSTATE_EXPORT, DOCSTATE_IMPORT, DOCSTATE_RECORD}); }
};

using Rule = bool (*)(const Situation&);

struct Enabling {
    int id;
    Rule rule;
};

bool whenEditable(const Situation& s)
{
    return s.editable;
}

constexpr Enabling RULES[] = {
    {CMD_PLAY, [](const Situation& s) { return !s.in({DOCSTATE_PLAY, DOCSTATE_EXPORT, DOCSTATE_IMPORT, DOCSTATE_RECORD}); }},
    {CMD_RECORD, [](const Situation& s) { return s.state == DOCSTATE_STOP && s.editable; }},
    {CMD_STOP, [](const Situation& s) { return !s.in({DOCSTATE_EXPORT, DOCSTATE_IMPORT, DOCSTATE_STOP}); }},
    {CMD_FAST_FORWARD, [](const Situation& s) { return s.canSeek() && s.state != DOCSTATE_FORWARD && s.p < s.length; }},
    {CMD_REALLY_FAST_FORWARD,
     [](const Situation& s) { return s.canSeek() && s.state != DOCSTATE_FASTFORWARD && s.p < s.length; }},
    {CMD_FAST_BACKWARD, [](const Situation& s) { return s.canSeek() && s.state != DOCSTATE_BACKWARD && s.p >= 1; }},
    {CMD_REALLY_FAST_BACKWARD,
     [](const Situation& s) { return s.canSeek() && s.state != DOCSTATE_FASTBACKWARD && s.p >= 1; }},
    {CMD_TO_BEGINNING, [](const Situation& s) { return s.canSeek() && s.p >= 1; }},
    {CMD_TO_END, [](const Situation& s) { return s.canSeek() && s.p < s.length; }},
    {CMD_KILL, [](const Situation& s) { return !s.editable; }},
    {CMD_UNDO, [](const Situation& s) { return s.state == DOCSTATE_STOP && s.editable; }},
    {CMD_PEN, whenEditable},
    {CMD_THICK_PEN, whenEditable},
    {CMD_LINE_SEGMENT, whenEditable},
    {CMD_CIRCLE, whenEditable},
    {CMD_GRID, whenEditable},
    {CMD_ERASE_RECTANGLE, whenEditable},
    {CMD_POINTER, whenEditable},
    {CMD_COLOR_BLACK, whenEditable},
    {CMD_COLOR_RED, whenEditable},
    {CMD_COLOR_GREEN, whenEditable},
    {CMD_COLOR_BLUE, whenEditable},
    {CMD_COLOR_GREY, whenEditable},
    {CMD_COLOR_BROWN, whenEditable},
    {CMD_COLOR_PURPLE, whenEditable},
    {CMD_COLOR_CYAN, whenEditable},
    {CMD_COLOR_YELLOW, whenEditable},
    {CMD_CANCEL_PENDING, [](const Situation& s) { return s.editable && s.pending; }},
    {CMD_IMPORT_IMAGE, [](const Situation& s) { return s.state == DOCSTATE_STOP && s.editable; }},
    // Refused with the count that fits at the board limit, rather than greyed.
    {CMD_IMPORT_SLIDES, [](const Situation& s) { return s.state == DOCSTATE_STOP && s.focusBoard != -1; }},
    // The lecture holds 100 boards: no command may ask for a 101st. A running
    // export walks the boards by number, so they stay where they are meanwhile.
    {CMD_INSERT_BOARD,
     [](const Situation& s) {
         return !s.in({DOCSTATE_EXPORT, DOCSTATE_IMPORT}) && s.focusBoard != -1 && s.boardCount < MAX_BOARDS;
     }},
    // An import puts its boards after the board it started on, by number.
    {CMD_DELETE_BOARD,
     [](const Situation& s) { return s.state != DOCSTATE_IMPORT && s.focusBoard != -1 && s.boardCount >= 2; }},
    {CMD_SWAP_WITH_NEXT,
     [](const Situation& s) {
         return !s.in({DOCSTATE_EXPORT, DOCSTATE_IMPORT}) && s.focusBoard != -1 && s.focusBoard < s.boardCount - 1;
     }},
    {CMD_TOGGLE_ZOOM, [](const Situation&) { return true; }},
    {CMD_TOGGLE_SUBWINDOW, [](const Situation&) { return true; }},
    {CMD_EXPORT_SWF, [](const Situation& s) { return s.state == DOCSTATE_STOP; }},
    {CMD_EXPORT_VIDEO, [](const Situation& s) { return s.state == DOCSTATE_STOP; }},
    {CMD_EXPORT_WEB_PAGE, [](const Situation& s) { return s.state == DOCSTATE_STOP; }},
    // Learning each board's length selects its sound, which stops any device.
    {CMD_EXPORT_FINAL_BOARD_IMAGE, [](const Situation& s) { return s.state == DOCSTATE_STOP; }},
    {CMD_EXPORT_ALL_BOARD_IMAGES, [](const Situation& s) { return s.state == DOCSTATE_STOP; }},
};

}  // namespace

bool CScribbleView::isEnabled(int id) const
{
    const auto row = std::find_if(std::begin(RULES), std::end(RULES), [id](const Enabling& e) { return e.id == id; });
    if (row == std::end(RULES))
        return false;
    const int b = renderer_.boardIndex;
    const Situation s{.state = doc_.transportState,
                      .p = position(),
                      .length = doc_.audio->boardChunkCount(),
                      .editable = doc_.canEdit(b),
                      .pending = doc_.shapePending(b),
                      .focusBoard = doc_.focusBoard,
                      .boardCount = doc_.boardCount};
    return row->rule(s);
}

}  // namespace mirvane
