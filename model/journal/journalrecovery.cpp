#include "model/journal/journalrecovery.h"

#include "audio/audiomanager.h"
#include "model/journal/basefile.h"
#include "model/journal/journalformat.h"
#include "model/journal/journallock.h"
#include "model/journal/recoveryfolder.h"
#include "model/picturebudget.h"
#include "model/scribbledoc.h"
#include "model/usermessage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <atomic>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

using namespace journal;

namespace {

// Threads that check ahead of the replay, or populate a large mapping: the
// replay itself goes on meanwhile, so one core stays for it.
unsigned helperThreads()
{
    constexpr unsigned kMost = 3;
    const unsigned cores = std::thread::hardware_concurrency();
    return std::clamp(cores > 1 ? cores - 1 : 1u, 1u, kMost);
}

// Checking the frames' checksums is more work than replaying them: for a
// large journal threads check ahead while this one replays, and this one
// checks whatever frame it reaches first, so none waits for another and
// the replay never waits for a checksum it could compute itself.
class FrameChecker {
public:
    FrameChecker(const char* data, std::size_t size, std::size_t from) : data_(data)
    {
        for (std::size_t at = from;;) {
            const std::uint32_t body = plausibleFrame(data, size, at);
            if (body == 0)
                break;
            frames_.push_back({at, body});
            at += FRAME_BYTES + body;
        }
        states_ = std::make_unique<std::atomic<std::uint8_t>[]>(frames_.size());
        if (size - from >= kThreadFrom)
            for (unsigned t = helperThreads(); t > 0; --t) {
                // Without threads to be had, the replay checks what is left.
                try {
                    threads_.emplace_back([this] { checkAhead(); });
                } catch (const std::system_error&) {
                    break;
                }
            }
    }
    ~FrameChecker()
    {
        stop_.store(true, std::memory_order_relaxed);
        for (std::thread& t : threads_)
            t.join();
    }

    // Record i, once it is known to be intact; false past the last intact
    // one. Asked for in order, from 0.
    bool record(std::size_t i, Record& out)
    {
        if (i >= frames_.size())
            return false;
        std::uint8_t state = claim(i) ? check(i) : states_[i].load(std::memory_order_acquire);
        // Acquire: pairs with the checker's release of its verdict. The
        // frames themselves are never written.
        while (state == kClaimed) {
            states_[i].wait(kClaimed, std::memory_order_acquire);
            state = states_[i].load(std::memory_order_acquire);
        }
        if (state != kIntact)
            return false;
        out = recordOf(data_ + frames_[i].at, frames_[i].body);
        return true;
    }
    std::size_t endOf(std::size_t i) const { return frames_[i].at + FRAME_BYTES + frames_[i].body; }

private:
    static constexpr std::size_t kThreadFrom = 4u << 20;
    enum : std::uint8_t { kUnchecked, kClaimed, kIntact, kDamaged };
    struct Frame {
        std::size_t at;
        std::uint32_t body;
    };

    // Whoever claims a frame checks it; the other one waits for the verdict
    // or passes on.
    bool claim(std::size_t i)
    {
        std::uint8_t expected = kUnchecked;
        return states_[i].compare_exchange_strong(expected, kClaimed, std::memory_order_acq_rel);
    }
    std::uint8_t check(std::size_t i)
    {
        const std::uint8_t verdict = frameIntact(data_ + frames_[i].at, frames_[i].body) ? kIntact : kDamaged;
        states_[i].store(verdict, std::memory_order_release);
        states_[i].notify_all();
        return verdict;
    }

    // The checkers take the frames in turn, each the next nobody has taken.
    void checkAhead()
    {
        while (!stop_.load(std::memory_order_relaxed)) {
            const std::size_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= frames_.size())
                return;
            if (claim(i) && check(i) == kDamaged)
                stop_.store(true, std::memory_order_relaxed);  // nothing after it is replayed
        }
    }

