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
//
// A journal that could not be written is tried again every few seconds, as
// a fresh journal of the whole lecture as it is then; the one that failed
// stays, with whatever it kept, until the fresh one holds everything.

#include "model/journal/journallock.h"
#include "model/scribbledoc.h"

#include <QString>

#include <array>
#include <chrono>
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
    // everything since. Saving or closing deletes it as any journal. lock,
    // when held, is the journal's lock, taken before it was recovered.
    static std::unique_ptr<LectureJournal> adopt(CScribbleDoc& doc, const QString& journalPath,
                                                 const RecoverySummary& summary,
                                                 journal::JournalLock lock = {});

    // The heartbeat's step: new sound of the selected board, a new title; a
    // journal that is off is tried again from here.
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
    LectureJournal(CScribbleDoc& doc, const QString& journalPath, const RecoverySummary& summary,
                   journal::JournalLock lock, Adopting);

    // A new journal whose base holds the sound of the store's first soundSlots slots.
    void start(int soundSlots);
    // Takes the lecture as the journal holds it: every Event, and the sound of
    // the store's first soundSlots slots.
    void takeState(int soundSlots);
    // After a failure: a while later, a fresh journal of the whole lecture.
    void retryLater();
    void startFresh();
    // The next slice of a fresh journal's lecture; publishes it once all is in.
    void pumpBacklog();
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
    // The first writer that failed, kept open (and its file locked) with what
    // it wrote until a fresh journal holds the whole lecture.
    std::unique_ptr<journal::JournalWriter> broken_;
    bool retryArmed_ = false;
    std::chrono::steady_clock::time_point retryAt_{};
    // A fresh journal is still taking in the lecture as it was when it began.
    bool backlog_ = false;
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
