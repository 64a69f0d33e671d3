#pragma once

// One open lecture in the program: the document, its board windows, its
// modified flag, and the framework's side of the document's requests.

#include "model/documenthost.h"
#include "model/journal/journallock.h"
#include "model/scribbledoc.h"

#include <memory>
#include <vector>

class QIcon;

namespace mirvane {

class CChildFrame;
class CMainFrame;
class CScribbleView;
class DocumentManager;
class LectureJournal;
class WaveBackend;
struct RecoverySummary;

class LectureDocument : public DocumentHost {
public:
    // backend: the wave devices; null takes the process's.
    LectureDocument(DocumentManager& manager, CMainFrame& main, WaveBackend* backend = nullptr);
    ~LectureDocument() override;
    LectureDocument(const LectureDocument&) = delete;
    LectureDocument& operator=(const LectureDocument&) = delete;

    CScribbleDoc& doc() { return *doc_; }
    const CScribbleDoc& doc() const { return *doc_; }
    CMainFrame& mainFrame() const { return main_; }
    bool isModified() const { return modified_; }
    // The recovery journal: a new one on the lecture as it is now (new or
    // just opened), or the one it was just recovered from, carried on.
    void startJournal();
    // lock: the journal's, taken before it was recovered.
    void adoptJournal(const QString& journalPath, const RecoverySummary& summary, journal::JournalLock lock);
    // The lecture goes on purpose (saved, or its changes refused): nothing to recover.
    void discardJournal();
    LectureJournal* journal() const { return journal_.get(); }
    // While the lecturer answers a dialog of a save, the focus it takes is
    // not the lecturer leaving the board: a recording runs on through it.
    void setTransportKept(bool kept) { transportKept_ = kept; }
    bool transportKept() const { return transportKept_; }
    // The board windows in the order they were created.
    const std::vector<CChildFrame*>& frames() const { return frames_; }
    // The window whose view has the focus, or else the first.
    CChildFrame* focusedFrame() const;
    // Destroys every board window without asking (the lecture is closing).
    void destroyFrames();
    // Sets every window's title again, after the lecture's name changed.
    void refreshTitles();
    // Once this lecture has started the one heartbeat, it takes it back from
    // another lecture (or from none, after a lecture closed) when it gets the keyboard.
    void takeHeartbeatBack();

    // From the frames: may this one close now, and it went.
    bool frameMayClose(CChildFrame& frame);
    void frameDestroyed(CChildFrame& frame);

    // DocumentHost.
    void createBoardWindow() override;
    void updateAllWindows() override;
    void closeBoardWindow(BoardWindow& window) override;
    std::vector<BoardWindow*> boardWindows() const override;
    bool canCloseFrame(BoardWindow& window) override;
    void messageBox(BoardWindow* over, const QString& text, const QString& caption) override;
    void setModified(bool modified) override;

private:
    CChildFrame* frameOf(const BoardWindow& window) const;

    DocumentManager& manager_;
    CMainFrame& main_;
    std::unique_ptr<CScribbleDoc> doc_;
    // After the document: it goes first, while the document it reads still exists.
    std::unique_ptr<LectureJournal> journal_;
    std::vector<CChildFrame*> frames_;
    bool modified_ = false;
    bool destroying_ = false;
    bool transportKept_ = false;
};

}  // namespace mirvane