    const char* data_;
    std::vector<Frame> frames_;
    std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

struct BaseRecord {
    bool hasFile = false;
    FileIdentity id;
    int boardCount = 1;
    std::array<std::int32_t, MAX_BOARDS> events{};
    std::array<std::int32_t, MAX_BOARDS> sound{};
    QString title;
    QString path;
};

bool parseBase(const Record& rec, BaseRecord& base)
{
    FieldReader r(rec.payload, rec.size);
    base.hasFile = r.i32() != 0;
    base.id.exists = base.hasFile;
    base.id.size = r.i64();
    base.id.mtimeNs = r.i64();
    base.id.crc = r.u32();
    base.boardCount = r.i32();
    for (auto& n : base.events)
        n = r.i32();
    for (auto& n : base.sound)
        n = r.i32();
    base.title = r.text();
    base.path = r.text();
    if (r.failed() || r.left() != 0 || base.boardCount < 1 || base.boardCount > MAX_BOARDS)
        return false;
    return std::all_of(base.events.begin(), base.events.end(), [](int n) { return n >= 0; })
           && std::all_of(base.sound.begin(), base.sound.end(), [](int n) { return n >= 0; });
}

// Replays records onto a document. Indices in the journal count from the
// base's first Event and frame; when the base could not be used, the base's
// part of every board is missing and the offsets shift the indices onto what
// the journal itself brought.
class Replayer {
public:
    Replayer(CScribbleDoc& doc, const BaseRecord& base, bool onBase) : doc_(doc)
    {
        if (!onBase) {
            events_ = base.events;
            sound_ = base.sound;
        }
        title = base.title;
        path = base.path;
    }

    // A picture that fits the limits could not get its memory: not damage.
    bool outOfMemory() const { return outOfMemory_; }

    bool apply(const Record& rec)
    {
        FieldReader r(rec.payload, rec.size);
        bool ok = false;
        switch (rec.type) {
        case RecordType::Name:
            title = r.text();
            path = r.text();
            ok = true;
            break;
        case RecordType::Events:
            ok = events(r);
            break;
        case RecordType::Picture:
            ok = picture(r);
            break;
        case RecordType::Sound:
            ok = sound(r);
            break;
        case RecordType::CutEvents:
            ok = cutEvents(r);
            break;
        case RecordType::CutSound:
            ok = cutSound(r);
            break;
        case RecordType::Swap:
            ok = swap(r);
            break;
        case RecordType::Insert:
            ok = insert(r);
            break;
        case RecordType::DropBoard:
            ok = drop(r);
            break;
        case RecordType::Base:
            break;
        }
        return ok && !r.failed() && r.left() == 0;
    }

    QString title;
    QString path;

    void describeEnd(JournalEnd& end) const
    {
        end.title = title;
        end.path = path;
        end.missingEvents = events_;
        end.missingFrames = sound_;
    }

private:
    bool boardInUse(int b) const { return b >= 0 && b < doc_.boardCount; }
    Board& board(int b) { return doc_.boards[static_cast<std::size_t>(b)]; }
    std::int32_t& offset(std::array<std::int32_t, MAX_BOARDS>& a, int b) { return a[static_cast<std::size_t>(b)]; }

    // The next Event of board b must carry the index the journal gave it.
    bool continues(int b, std::int32_t index)
    {
        return static_cast<std::int64_t>(index) == static_cast<std::int64_t>(offset(events_, b)) + board(b).count();
    }

    bool events(FieldReader& r)
    {
        const int b = r.i32();
        const std::int32_t first = r.i32();
        const std::int32_t count = r.i32();
        if (!boardInUse(b) || count < 0 || static_cast<std::size_t>(count) * STORED_EVENT_FIELDS * 4 != r.left() ||
            !continues(b, first))
            return false;
        const auto field = [&r](std::int32_t& v) { v = r.i32(); };
        // Taken whole or not at all, so that a journal carried on from here
        // holds exactly what the lecture does.
        std::vector<Event> read;
        read.reserve(static_cast<std::size_t>(count));
        for (std::int32_t i = 0; i < count; ++i) {
            Event& e = read.emplace_back();
            forEachStoredField(e, field);
            // Pictures come in records of their own, with their file.
            if (e.holdsPicture())
                return false;
        }
        for (const Event& e : read)
            board(b).append(e);
        return true;
    }

    bool picture(FieldReader& r)
    {
        const int b = r.i32();
        const std::int32_t index = r.i32();
        Event e;
        const auto field = [&r](std::int32_t& v) { v = r.i32(); };
        forEachStoredField(e, field);
        forEachPictureField(e, field);
        const std::uint32_t n = r.u32();
        const char* bytes = r.bytes(n);
        if (!bytes || !boardInUse(b) || !e.holdsPicture() || !continues(b, index))
            return false;
        // As the lecture file's reader: within the same budget, the bytes kept
        // whether they decode or not, and the board's copy owns the picture.
        QByteArray data(bytes, static_cast<qsizetype>(n));
        QBuffer buffer(&data);
        QImageReader reader(&buffer, storedPictureFormat(data));
        reader.setAutoDetectImageFormat(false);
        DecodedPicture decoded;
        try {
            decoded = decodeWithinBudget(reader, &pictures_);
        } catch (const std::bad_alloc&) {
            outOfMemory_ = true;
            return false;
        }
        e.setImage(EventPicture(std::move(decoded.image), std::move(data)));
        board(b).append(e);
        e.releaseImage();
        return true;
    }

