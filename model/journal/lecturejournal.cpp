#include "model/journal/lecturejournal.h"

#include "audio/audiomanager.h"
#include "model/journal/journalformat.h"
#include "model/journal/journalrecovery.h"
#include "model/journal/journalwriter.h"
#include "model/journal/recoveryfolder.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QFileInfo>

#include <algorithm>
#include <cassert>

namespace mirvane {

using namespace journal;

namespace {

// A full disk usually gets room again through the lecturer, within seconds.
constexpr auto kRetryDelay = std::chrono::seconds(3);
// A fresh journal takes the lecture's sound in slices of about 8 MB a tick,
// and only while the worker has little waiting, so that neither memory nor
// the worker's queue grows with the lecture.
constexpr int kBacklogChunks = (8 << 20) / CHUNK_BYTES;
constexpr std::size_t kBacklogQueued = 16u << 20;

}  // namespace

LectureJournal::LectureJournal(CScribbleDoc& doc, const QString& folder)
    : doc_(doc), folder_(folder.isEmpty() ? recoveryFolder() : folder)
{
    doc_.journal = this;
    start(doc_.audio->getHighestChunk());
}

LectureJournal::LectureJournal(CScribbleDoc& doc, const QString& journalPath, const RecoverySummary& summary,
                               JournalLock lock, Adopting)
    : doc_(doc), folder_(QFileInfo(journalPath).absolutePath())
{
    doc_.journal = this;
    takeState(doc_.audio->getHighestChunk());
    const JournalEnd& end = summary.end;
    missingEvents_ = end.missingEvents;
    missingFrames_ = end.missingFrames;
    // The name as the journal has it: one given since goes in at the next look.
    title_ = end.title;
    path_ = end.path;
    writer_ = std::make_unique<JournalWriter>(journalPath, end.bytes, lock.release());
}

std::unique_ptr<LectureJournal> LectureJournal::adopt(CScribbleDoc& doc, const QString& journalPath,
                                                      const RecoverySummary& summary, JournalLock lock)
{
    return std::unique_ptr<LectureJournal>(
        new LectureJournal(doc, journalPath, summary, std::move(lock), Adopting{}));
}

LectureJournal::~LectureJournal()
{
    if (doc_.journal == this)
        doc_.journal = nullptr;
    writer_.reset();
    broken_.reset();
    retired_.clear();
}

void LectureJournal::takeState(int soundSlots)
{
    for (int b = 0; b < MAX_BOARDS; ++b)
        events_[static_cast<std::size_t>(b)] = doc_.boards[static_cast<std::size_t>(b)].count();
    // Frames per board number, from the tags: the store cannot say how long a
    // board is without selecting it, which would stop a recording. Slots below
    // soundSlots are never written again while recording goes on.
    const AudioManager& audio = *doc_.audio;
    sound_.fill(0);
    for (int slot = 0; slot < soundSlots; ++slot) {
        const int tag = audio.chunkBoardTag(slot);
        if (tag >= 0 && tag < MAX_BOARDS)
            sound_[static_cast<std::size_t>(tag)] += 1;
    }
    lastBoard_ = audio.getCurrentBoard();
    title_ = doc_.title;
    path_ = doc_.path;
}

void LectureJournal::start(int soundSlots)
{
    takeState(soundSlots);
    missingEvents_.fill(0);
    missingFrames_.fill(0);
    BaseSpec base;
    base.title = title_;
    base.path = path_;
    base.boardCount = doc_.boardCount;
    std::copy(events_.begin(), events_.end(), base.events.begin());
    std::copy(sound_.begin(), sound_.end(), base.sound.begin());
    writer_ = std::make_unique<JournalWriter>(newJournalPath(folder_), std::move(base));
}

bool LectureJournal::onOwnThread() const
{
    const bool own = std::this_thread::get_id() == thread_;
    assert(own && "a lecture's journal is used on its interface thread only");
    return own;
}

std::int32_t LectureJournal::eventIndex(int board, int local) const
{
    return missingEvents_[static_cast<std::size_t>(board)] + local;
}

std::int32_t LectureJournal::frameIndex(int board, int local) const
{
    return missingFrames_[static_cast<std::size_t>(board)] + local;
}

bool LectureJournal::recording() const
{
    return writer_ && !writer_->failed();
}

void LectureJournal::submit(QByteArray&& records)
{
    if (!records.isEmpty())
        writer_->submit(std::move(records));
}

void LectureJournal::tick()
{
    if (!onOwnThread())
        return;
    // Writers of earlier journals that have ended can go without waiting.
    std::erase_if(retired_, [](const auto& w) { return w->hasFinished(); });
    if (writer_ && writer_->failed()) {
        retryLater();
        return;
    }
    if (backlog_) {
        pumpBacklog();
        return;
    }
    // The fresh journal took the failed one's place: the journal is on again.
    if (broken_ && writer_ && writer_->isPublished()) {
        broken_->discard();
        retired_.push_back(std::move(broken_));
    }
    if (recording())
        syncAll();
}

void LectureJournal::retryLater()
{
    const auto now = std::chrono::steady_clock::now();
    if (!retryArmed_) {
        retryArmed_ = true;
        retryAt_ = now + kRetryDelay;
        return;
    }
    if (now < retryAt_)
        return;
    retryArmed_ = false;
    // The first journal that failed keeps what it has until a fresh one holds
    // more; a fresh one that failed as well holds nothing worth keeping.
    if (!broken_) {
        broken_ = std::move(writer_);
    } else {
        writer_->discard();
        retired_.push_back(std::move(writer_));
    }
    startFresh();
}

void LectureJournal::startFresh()
{
    // Built on no file: what is on disk may be older than anything the
    // journal could build on, and the lecture comes back whole from the
    // journal alone.
    events_.fill(0);
    sound_.fill(0);
    missingEvents_.fill(0);
    missingFrames_.fill(0);
    lastBoard_ = doc_.audio->getCurrentBoard();
    title_ = doc_.title;
    path_.clear();
    BaseSpec base;
    base.title = title_;
    base.boardCount = doc_.boardCount;
    writer_ = std::make_unique<JournalWriter>(newJournalPath(folder_), std::move(base),
                                              JournalWriter::Placing::WhenPublished);
    backlog_ = true;
    pumpBacklog();
}

void LectureJournal::pumpBacklog()
{
    // Cuts of the selected board's sound go in at once, before more is added.
    syncSound();
    if (!recording() || writer_->queuedBytes() > kBacklogQueued)
        return;
    // One walk over the store's slots: frame f of a board is its f-th tagged slot.
    const AudioManager& audio = *doc_.audio;
    const int highest = audio.getHighestChunk();
    std::array<int, MAX_BOARDS> seen{};
    std::array<std::vector<const std::int16_t*>, MAX_BOARDS> found;
    int budget = kBacklogChunks;
    int slot = 0;
    for (; slot < highest && budget > 0; ++slot) {
        const int tag = audio.chunkBoardTag(slot);
        if (tag < 0 || tag >= MAX_BOARDS)
            continue;
        if (seen[static_cast<std::size_t>(tag)]++ >= sound_[static_cast<std::size_t>(tag)]) {
            found[static_cast<std::size_t>(tag)].push_back(audio.slotSamples(slot));
            --budget;
        }
    }
    for (int b = 0; b < MAX_BOARDS; ++b) {
        const auto& chunks = found[static_cast<std::size_t>(b)];
        if (chunks.empty())
            continue;
        queueSound(b, sound_[static_cast<std::size_t>(b)], chunks);
        sound_[static_cast<std::size_t>(b)] += static_cast<int>(chunks.size());
    }
    bool allEvents = true;
    for (int b = 0; b < doc_.boardCount; ++b) {
        syncEvents(b);
        allEvents = allEvents && events_[static_cast<std::size_t>(b)] == doc_.boards[static_cast<std::size_t>(b)].count();
    }
    syncName();
    if (slot < highest || !allEvents)
        return;
    backlog_ = false;
    // The selected board's newest chunks, past the slots walked.
    syncSound();
    writer_->publish(broken_ ? broken_->path() : QString());
}

void LectureJournal::noteChanged(int board)
{
    if (!onOwnThread() || !recording())
        return;
    // Sound first: an Event's frame never runs ahead of the journaled sound.
    syncSound();
    syncEvents(board);
}

void LectureJournal::noteSwap(int b)
{
    if (!onOwnThread() || !recording())
        return;
    syncAll();
    QByteArray out;
    const std::size_t start = beginRecord(out, RecordType::Swap);
    FieldWriter(out).i32(b);
    finishRecord(out, start);
    submit(std::move(out));
    std::swap(events_[static_cast<std::size_t>(b)], events_[static_cast<std::size_t>(b + 1)]);
    std::swap(sound_[static_cast<std::size_t>(b)], sound_[static_cast<std::size_t>(b + 1)]);
    std::swap(missingEvents_[static_cast<std::size_t>(b)], missingEvents_[static_cast<std::size_t>(b + 1)]);
    std::swap(missingFrames_[static_cast<std::size_t>(b)], missingFrames_[static_cast<std::size_t>(b + 1)]);
}

void LectureJournal::noteInsert(int b)
{
    if (!onOwnThread() || !recording())
        return;
    syncAll();
    QByteArray out;
    const std::size_t start = beginRecord(out, RecordType::Insert);
    FieldWriter(out).i32(b);
    finishRecord(out, start);
    submit(std::move(out));
    // The new board takes the next free number, and its sound starts empty.
    const auto added = static_cast<std::size_t>(doc_.boardCount);
    events_[added] = 0;
    sound_[added] = 0;
    missingEvents_[added] = 0;
    missingFrames_[added] = 0;
}

void LectureJournal::noteBoardDropped()
{
    if (!onOwnThread() || !recording())
        return;
    QByteArray out;
    const std::size_t start = beginRecord(out, RecordType::DropBoard);
    FieldWriter(out).i32(doc_.boardCount);
    finishRecord(out, start);
    submit(std::move(out));
}

void LectureJournal::restart()
{
    if (!onOwnThread())
        return;
    // Gone before the save is reported done: a crash right after it must not
    // offer what the file holds as unsaved work.
    if (writer_) {
        writer_->discard();
        retired_.push_back(std::move(writer_));
    }
    if (broken_) {
        broken_->discard();
        retired_.push_back(std::move(broken_));
    }
    backlog_ = false;
    retryArmed_ = false;
    // The base is what the file holds: the sound up to where the save took it.
    // What recording added meanwhile goes into the new journal at once.
    start(doc_.audio->getStoredChunks());
    if (recording())
        syncAll();
}

void LectureJournal::discard()
{
    backlog_ = false;
    retryArmed_ = false;
    if (broken_) {
        broken_->discard();
        retired_.push_back(std::move(broken_));
    }
    if (!writer_)
        return;
    writer_->discard();
    retired_.push_back(std::move(writer_));
}

bool LectureJournal::isOn() const
{
    return recording() && !broken_;
}

QString LectureJournal::offReason() const
{
    if (!writer_)
        return QCoreApplication::translate("Recovery", "the lecture was closed");
    if (broken_)
        return broken_->reason();
    return writer_->failed() ? writer_->reason() : QString();
}

QString LectureJournal::status() const
{
    const QString reason = offReason();
    return reason.isEmpty() ? QString() : QCoreApplication::translate("Recovery", "Recovery off: %1").arg(reason);
}

QString LectureJournal::filePath() const
{
    // Until a fresh journal is in place, the failed one is what a crash leaves.
    if (broken_ && !(writer_ && writer_->isPublished()))
        return broken_->path();
    return writer_ ? writer_->path() : QString();
}

bool LectureJournal::waitUntilWritten(int timeoutMs)
{
    return writer_ && writer_->waitUntilWritten(timeoutMs);
}

void LectureJournal::syncAll()
{
    syncSound();
    for (int b = 0; b < doc_.boardCount; ++b)
        syncEvents(b);
    syncName();
}

void LectureJournal::syncName()
{
    if (doc_.title == title_ && doc_.path == path_)
        return;
    title_ = doc_.title;
    path_ = doc_.path;
    QByteArray out;
    const std::size_t start = beginRecord(out, RecordType::Name);
    FieldWriter w(out);
    w.text(title_);
    w.text(path_);
    finishRecord(out, start);
    submit(std::move(out));
}

void LectureJournal::queueSound(int board, int first, const std::vector<const std::int16_t*>& chunks)
{
    QByteArray out;
    for (std::size_t at = 0; at < chunks.size(); at += MAX_CHUNKS_PER_RECORD) {
        const std::size_t n = std::min<std::size_t>(MAX_CHUNKS_PER_RECORD, chunks.size() - at);
        const std::size_t start = beginRecord(out, RecordType::Sound);
        FieldWriter w(out);
        w.i32(board);
        w.i32(frameIndex(board, first + static_cast<int>(at)));
        w.i32(static_cast<std::int32_t>(n));
        for (std::size_t i = 0; i < n; ++i)
            w.bytes(chunks[at + i], CHUNK_BYTES);
        finishRecord(out, start);
    }
    submit(std::move(out));
}

void LectureJournal::syncSound()
{
    AudioManager& audio = *doc_.audio;
    const int board = audio.getCurrentBoard();
    // The board selected before may have had chunks delivered after the last
    // look, e.g. by the recorder's stop: fetch them from their slots.
    if (!backlog_ && board != lastBoard_ && lastBoard_ >= 0 && lastBoard_ < MAX_BOARDS)
        catchUpSound(lastBoard_);
    lastBoard_ = board;
    if (board < 0 || board >= MAX_BOARDS)
        return;
    int& journaled = sound_[static_cast<std::size_t>(board)];
    const int length = audio.boardChunkCount();
    if (length < journaled) {
        QByteArray out;
        const std::size_t start = beginRecord(out, RecordType::CutSound);
        FieldWriter w(out);
        w.i32(board);
        w.i32(frameIndex(board, length));
        finishRecord(out, start);
        submit(std::move(out));
        journaled = length;
    }
    // A fresh journal takes the sound a slice at a time (pumpBacklog).
    if (backlog_ || length == journaled)
        return;
    // Chunks below the board's length are complete: the store publishes the
    // length only after the samples.
    std::vector<const std::int16_t*> chunks;
    chunks.reserve(static_cast<std::size_t>(length - journaled));
    for (int f = journaled; f < length; ++f)
        chunks.push_back(audio.getChunk(f));
    queueSound(board, journaled, chunks);
    journaled = length;
}

void LectureJournal::catchUpSound(int board)
{
    const AudioManager& audio = *doc_.audio;
    int& journaled = sound_[static_cast<std::size_t>(board)];
    // Slots below the published count are not written by the device thread.
    const int highest = audio.getHighestChunk();
    std::vector<const std::int16_t*> chunks;
    int frame = 0;
    for (int slot = 0; slot < highest; ++slot) {
        if (audio.chunkBoardTag(slot) != board)
            continue;
        if (frame >= journaled)
            chunks.push_back(audio.slotSamples(slot));
        ++frame;
    }
    if (chunks.empty())
        return;
    queueSound(board, journaled, chunks);
    journaled += static_cast<int>(chunks.size());
}

void LectureJournal::syncEvents(int board)
{
    if (board < 0 || board >= doc_.boardCount)
        return;
    const Board& events = doc_.boards[static_cast<std::size_t>(board)];
    int& journaled = events_[static_cast<std::size_t>(board)];
    const int count = events.count();
    QByteArray out;
    if (count < journaled) {
        const std::size_t start = beginRecord(out, RecordType::CutEvents);
        FieldWriter w(out);
        w.i32(board);
        w.i32(eventIndex(board, count));
        finishRecord(out, start);
        journaled = count;
    }
    while (journaled < count) {
        const Event& first = events[journaled];
        if (first.holdsPicture()) {
            if (backlog_ && writer_->queuedBytes() > kBacklogQueued)
                break;
            submit(std::move(out));
            out = QByteArray();
            PictureItem item;
            item.board = board;
            item.index = eventIndex(board, journaled);
            std::size_t n = 0;
            const auto field = [&item, &n](std::int32_t v) { item.fields[n++] = v; };
            forEachStoredField(first, field);
            forEachPictureField(first, field);
            if (const auto picture = first.image.get())
                item.image = *picture;
            item.fileBytes = first.image.fileBytes();
            writer_->submitPicture(std::move(item));
            ++journaled;
            continue;
        }
        int end = journaled;
        while (end < count && !events[end].holdsPicture())
            ++end;
        const std::size_t start = beginRecord(out, RecordType::Events);
        FieldWriter w(out);
        w.i32(board);
        w.i32(eventIndex(board, journaled));
        w.i32(end - journaled);
        for (int i = journaled; i < end; ++i)
            forEachStoredField(events[i], [&w](std::int32_t v) { w.i32(v); });
        finishRecord(out, start);
        journaled = end;
    }
    submit(std::move(out));
}

}  // namespace mirvane
