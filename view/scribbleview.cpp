// Painting a board window and taking its board.

#include "view/scribbleview.h"

#include "view/boardsimportjob.h"

#include "audio/audiomanager.h"
#include "model/documenthost.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/viewhost.h"

namespace mirvane {

CScribbleView::CScribbleView(CScribbleDoc& doc, Canvas& canvas, ViewHost& host, const ViewClock& clock)
    : doc_(doc), host_(host), clock_(clock), renderer_(doc, canvas, host)
{
}

CScribbleView::~CScribbleView()
{
    // The movie reads this lecture's sound and boards: a window going away
    // mid-export (the lecture closing, a board deleted) ends it unwritten.
    if (doc_.transportState == DOCSTATE_EXPORT) {
        cancelExport();
        doc_.transportState = DOCSTATE_STOP;
    }
    // The pages made so far go with the window; the lecture never had them.
    if (importJob_) {
        importJob_.reset();
        doc_.transportState = DOCSTATE_STOP;
    }
    // A heartbeat that still pointed here would tick a destroyed window.
    if (doc_.focusView == this) {
        doc_.focusView = nullptr;
        doc_.focusBoard = -1;
    }
}

void CScribbleView::redraw()
{
    if (!initialised_)
        firstPaint();
    showBoard(renderer_.boardIndex);
    clearAndRender(position());
}

void CScribbleView::firstPaint()
{
    initialised_ = true;
    renderer_.boardIndex = doc_.nextViewBoard;
    if (doc_.insertAt != -1) {
        // The new board is the last one; swapping it past the boards in front
        // brings it to its place.
        for (int i = doc_.boardCount - 1; doc_.insertAt < i; --i)
            if (CScribbleView* in = viewOfBoard(i - 1))
                in->swapWithNext();
        doc_.focusBoard = renderer_.boardIndex;
        doc_.focusView = this;
    }
    doc_.audio->selectBoard(renderer_.boardIndex);
    setPosition(doc_.audio->boardChunkCount());
    doc_.nextViewBoard += 1;
}

void CScribbleView::showBoard(int n)
{
    // Stop finishes a pending shape on the board of the window that stops;
    // one waiting in the focused window is finished there, on its own board.
    if (auto* focused = dynamic_cast<CScribbleView*>(doc_.focusView); focused && focused != this)
        focused->leavePendingShape();
    renderer_.boardIndex = n;
    renderer_.clearBoard();
    handleKey(KEY_S);
    setTitle();
}

CScribbleView* CScribbleView::viewOfBoard(int board) const
{
    // Windows not painted yet show no board, whatever their number says.
    for (BoardWindow* w : doc_.host().boardWindows()) {
        auto* view = dynamic_cast<CScribbleView*>(w);
        if (view && view->initialised_ && view->boardIndex() == board)
            return view;
    }
    return nullptr;
}

int CScribbleView::position() const
{
    return doc_.boardPosition[static_cast<std::size_t>(renderer_.boardIndex)];
}

void CScribbleView::setPosition(int p)
{
    doc_.boardPosition[static_cast<std::size_t>(renderer_.boardIndex)] = p;
}

void CScribbleView::drawRange(int first, int last)
{
    for (int i = first; i <= last; ++i)
        renderer_.drawEvent(i);
}

void CScribbleView::clearAndRender(int to)
{
    renderer_.showFrames(to);
}

}  // namespace mirvane