    bool sound(FieldReader& r)
    {
        const int b = r.i32();
        const std::int32_t first = r.i32();
        const std::int32_t count = r.i32();
        if (b < 0 || b >= MAX_BOARDS || count < 0
            || static_cast<std::size_t>(count) * CHUNK_BYTES != r.left())
            return false;
        AudioManager& audio = *doc_.audio;
        // A store that is full takes none of the record: the live one held no more either.
        if (count > audio.getCapacity() - audio.getHighestChunk())
            return false;
        if (audio.getCurrentBoard() != b)
            audio.selectBoard(b);
        if (static_cast<std::int64_t>(first) != static_cast<std::int64_t>(offset(sound_, b)) + audio.boardChunkCount())
            return false;
        for (std::int32_t i = 0; i < count; ++i) {
            const int index = audio.boardChunkCount();
            const char* samples = r.bytes(CHUNK_BYTES);
            // The record's samples need not be aligned for 16-bit access;
            // most are, and those go in without a copy.
            const std::int16_t* aligned = chunk_;
            if (reinterpret_cast<std::uintptr_t>(samples) % alignof(std::int16_t) == 0)
                aligned = reinterpret_cast<const std::int16_t*>(samples);
            else
                std::memcpy(chunk_, samples, CHUNK_BYTES);
            audio.serviceBuffers();
            audio.processChunk(aligned, index);
            if (audio.boardChunkCount() == index)
                return false;
        }
        return true;
    }

    bool cutEvents(FieldReader& r)
    {
        const int b = r.i32();
        const std::int32_t keep = r.i32();
        if (!boardInUse(b) || keep < 0)
            return false;
        std::int32_t& off = offset(events_, b);
        if (keep < off)
            off = keep;  // the cut reaches into the base's part, which is gone anyway
        const int local = keep - off;
        if (local > board(b).count())
            return false;
        board(b).removeRun(local, board(b).count() - local);
        return true;
    }

    bool cutSound(FieldReader& r)
    {
        const int b = r.i32();
        const std::int32_t keep = r.i32();
        if (b < 0 || b >= MAX_BOARDS || keep < 0)
            return false;
        AudioManager& audio = *doc_.audio;
        if (audio.getCurrentBoard() != b)
            audio.selectBoard(b);
        std::int32_t& off = offset(sound_, b);
        if (keep < off)
            off = keep;
        return audio.truncate(keep - off);
    }

    bool swap(FieldReader& r)
    {
        const int b = r.i32();
        if (b < 0 || b + 1 >= doc_.boardCount || !doc_.swapBoards(b, nullptr))
            return false;
        std::swap(offset(events_, b), offset(events_, b + 1));
        std::swap(offset(sound_, b), offset(sound_, b + 1));
        return true;
    }

    bool insert(FieldReader& r)
    {
        const int b = r.i32();
        if (b < 0 || b >= doc_.boardCount || doc_.boardCount >= MAX_BOARDS)
            return false;
        const int added = doc_.boardCount;
        offset(events_, added) = 0;
        offset(sound_, added) = 0;
        return doc_.appendEmptyBoard();
    }

    bool drop(FieldReader& r)
    {
        const std::int32_t remaining = r.i32();
        if (doc_.boardCount < 2 || remaining != doc_.boardCount - 1
            || !board(doc_.boardCount - 1).isEmpty())
            return false;
        doc_.dropLastBoard();
        return true;
    }

