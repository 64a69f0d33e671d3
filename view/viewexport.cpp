// The movie export as the board window runs it: the command, the slices the
// heartbeat gives it, Escape, and leaving the window.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "export/exportdriver.h"
#include "export/exportjob.h"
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

void CScribbleView::exportLecture(ExportFormat format)
{
    // One export at a time, and never over a running transport.
    if (doc_.transportState != DOCSTATE_STOP || exportJob_)
        return;
    handleKey(KEY_S);
    const ExportFormatInfo& info = exportFormatInfo(format);
    const QString path = host_.saveFileName(QString::fromUtf8(info.dialogTitle), proposedExportName(doc_.path),
                                            QString::fromLatin1(info.option), QString::fromUtf8(info.filter));
    if (path.isEmpty())
        return;
    QString error;
    exportJob_ = startExportJob(doc_, path, format, ExportOptions{}, &error);
    if (!exportJob_) {
        if (!error.isEmpty())
            host_.messageBox(error, APPLICATION_NAME);
        return;
    }
    doc_.transportState = DOCSTATE_EXPORT;
}

void CScribbleView::cancelExport()
{
    if (exportJob_)
        exportJob_->cancel();
    exportJob_.reset();
}

void CScribbleView::runExportSlice()
{
    const std::int64_t start = clock_.nowMilliseconds();
    for (;;) {
        if (!exportJob_) {
            exportEnded();
            return;
        }
        host_.setStatusText(exportProgressLine(doc_.exportBoard, doc_.exportFrame,
                                               exportFormatInfo(exportJob_->format()).shortName));
        if (!exportJob_->step()) {
            const QString error = exportJob_->takeError();
            exportJob_.reset();
            // Stopped before the message, so that ticks during its modal loop find no export.
            exportEnded();
            if (!error.isEmpty())
                host_.messageBox(error, APPLICATION_NAME);
            return;
        }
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
