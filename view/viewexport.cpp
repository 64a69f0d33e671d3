// The movie export as the board window runs it: the command, the slices the
// heartbeat gives it, Escape, and leaving the window.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "export/exportdriver.h"
#include "export/startexport.h"
#include "model/applicationname.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"
#include "view/commandids.h"
#include "view/statusline.h"
#include "view/viewclock.h"
#include "view/viewhost.h"

#include <QCoreApplication>
#include <QDir>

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
    // The last export's ending is old news once another is asked for.
    statusNote_.clear();
    const ExportFormatInfo& info = exportFormatInfo(format);
    const QString path = host_.saveFileName(QCoreApplication::translate("ExportFormat", info.dialogTitle),
                                            proposedExportName(doc_.path), QString::fromLatin1(info.option),
                                            QCoreApplication::translate("ExportFormat", info.filter));
    if (path.isEmpty())
        return;
    // A dialog that offers several formats takes the one the name ends in.
    if (const std::optional<ExportFormat> named = exportFormatForPath(path);
        named && QLatin1String(exportFormatInfo(*named).dialogTitle) == QLatin1String(info.dialogTitle))
        format = *named;
    QString error;
    exportJob_ = startExportJob(doc_, path, format, ExportOptions{}, &error);
    if (!exportJob_) {
        if (!error.isEmpty())
            host_.errorBox(error, APPLICATION_NAME);
        return;
    }
    exportPath_ = path;
    doc_.transportState = DOCSTATE_EXPORT;
    // The heartbeat ticks the window that holds the job. The save dialog took
    // the keyboard away from it, and where no window manager activates the
    // program again, the focus does not come back to say it is this one.
    doc_.focusBoard = renderer_.boardIndex;
    doc_.focusView = this;
}

void CScribbleView::cancelExport()
{
    if (exportJob_)
        exportJob_->cancel();
    exportJob_.reset();
}

void CScribbleView::showStatusNote(const QString& text)
{
    statusNote_ = text;
    host_.setStatusText(statusNote_);
}

void CScribbleView::cancelExportByLecturer()
{
    cancelExport();
    exportEnded();
    showStatusNote(tr("Export cancelled"));
}

void CScribbleView::runExportSlice()
{
    const std::int64_t start = clock_.nowMilliseconds();
    for (;;) {
        if (!exportJob_) {
            exportEnded();
            return;
        }
        host_.setStatusText(
            exportProgressLine(exportFormatInfo(exportJob_->format()).shortName, exportJob_->progress()));
        if (!exportJob_->step()) {
            const QString error = exportJob_->takeError();
            exportJob_.reset();
            // Stopped before the message, so that ticks during its modal loop find no export.
            exportEnded();
            if (!error.isEmpty()) {
                host_.errorBox(error, APPLICATION_NAME);
                return;
            }
            // Where the file went, until the lecturer does something else.
            showStatusNote(exportedMessage(exportPath_));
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