    CScribbleDoc& doc_;
    PictureBudget pictures_;
    bool outOfMemory_ = false;
    std::array<std::int32_t, MAX_BOARDS> events_{};
    std::array<std::int32_t, MAX_BOARDS> sound_{};
    std::int16_t chunk_[CHUNK_SAMPLES] = {};
};

// Mapping the pages of a two-hour journal takes as long as checking a
// quarter of it, and letting go of them half that: the system does either
// for several slices at once.
constexpr std::size_t kMapInParallelFrom = 32u << 20;

void adviseInParallel(char* map, std::size_t size, int advice)
{
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t slices = helperThreads() + 1;
    const std::size_t step = (size / slices + page - 1) / page * page;
    // A system without the advice to populate maps the pages as they are
    // first read; one that refuses to let go of them does so at the unmap.
    const auto advise = [map, size, step, advice](std::size_t from) {
        ::madvise(map + from, std::min(step, size - from), advice);
    };
    std::vector<std::thread> threads;
    for (std::size_t from = step; from < size; from += step) {
        try {
            threads.emplace_back(advise, from);
        } catch (const std::system_error&) {
            advise(from);  // no thread to be had: the slice here
        }
    }
    advise(0);
    for (std::thread& t : threads)
        t.join();
}

void summarize(CScribbleDoc& doc, RecoverySummary& s)
{
    s.boards = doc.boardCount;
    const AudioManager& audio = *doc.audio;
    s.soundFrames = 0;
    for (int slot = 0; slot < audio.getHighestChunk(); ++slot) {
        const int tag = audio.chunkBoardTag(slot);
        if (tag >= 0 && tag < doc.boardCount)
            ++s.soundFrames;
    }
    s.drawingActions = 0;
    for (int b = 0; b < doc.boardCount; ++b)
        for (const Event& e : doc.boards[static_cast<std::size_t>(b)])
            s.drawingActions += e.kind == EVENTKIND_ENDMARK ? 1 : 0;
}

// The document as after opening a file: the first key opens the board
// windows, every board at its end.
void settle(CScribbleDoc& doc)
{
    doc.audio->selectBoard(0);
    doc.boardPosition.fill(0);
    doc.nextViewBoard = 0;
    doc.insertAt = -1;
    doc.focusBoard = -1;
    doc.focusView = nullptr;
    doc.justLoaded = true;
    doc.loading = true;
    doc.initPens();
}

QString describeBaseProblem(const BaseRecord& base, const FileIdentity& now)
{
    const QString name = QDir::toNativeSeparators(base.path);
    if (now.special)
        return QCoreApplication::translate("Recovery",
                                           "%1 is no longer a plain file, so only the work since it was last saved "
                                           "came back, as a new lecture.")
            .arg(name);
    if (!now.exists)
        return QCoreApplication::translate("Recovery",
                                           "The lecture file %1 is gone, so only the work since it was last saved "
                                           "came back, as a new lecture.")
            .arg(name);
    return QCoreApplication::translate("Recovery",
                                       "The lecture file %1 has changed since, so only the work since it was last "
                                       "saved came back, as a new lecture.")
        .arg(name);
}

}  // namespace

bool recoverJournalBytes(const char* data, std::size_t size, CScribbleDoc& doc, RecoverySummary* summary,
                         QString* error, bool useBase)
{
    auto refuse = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    RecordReader reader(data, size);
    if (!reader.headerError().isEmpty())
        return refuse(reader.headerError());
    Record rec;
    BaseRecord base;
    if (!reader.next(rec) || rec.type != RecordType::Base || !parseBase(rec, base))
        return refuse(QCoreApplication::translate("Recovery", "the journal ends before its lecture is described"));

    RecoverySummary s;
    s.basePath = base.hasFile ? base.path : QString();
    bool onBase = false;
    if (base.hasFile && useBase) {
        const FileIdentity now = identifyFile(base.path);
        if (now == base.id) {
            QString why;
            onBase = doc.onOpenDocument(base.path, &why);
            if (!onBase)
                s.message =
                    QCoreApplication::translate("Recovery",
                                                "The lecture file could not be read (%1), so only the work since "
                                                "it was last saved came back, as a new lecture.")
                        .arg(why);
        } else {
            s.message = describeBaseProblem(base, now);
        }
    } else if (base.hasFile) {
        s.message = describeBaseProblem(base, FileIdentity{});
    }
    if (!onBase) {
        doc.onNewDocument();
        while (doc.boardCount < base.boardCount)
            doc.appendEmptyBoard();
    }

    Replayer replay(doc, base, onBase);
    s.records = 1;
    std::size_t validBytes = reader.validBytes();
    s.end.bytes = validBytes;
    FrameChecker frames(data, size, validBytes);
    for (std::size_t i = 0; frames.record(i, rec); ++i) {
        validBytes = frames.endOf(i);
        if (!replay.apply(rec)) {
            if (replay.outOfMemory())
                return refuse(QCoreApplication::translate("Recovery", "not enough memory to recover it"));
            const QString note =
                QCoreApplication::translate("Recovery",
                                            "Part of the journal could not be used; the lecture came back "
                                            "as it was before that point.");
            s.message = s.message.isEmpty() ? note : s.message + QLatin1Char(' ') + note;
            break;
        }
        ++s.records;
        s.end.bytes = validBytes;
    }
    replay.describeEnd(s.end);
    s.validBytes = validBytes;
    s.fileBytes = size;
    settle(doc);
    doc.title = replay.title;
    // A changed or missing file is not ours to overwrite; a copy that was
    // renamed since (a second copy of one lecture) keeps no file either.
    doc.path = onBase ? replay.path : QString();
    s.title = doc.title;
    s.baseUsed = onBase;
    summarize(doc, s);
    if (summary)
        *summary = s;
    return true;
}

