// The key routine every key and key-sending command goes through, and the
// table of commands that send keys.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/applicationname.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/viewhost.h"

#include <algorithm>
#include <array>

#include <QCoreApplication>

namespace mirvane {

namespace {

bool forwarding(int state)
{
    return state == DOCSTATE_FORWARD || state == DOCSTATE_FASTFORWARD;
}

bool rewinding(int state)
{
    return state == DOCSTATE_BACKWARD || state == DOCSTATE_FASTBACKWARD;
}

struct KeyCommand {
    int id;
    std::array<int, 2> keys;  // 0: no second key
};

constexpr std::array<KeyCommand, 28> KEY_COMMANDS = {{
    {CMD_UNDO, {KEY_Z, 0}},
    {CMD_KILL, {KEY_K, 0}},
    {CMD_PLAY, {KEY_P, 0}},
    {CMD_RECORD, {KEY_R, 0}},
    {CMD_STOP, {KEY_S, 0}},
    {CMD_FAST_FORWARD, {KEY_F, 0}},
    {CMD_REALLY_FAST_FORWARD, {KEY_F, KEY_F}},
    {CMD_FAST_BACKWARD, {KEY_B, 0}},
    {CMD_REALLY_FAST_BACKWARD, {KEY_B, KEY_B}},
    {CMD_TO_BEGINNING, {KEY_TO_BEGINNING, 0}},
    {CMD_TO_END, {KEY_TO_END, 0}},
    {CMD_PEN, {KEY_F1, 0}},
    {CMD_THICK_PEN, {KEY_F1 + 1, 0}},
    {CMD_LINE_SEGMENT, {KEY_F1 + 2, 0}},
    {CMD_CIRCLE, {KEY_F1 + 3, 0}},
    {CMD_GRID, {KEY_F1 + 4, 0}},
    {CMD_ERASE_RECTANGLE, {KEY_F1 + 5, 0}},
    {CMD_POINTER, {KEY_F7, 0}},
    {CMD_CANCEL_PENDING, {KEY_ESCAPE, 0}},
    {CMD_COLOR_BLACK, {KEY_DIGIT_1, 0}},
    {CMD_COLOR_RED, {KEY_DIGIT_1 + 1, 0}},
    {CMD_COLOR_GREEN, {KEY_DIGIT_1 + 2, 0}},
    {CMD_COLOR_BLUE, {KEY_DIGIT_1 + 3, 0}},
    {CMD_COLOR_GREY, {KEY_DIGIT_1 + 4, 0}},
    {CMD_COLOR_BROWN, {KEY_DIGIT_1 + 5, 0}},
    {CMD_COLOR_PURPLE, {KEY_DIGIT_1 + 6, 0}},
    {CMD_COLOR_CYAN, {KEY_DIGIT_1 + 7, 0}},
    {CMD_COLOR_YELLOW, {KEY_DIGIT_9, 0}},
}};

const KeyCommand* keyCommand(int id)
{
    const auto it =
        std::find_if(KEY_COMMANDS.begin(), KEY_COMMANDS.end(), [id](const KeyCommand& c) { return c.id == id; });
    return it != KEY_COMMANDS.end() ? &*it : nullptr;
}

constexpr std::array<int, 8> OWN_COMMANDS = {CMD_EXPORT_SWF,     CMD_EXPORT_VIDEO,     CMD_EXPORT_WEB_PAGE,
                                             CMD_TOGGLE_ZOOM,    CMD_TOGGLE_SUBWINDOW, CMD_INSERT_BOARD,
                                             CMD_DELETE_BOARD,   CMD_SWAP_WITH_NEXT};

}  // namespace

void CScribbleView::handleKey(int key)
{
    const int b = renderer_.boardIndex;

    if (!doc_.timerStarted) {
        doc_.timerStarted = true;
        doc_.startTimer();
    }
    if (doc_.justLoaded)
        doc_.openBoardWindows();
    if (doc_.loading)
        return;
    if (doc_.transportState == DOCSTATE_EXPORT) {
        if (key != KEY_ESCAPE)
            return;
        cancelExportByLecturer();
    }
    if (doc_.transportState == DOCSTATE_IMPORT) {
        // Only the window that runs the import takes its Escape.
        if (key != KEY_ESCAPE || !importJob_)
            return;
        cancelBoardsImport(tr("Slide import cancelled"));
    }
    // Stop cancels pending shapes first.
    if (key == KEY_S && doc_.canEdit(b))
        handleKey(KEY_ESCAPE);
    if (key == KEY_ESCAPE && doc_.canEdit(b)) {
        int first = -1;
        int last = -1;
        if (doc_.finishPendingShape(b, &first, &last))
            drawRange(first, last);
    }

    const int c = key & KEY_MATCH_MASK;
    const int state = doc_.transportState;
    if (c == KEY_R || c == KEY_P || c == KEY_TO_BEGINNING || c == KEY_TO_END || (c == KEY_F && !forwarding(state))
        || (c == KEY_B && !rewinding(state)))
        handleKey(KEY_S);

    switch (c) {
    case KEY_S:
        stopTransport();
        return;
    case KEY_R:
        recordAfterStop();
        return;
    case KEY_P:
        playAfterStop();
        return;
    case KEY_F:
        forward();
        return;
    case KEY_B:
        backward();
        return;
    case KEY_TO_BEGINNING:
        toBeginningAfterStop();
        return;
    case KEY_TO_END:
        toEndAfterStop();
        return;
    case KEY_LEFT:
    case KEY_UP:
    case KEY_RIGHT:
    case KEY_DOWN:
        scroll(c);
        clearAndRender(position());
        return;
    case KEY_K:
        if (doc_.transportState != DOCSTATE_STOP || !killConfirmed())
            return;
        killAndRedraw();
        return;
    case KEY_Z:
        if (doc_.transportState != DOCSTATE_STOP || !doc_.canEdit(b))
            return;
        // Without an earlier marker in the frame the whole frame went, as
        // Kill; that is what the lecturer asked to undo, so nobody is asked.
        if (doc_.undoInCurrentFrame(b)) {
            renderer_.boardChangedFrom(position());
            clearAndRender(position());
        } else
            killAndRedraw();
        return;
    default:
        break;
    }
    if (c >= KEY_DIGIT_1 && c <= KEY_DIGIT_9)
        chooseColor(c - KEY_DIGIT_1 + 1);
    else if (c >= KEY_F1 && c <= KEY_F7)
        chooseTool(c - KEY_F1 + EVENTKIND_PEN);
}

bool CScribbleView::killConfirmed()
{
    const int p = position();
    const int sound = doc_.audio->boardChunkCount() - p;
    const Board& events = doc_.boards[static_cast<std::size_t>(renderer_.boardIndex)];
    const bool drawingAfter = std::any_of(events.begin(), events.end(), [p](const Event& e) { return e.frame >= p; });
    // Nothing would go: no reason to ask.
    if (!drawingAfter && sound <= 0)
        return false;
    // Kill cannot be taken back, and K sits among the keys used while drawing.
    const int after = std::max(sound, 0);
    const QString question =
        tr("Delete everything after %1 s on this board, and %2 s of sound? This cannot be undone.")
            .arg(QString::asprintf("%d.%d", p / 10, p % 10), QString::asprintf("%d.%d", after / 10, after % 10));
    // The question takes the keyboard, and no tick rewrites the status line
    // until it is answered: show the stopped transport now.
    updateStatus();
    return host_.askYesNo(question, APPLICATION_NAME);
}

void CScribbleView::killAndRedraw()
{
    doc_.killFromCurrentFrame(renderer_.boardIndex);
    renderer_.boardChangedFrom(position());
    clearAndRender(position() - 1);
}

std::vector<int> CScribbleView::keysOf(int id)
{
    std::vector<int> keys;
    if (const KeyCommand* command = keyCommand(id))
        for (const int key : command->keys)
            if (key != 0)
                keys.push_back(key);
    return keys;
}

bool CScribbleView::handlesCommand(int id)
{
    return keyCommand(id) || std::find(OWN_COMMANDS.begin(), OWN_COMMANDS.end(), id) != OWN_COMMANDS.end();
}

bool CScribbleView::onCommand(int id)
{
    if (const KeyCommand* command = keyCommand(id)) {
        for (const int key : command->keys)
            if (key != 0)
                handleKey(key);
        return true;
    }
    switch (id) {
    case CMD_EXPORT_SWF:
        exportLecture(ExportFormat::Swf);
        return true;
    case CMD_EXPORT_VIDEO:
        exportLecture(ExportFormat::Mp4);
        return true;
    case CMD_EXPORT_WEB_PAGE:
        exportLecture(ExportFormat::WebPage);
        return true;
    case CMD_TOGGLE_ZOOM:
        toggleZoom();
        return true;
    case CMD_TOGGLE_SUBWINDOW:
        toggleSubWindow();
        return true;
    case CMD_INSERT_BOARD:
        insertNewBoard();
        return true;
    case CMD_DELETE_BOARD:
        deleteCurrentBoard();
        return true;
    case CMD_SWAP_WITH_NEXT:
        swapWithNextBoard();
        return true;
    default:
        return false;
    }
}

}  // namespace mirvane
