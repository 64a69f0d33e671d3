#pragma once

// The recovery journal of one open lecture: everything that changes what a
// save would write, appended to a file as it happens, so that a crash, a
// kill or a flat battery loses at most the last second of the lecture.
//
// Interface thread only. Sound is never read from the device thread: tick()
// (called at every heartbeat tick) and the document's hooks copy the chunks
// of the selected board that appeared since the last look. All file work
// happens on the journal's own worker thread.
//
// Use: construct one per open lecture after it was made new or opened (the
// lecture's path, empty for a new one, is the base), or adopt() the journal a
// lecture was just recovered from; the document calls the note* hooks itself
// and restart() after a successful save. Call tick() from the heartbeat,
// discard() when the lecture closes, and show status() when it is not empty.

#include "model/scribbledoc.h"

#include <QString>

#include <array>
#include <memory>
#include <thread>
#include <vector>

class QByteArray;

namespace mirvane {

namespace journal {
class JournalWriter;
}

struct RecoverySummary;

class LectureJournal {
public:
    // Attaches itself to doc (doc.journal) and starts a journal file in folder.
    explicit LectureJournal(CScribbleDoc& doc, const QString& folder = QString());
    // Detaches and lets the worker finish; the file stays, recoverable, as
    // after a crash at this point. Waits for the worker to end.
    ~LectureJournal();
    LectureJournal(const LectureJournal&) = delete;
    LectureJournal& operator=(const LectureJournal&) = delete;

    // Carries on the journal at journalPath, which recoverJournal() has just
    // rebuilt doc from (with summary), before anything else changed doc. The
    // journal is taken over, cut after its last replayed record and appended
    // to, so that a later crash gives back its base, the recovered work and
    // everything since. Saving or closing deletes it as any journal.
    static std::unique_ptr<LectureJournal> adopt(CScribbleDoc& doc, const QString& journalPath,
                                                 const RecoverySummary& summary);

    // The heartbeat's step: new sound of the selected board, a new title.
    void tick();

    // Hooks, called by the document.
    void noteChanged(int board);  // after Events were appended or cut, or the sound was cut
    void noteSwap(int b);         // before boards b and b + 1 are exchanged
    void noteInsert(int b);       // before an empty board is added after b
    void noteBoardDropped();      // after the last board in use dropped out

    // After a successful save: the file on disk is the new base, and the
    // journal starts again, empty, on it. Also turns a journal that was off
    // back on if its new file can be written.
    void restart();
    // The lecture closed: the journal is deleted and records no more.
    void discard();

    bool isOn() const;
    // Why the journal stopped recording, or empty while it works.
    QString offReason() const;
    // What the status bar shows: "Recovery off: <reason>", or empty.
    QString status() const;
    // The journal file; empty after discard().
    QString filePath() const;
    // Blocks until what was handed over is on disk (tests, leaving a program).
    bool waitUntilWritten(int timeoutMs = 10000);

private:
    struct Adopting {};
    LectureJournal(CScribbleDoc& doc, const QString& journalPath, const RecoverySummary& summary, Adopting);

    // A new journal whose base holds the sound of the store's first soundSlots slots.
    void start(int soundSlots);
    // Takes the lecture as the journal holds it: every Event, and the sound of
    // the store's first soundSlots slots.
    void takeState(int soundSlots);
    // The store is the interface thread's; a call from any other reads nothing.
    bool onOwnThread() const;
    // A board's count as the journal numbers it, from the lecture's.
    std::int32_t eventIndex(int board, int local) const;
    std::int32_t frameIndex(int board, int local) const;
    void syncAll();
    void syncSound();
    void catchUpSound(int board);
    void syncEvents(int board);
    void syncName();
    void queueSound(int board, int first, const std::vector<const std::int16_t*>& chunks);
    void submit(QByteArray&& records);
    bool recording() const;

    CScribbleDoc& doc_;
    QString folder_;
    std::unique_ptr<journal::JournalWriter> writer_;
    // Writers of earlier journals, ending on their own after a save or close.
    std::vector<std::unique_ptr<journal::JournalWriter>> retired_;
    // What the journal holds: Events per board, frames of sound per board number.
    std::array<int, MAX_BOARDS> events_{};
    std::array<int, MAX_BOARDS> sound_{};
    // Leading Events and frames the journal counts but the lecture lacks: a
    // recovered journal's base that could not be used. Zero otherwise.
    std::array<std::int32_t, MAX_BOARDS> missingEvents_{};
    std::array<std::int32_t, MAX_BOARDS> missingFrames_{};
    const std::thread::id thread_ = std::this_thread::get_id();
    int lastBoard_ = -1;  // the store's selected board at the last look
    QString title_;
    QString path_;
};

// Lets the document report a change on every way out of an operation.
class JournalHook {
public:
    JournalHook(LectureJournal* journal, int board) : journal_(journal), board_(board) {}
    ~JournalHook()
    {
        if (journal_)
            journal_->noteChanged(board_);
    }
    JournalHook(const JournalHook&) = delete;
    JournalHook& operator=(const JournalHook&) = delete;

private:
    LectureJournal* journal_;
    int board_;
};

}  // namespace mirvane
