// The movie export as the board window runs it: the command, the slices the
// heartbeat gives it, Escape, and leaving the window.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "export/animation.h"
#include "export/exportdriver.h"
#include "model/scribbledoc.h"
#include "view/applicationname.h"
#include "view/commandids.h"
#include "view/statusline.h"
#include "view/viewclock.h"
#include "view/viewhost.h"

namespace mirvane {

namespace {

constexpr std::int64_t SLICE_MS = 75;

}  // namespace

void CScribbleView::exportMovie()
{
    // Only one movie at a time, and never over a running transport.
    if (doc_.transportState != DOCSTATE_STOP || animation::_anim_active)
        return;
    handleKey(KEY_S);
    const QString path = host_.saveFileName(proposedExportName(doc_.path), QStringLiteral("swf"),
                                            QStringLiteral("Macromedia Flash Files (*.swf);;All Files (*.*)"));
    if (path.isEmpty())
        return;
    QString error;
    if (!startExport(doc_, path, EXPORT_SWF, &error)) {
        host_.messageBox(error, APPLICATION_NAME);
        return;
    }
    doc_.transportState = DOCSTATE_EXPORT;
}

void CScribbleView::cancelExport()
{
    if (animation::_anim_active)
        animation::anim_cancel();
}

void CScribbleView::runExportSlice()
{
    const std::int64_t start = clock_.nowMilliseconds();
    for (;;) {
        if (!animation::_anim_active) {
            // Stopped before the message, so that ticks during its modal loop find no export.
            exportEnded();
            const QString error = takeExportError();
            if (!error.isEmpty())
                host_.messageBox(error, APPLICATION_NAME);
            return;
        }
        host_.setStatusText(exportProgressLine(doc_.exportBoard, doc_.exportFrame));
        exportStep(doc_);
        if (clock_.nowMilliseconds() - start >= SLICE_MS)
            return;
    }
}

// The export left its last board's sound selected: a K or R before the next
// tick would otherwise cut or record another board's sound.
void CScribbleView::exportEnded()
{
    doc_.transportState = DOCSTATE_STOP;
    doc_.audio->selectBoard(renderer_.boardIndex);
}

// Leaving the window while exporting runs the export to its end first.
void CScribbleView::finishExportBeforeLeaving()
{
    while (doc_.transportState == DOCSTATE_EXPORT)
        tick(HEARTBEAT_TICK_CODE);
}

}  // namespace mirvane
