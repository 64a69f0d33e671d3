// The board window's share of swapping, inserting and deleting boards, and
// of the keyboard focus.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/viewhost.h"

#include <QCoreApplication>

namespace mirvane {

void CScribbleView::swapWithNext()
{
    if (doc_.transportState != DOCSTATE_STOP)
        handleKey(KEY_S);
    const int b = renderer_.boardIndex;
    CScribbleView* next = viewOfBoard(b + 1);
    if (!next || !doc_.swapBoards(b, this))
        return;
    // Each repaint shows the window's new board under its new title.
    next->renderer_.boardIndex = b;
    next->host_.repaintNow();
    renderer_.boardIndex = b + 1;
    host_.repaintNow();
}

void CScribbleView::swapWithNextBoard()
{
    // The export walks the boards by number and reads the selected board's sound.
    if (doc_.transportState == DOCSTATE_EXPORT || doc_.transportState == DOCSTATE_IMPORT)
        return;
    // Stopped or not: a shape left pending is finished here, on this board,
    // and not by the Stop of whichever window repaints first.
    handleKey(KEY_S);
    swapWithNext();
}

void CScribbleView::insertNewBoard()
{
    if (doc_.transportState == DOCSTATE_EXPORT || doc_.transportState == DOCSTATE_IMPORT)
        return;
    // As for a swap: the new window's first paint stops on the new board.
    handleKey(KEY_S);
    // The document refuses a 101st board; the command is disabled there too.
    doc_.insertBoard(renderer_.boardIndex);
}

void CScribbleView::deleteCurrentBoard()
{
    if (doc_.transportState == DOCSTATE_IMPORT)
        return;
    if (doc_.transportState != DOCSTATE_STOP)
        handleKey(KEY_S);
    // The document's deleteBoard decides when the frame asks to close.
    host_.postCloseRequest();
}

void CScribbleView::focusGained()
{
    const int b = renderer_.boardIndex;
    doc_.focusBoard = b;
    doc_.focusView = this;
    // A running export has the board it walks selected; the focus can come
    // back to this window after the export's own save dialog started it.
    if (doc_.transportState == DOCSTATE_EXPORT || doc_.transportState == DOCSTATE_IMPORT)
        return;
    // Selecting stops the devices, also for the board already selected: the
    // keyboard coming back to a window whose R came first (the main window
    // activated again after a dialog) must leave that recording alone.
    if (doc_.audio->getCurrentBoard() != b)
        doc_.audio->selectBoard(b);
}

void CScribbleView::focusLost()
{
    finishExportBeforeLeaving();
    // No tick reaches a window without the focus, and new windows may not
    // come while the focus moves: the pages made so far are given up.
    if (importJob_)
        cancelBoardsImport(tr("Slide import cancelled"));
    if (doc_.transportState != DOCSTATE_STOP) {
        handleKey(KEY_S);
        // No tick reaches a window without the focus: the line says it now.
        updateStatus();
    }
    // Whatever clicks come next land in another window, or come after the
    // lecturer turned away: none of them may continue this window's shape.
    leavePendingShape();
    doc_.focusBoard = -1;
    doc_.focusView = nullptr;
}

void CScribbleView::stopBeforeLeaving()
{
    if (doc_.transportState == DOCSTATE_STOP || doc_.transportState == DOCSTATE_EXPORT
        || doc_.transportState == DOCSTATE_IMPORT)
        return;
    handleKey(KEY_S);
    updateStatus();
}

}  // namespace mirvane
