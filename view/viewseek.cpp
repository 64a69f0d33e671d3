// Moving the play head straight to a frame: the position bar's drop and
// pointing at a stroke.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/statusline.h"
#include "view/strokefinder.h"

#include <QCoreApplication>

#include <algorithm>

namespace mirvane {

CScribbleView::Timeline CScribbleView::timeline() const
{
    const int head = position();
    // The length is known for the board whose sound is selected, which the
    // status update of every tick makes the focused one.
    const bool selected = doc_.audio->getCurrentBoard() == renderer_.boardIndex;
    const int length = selected ? std::max(doc_.audio->boardChunkCount(), head) : head;
    const int state = doc_.transportState;
    const bool movable = initialised_ && !doc_.loading && state != DOCSTATE_RECORD && state != DOCSTATE_EXPORT && state != DOCSTATE_IMPORT;
    return {head, length, movable};
}

bool CScribbleView::moveTo(int frame)
{
    if (!timeline().movable)
        return false;
    handleKey(KEY_S);
    if (doc_.transportState != DOCSTATE_STOP)
        return false;
    if (doc_.audio->getCurrentBoard() != renderer_.boardIndex)
        doc_.audio->selectBoard(renderer_.boardIndex);
    const int length = doc_.audio->boardChunkCount();
    const int q = std::clamp(frame, 0, length);
    setPosition(q);
    // As a board played to q and stopped shows it: the frames before the
    // head, and at the end, like the forward move's last tick, the Events
    // stamped with the last frame too.
    if (q == length)
        clearAndRender(q);
    else
        renderer_.showFrames(q - 1, true);
    updateStatus();
    return true;
}

bool CScribbleView::pointAtStroke(int px, int py)
{
    if (doc_.transportState != DOCSTATE_STOP || !initialised_)
        return false;
    const Board& board = doc_.boards[static_cast<std::size_t>(renderer_.boardIndex)];
    // Only what the window shows can be pointed at.
    int shown = renderer_.shownEvents();
    if (shown < 0)
        shown = board.count();
    const int p = position();
    while (shown > 0 && board[shown - 1].frame > p)
        --shown;
    const int i = strokeAt(renderer_, shown, px, py);
    if (i < 0)
        return true;
    // Just past the stroke's last Event, so that the whole stroke stays on the board.
    const StrokeSpan stroke = strokeSpan(board, i);
    if (moveTo(std::min(board[stroke.last].frame + 1, doc_.audio->boardChunkCount()))) {
        const int began = board[stroke.first].frame;
        showStatusNote(tr("%1; drawn at %2")
                           .arg(statusLine(position(), doc_.audio->boardChunkCount(), doc_.transportState, doc_.mode,
                                           doc_.series, doc_.color),
                                QString::asprintf("%d.%d", began / 10, began % 10)));
    }
    return true;
}

}  // namespace mirvane