bool recoverJournal(const QString& journalPath, CScribbleDoc& doc, RecoverySummary* summary, QString* error)
{
    auto refuse = [&](const QString& why) {
        if (error)
            *error = couldNot(Failed::Open, journalPath, why);
        return false;
    };
    // A pipe or a device is refused before it is opened: opening one can wait forever.
    const int fd = openPlainFile(journalPath, O_RDONLY, true);
    if (fd < 0)
        return refuse(errno == ENODEV ? QCoreApplication::translate("Recovery", "not a plain file")
                                      : QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return refuse(QString::fromLocal8Bit(std::strerror(err)));
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return recoverJournalBytes("", 0, doc, summary, error);
    }
    // Mapped, not read: a two-hour journal is as large as its lecture. Read
    // ahead in one go, since every page is needed.
    const bool inParallel = size >= kMapInParallelFrom;
    void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | (inParallel ? 0 : MAP_POPULATE), fd, 0);
    if (map != MAP_FAILED && inParallel)
        adviseInParallel(static_cast<char*>(map), size, MADV_POPULATE_READ);
    QByteArray copy;
    const char* data = nullptr;
    if (map != MAP_FAILED) {
        data = static_cast<const char*>(map);
    } else {
        QFile file;
        if (file.open(fd, QIODevice::ReadOnly))
            copy = file.readAll();
        data = copy.constData();
    }
    ::close(fd);
    const bool ok = recoverJournalBytes(data, map != MAP_FAILED ? size : static_cast<std::size_t>(copy.size()), doc,
                                        summary, error);
    if (map != MAP_FAILED) {
        if (inParallel)
            adviseInParallel(static_cast<char*>(map), size, MADV_DONTNEED);
        ::munmap(map, size);
    }
    if (!ok && error)
        *error = couldNot(Failed::Open, journalPath, *error);
    return ok;
}

QStringList findOrphanJournals(const QString& folder)
{
    const QDir dir(folder.isEmpty() ? recoveryFolder() : folder);
    const QString journals = QStringLiteral("*") + QLatin1String(JOURNAL_SUFFIX);
    // Left by a program that went before its journal got its name: empty.
    for (const QString& name : dir.entryList({journals + QLatin1String(UNPLACED_SUFFIX)}, QDir::Files | QDir::System)) {
        const QString path = dir.filePath(name);
        if (JournalLock::take(path).held())
            QFile::remove(path);
    }
    const QFileInfoList files = dir.entryInfoList({journals}, QDir::Files | QDir::System, QDir::Time | QDir::Reversed);
    QStringList orphans;
    for (const QFileInfo& f : files) {
        // The journal's own lock decides; whatever lock file an earlier
        // version left beside it says nothing and goes.
        if (JournalLock::take(f.absoluteFilePath()).held()) {
            orphans.append(f.absoluteFilePath());
            QFile::remove(oldLockPathOf(f.absoluteFilePath()));
        }
    }
    for (const QString& name : dir.entryList({journals + QLatin1String(OLD_LOCK_SUFFIX)}, QDir::Files | QDir::System)) {
        const QString path = dir.filePath(name);
        if (!QFileInfo::exists(path.chopped(static_cast<qsizetype>(std::strlen(OLD_LOCK_SUFFIX)))))
            QFile::remove(path);
    }
    return orphans;
}

bool deleteJournal(const QString& journalPath)
{
    const bool removed = QFile::remove(journalPath);
    QFile::remove(oldLockPathOf(journalPath));
    return removed;
}

}  // namespace mirvane
