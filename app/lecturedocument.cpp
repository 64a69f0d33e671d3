/*
 * Ties one lecture's document to its board windows, its recovery journal and the document manager.
 * The document asks for windows, repaints and messages through the DocumentHost methods, and these
 * act on frames_, the list of open windows. A closing frame first asks frameMayClose and later
 * reports to frameDestroyed, which tells the manager when the last one has gone. While destroying_
 * is set, both steps pass without questions or reports.
 */
#include "app/lecturedocument.h"

#include "app/boardwidget.h"
#include "app/childfrm.h"
#include "app/documentmanager.h"
#include "app/mainfrm.h"
#include "app/prompts.h"
#include "model/journal/lecturejournal.h"

#include <algorithm>

namespace mirvane {

// The document receives *this while frames_, journal_ and the flags are not yet constructed, as
// they are declared after doc_.
LectureDocument::LectureDocument(DocumentManager& manager, CMainFrame& main, WaveBackend* backend)
    : manager_(manager), main_(main), doc_(std::make_unique<CScribbleDoc>(*this, main.heartbeat(), backend))
{
}

LectureDocument::~LectureDocument()
{
    // The frames must go while the document and the list they take themselves off still exist, so
    // this cannot be left to the members' destructors.
    destroyFrames();
}

void LectureDocument::startJournal()
{
    journal_ = std::make_unique<LectureJournal>(*doc_);
}

void LectureDocument::adoptJournal(const QString& journalPath, const RecoverySummary& summary,
                                   journal::JournalLock lock)
{
    journal_ = LectureJournal::adopt(*doc_, journalPath, summary, std::move(lock));
}

void LectureDocument::discardJournal()
{
    if (journal_)
        journal_->discard();
}

CChildFrame* LectureDocument::focusedFrame() const
{
    // The focused view may have no frame in the list; then the first frame serves. The result is
    // null only when no window is open.
    if (doc_->focusView)
        if (CChildFrame* f = frameOf(*doc_->focusView))
            return f;
    return frames_.empty() ? nullptr : frames_.front();
}

void LectureDocument::destroyFrames()
{
    destroying_ = true;
    while (!frames_.empty())
        delete frames_.back();  // its destructor takes it off the list
    destroying_ = false;
}

void LectureDocument::refreshTitles()
{
    for (CChildFrame* f : frames_)
        if (f->board().view().initialised())
            f->board().view().refreshTitle();
}

void LectureDocument::takeHeartbeatBack()
{
    if (doc_->timerStarted && CScribbleDoc::timerDocument() != doc_.get())
        doc_->startTimer();
}

bool LectureDocument::frameMayClose(CChildFrame& frame)
{
    if (destroying_)
        return true;
    // As Delete Current Board does, whichever window drives the transport:
    // a recording must not go on into a board whose window went.
    auto* driving = dynamic_cast<CScribbleView*>(doc_->focusView);
    (driving ? *driving : frame.board().view()).stopBeforeLeaving();
    return doc_->deleteBoard(frame.board().view());
}

void LectureDocument::frameDestroyed(CChildFrame& frame)
{
    // The frame leaves the list before the count is tested, so closing the only window finds it
    // empty. Nothing here is touched after the manager's call.
    std::erase(frames_, &frame);
    if (frames_.empty() && !destroying_)
        manager_.lastWindowClosed(*this);
}

void LectureDocument::createBoardWindow()
{
    auto* frame = new CChildFrame(*this);
    // The frame is listed before it is shown and painted, so that frameOf can already find it if
    // painting calls back.
    frames_.push_back(frame);
    main_.addBoardFrame(*frame);
    frame->board().paintFirstTime();
}

void LectureDocument::updateAllWindows()
{
    // A copy: a repaint can open further windows (the first key after a load).
    const std::vector<CChildFrame*> frames = frames_;
    // A repaint may also close windows, so each pointer is looked up in the live list before it is
    // used.
    for (CChildFrame* f : frames)
        if (std::find(frames_.begin(), frames_.end(), f) != frames_.end())
            f->board().repaintNow();
}

void LectureDocument::closeBoardWindow(BoardWindow& window)
{
    if (CChildFrame* f = frameOf(window))
        delete f;
}

std::vector<BoardWindow*> LectureDocument::boardWindows() const
{
    std::vector<BoardWindow*> list;
    list.reserve(frames_.size());
    for (CChildFrame* f : frames_)
        list.push_back(&f->board().view());
    return list;
}

bool LectureDocument::canCloseFrame(BoardWindow& window)
{
    // Only the lecture's last window takes the lecture with it.
    if (frames_.size() > 1 || frameOf(window) == nullptr)
        return true;
    return manager_.saveModified(*this);
}

void LectureDocument::messageBox(BoardWindow* over, const QString& text, const QString& caption)
{
    // Without a board window, or with one that has no frame here, the message appears over the
    // main window.
    CChildFrame* f = over ? frameOf(*over) : nullptr;
    prompts().message(f ? static_cast<QWidget*>(&f->board()) : &main_, text, caption);
}

void LectureDocument::setModified(bool modified)
{
    modified_ = modified;
}

CChildFrame* LectureDocument::frameOf(const BoardWindow& window) const
{
    for (CChildFrame* f : frames_)
        if (&f->board().view() == &window)
            return f;
    return nullptr;
}

}  // namespace mirvane
