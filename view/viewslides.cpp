// New boards from pages (slides, pictures) as the board window runs it: the
// slices the heartbeat gives the job, Escape, and the boards put in at the end.

#include "view/scribbleview.h"

#include "audio/audiomanager.h"
#include "model/applicationname.h"
#include "model/scribbledoc.h"
#include "view/boardsimportjob.h"
#include "view/commandids.h"
#include "view/statusline.h"
#include "view/viewclock.h"
#include "view/viewhost.h"

#include <QCoreApplication>

namespace mirvane {

namespace {

constexpr std::int64_t SLICE_MS = 75;

}  // namespace

bool CScribbleView::startBoardsImport(std::unique_ptr<BoardsImportJob> job)
{
    // Boards go in only while stopped, and one job at a time.
    if (!job || doc_.transportState != DOCSTATE_STOP || importJob_ || exportJob_)
        return false;
    handleKey(KEY_S);
    statusNote_.clear();
    importJob_ = std::move(job);
    doc_.transportState = DOCSTATE_IMPORT;
    // The heartbeat ticks the window that holds the job, though a file dialog
    // or a password question just had the keyboard.
    doc_.focusBoard = renderer_.boardIndex;
    doc_.focusView = this;
    if (!doc_.timerStarted) {
        doc_.timerStarted = true;
        doc_.startTimer();
    }
    host_.setStatusText(importProgressLine(importJob_->pagesDone() + 1, importJob_->pageCount()));
    return true;
}

void CScribbleView::cancelBoardsImport(const QString& note)
{
    importJob_.reset();
    doc_.transportState = DOCSTATE_STOP;
    showStatusNote(note);
}

void CScribbleView::runImportSlice()
{
    const std::int64_t start = clock_.nowMilliseconds();
    for (;;) {
        // Another window of the lecture runs it.
        if (!importJob_)
            return;
        host_.setStatusText(
            importProgressLine(std::min(importJob_->pagesDone() + 1, importJob_->pageCount()), importJob_->pageCount()));
        if (!importJob_->step()) {
            finishBoardsImport();
            return;
        }
        if (clock_.nowMilliseconds() - start >= SLICE_MS)
            return;
    }
}

void CScribbleView::finishBoardsImport()
{
    std::unique_ptr<BoardsImportJob> job = std::move(importJob_);
    // Stopped before any message or new window, so that ticks meanwhile find no import.
    doc_.transportState = DOCSTATE_STOP;
    QString error = job->takeError();
    const int pages = job->pageCount();
    if (error.isEmpty() && job->insertAfter(doc_, renderer_.boardIndex, &error)) {
        showStatusNote(pages == 1 ? tr("Imported 1 board") : tr("Imported %1 boards").arg(pages));
        return;
    }
    statusNote_.clear();
    if (!error.isEmpty())
        host_.errorBox(error, APPLICATION_NAME);
}

}  // namespace mirvane
