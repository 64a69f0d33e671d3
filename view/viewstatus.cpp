// The status line, the frame's title, zoom, the overview and scrolling.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/scribbledoc.h"
#include "view/commandids.h"
#include "view/displaystate.h"
#include "view/statusline.h"
#include "view/viewhost.h"

#include <QCoreApplication>

namespace mirvane {

void CScribbleView::updateStatus()
{
    if (doc_.transportState == DOCSTATE_EXPORT) {
        runExportSlice();
        return;
    }
    if (doc_.transportState == DOCSTATE_IMPORT) {
        runImportSlice();
        return;
    }
    const int b = renderer_.boardIndex;
    // The focused board's sound is the one selected.
    if (doc_.audio->getCurrentBoard() != b)
        doc_.audio->selectBoard(b);
    if (!statusNote_.isEmpty()) {
        host_.setStatusText(statusNote_);
        return;
    }
    host_.setStatusText(statusLine(position(), doc_.audio->boardChunkCount(), doc_.transportState, doc_.mode,
                                   doc_.series, doc_.color));
}

void CScribbleView::setTitle()
{
    // One pass over both: a second arg() would also fill a "%1" in the file's name.
    host_.setTitle(tr("%1 / Board %2").arg(doc_.title, QString::number(renderer_.boardIndex + 1)));
}

void CScribbleView::toggleZoom()
{
    renderer_.originX = 0;
    renderer_.originY = 0;
    display::zoomOn = !display::zoomOn;
    // Only this window; the others take the setting at their next drawing.
    host_.repaintNow();
}

void CScribbleView::toggleSubWindow()
{
    display::subWindowOn = !display::subWindowOn;
    host_.repaintNow();
}

void CScribbleView::scroll(int key)
{
    if (!display::zoomOn)
        return;
    const QSize size = host_.clientSize();
    const int w = size.width();
    const int h = size.height();
    int& x = renderer_.originX;
    int& y = renderer_.originY;
    switch (key) {
    case KEY_LEFT:
        x -= w / 3;
        if (x < 0)
            x = 0;
        break;
    case KEY_UP:
        y -= h / 3;
        if (y < 0)
            y = 0;
        break;
    case KEY_RIGHT:
        x += w / 3;
        if (x + w >= BOARD_WIDTH)
            x = BOARD_WIDTH - w;
        if (x < 0)
            x = 0;
        break;
    case KEY_DOWN:
        y += h / 3;
        if (y + h >= BOARD_HEIGHT)
            y = BOARD_HEIGHT - h;
        if (y < 0)
            y = 0;
        break;
    default:
        break;
    }
}

}  // namespace mirvane
