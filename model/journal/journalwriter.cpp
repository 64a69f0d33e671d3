#include "model/journal/journalwriter.h"

#include "model/journal/basefile.h"
#include "model/journal/journalformat.h"
#include "model/journal/journallock.h"
#include "model/journal/recoveryfolder.h"
#include "model/lecturefile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane::journal {

namespace {

// Sound for about four minutes: a worker that far behind is stuck on its disk,
// and the interface must not pile up memory waiting for it.
constexpr std::size_t kQueueLimit = 64u << 20;
constexpr auto kSyncInterval = std::chrono::milliseconds(200);

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

void syncFolder(const QString& folder)
{
    // The new file's name must survive a power cut as well as its bytes.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

QByteArray basePayload(const BaseSpec& base, bool hasFile, std::int64_t size, std::int64_t mtimeNs,
                       std::uint32_t crc)
{
    QByteArray out;
    FieldWriter w(out);
    w.i32(hasFile ? 1 : 0);
    w.i64(size);
    w.i64(mtimeNs);
    w.u32(crc);
    w.i32(base.boardCount);
    for (const std::int32_t n : base.events)
        w.i32(n);
    for (const std::int32_t n : base.sound)
        w.i32(n);
    w.text(base.title);
    w.text(base.path);
    return out;
}

JournalWriter::JournalWriter(const QString& path, BaseSpec base, Placing placing)
    : path_(path), base_(std::move(base)), placing_(placing), thread_([this] { run(); })
{
}

JournalWriter::JournalWriter(const QString& path, std::size_t keepBytes, int lockedFd)
    : path_(path), keepBytes_(keepBytes), fd_(lockedFd), thread_([this] { run(); })
{
}

JournalWriter::~JournalWriter()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void JournalWriter::enqueue(Item item, std::size_t cost)
{
    if (failed())
        return;
    bool wasEmpty = false;
    {
        std::lock_guard lock(mutex_);
        if (queuedBytes_ + cost > kQueueLimit) {
            // Dropping a record would leave a journal that recovers to
            // something never shown; better none from here on.
            if (reason_.isEmpty())
                reason_ = QCoreApplication::translate("Recovery", "the disk does not keep up with the lecture");
            failed_.store(true, std::memory_order_release);
            return;
        }
        wasEmpty = queue_.empty();
        queue_.push_back(std::move(item));
        queuedBytes_ += cost;
        ++submitted_;
    }
    if (wasEmpty)
        wake_.notify_one();
}

void JournalWriter::submit(QByteArray records)
{
    const auto cost = static_cast<std::size_t>(records.size());
    Item item;
    item.bytes = std::move(records);
    enqueue(std::move(item), cost);
}

void JournalWriter::submitPicture(PictureItem picture)
{
    const auto cost = static_cast<std::size_t>(picture.image.sizeInBytes());
    Item item;
    item.picture = std::move(picture);
    item.isPicture = true;
    enqueue(std::move(item), cost);
}

void JournalWriter::discard()
{
    {
        std::lock_guard lock(mutex_);
        discard_ = true;
        stop_ = true;
        // Gone by name now; the worker may still hold it open, and its lock
        // with it, which no one can find any more.
        if (!onDisk_.isEmpty())
            ::unlink(QFile::encodeName(onDisk_).constData());
        onDisk_.clear();
    }
    wake_.notify_one();
}

void JournalWriter::publish(const QString& supersedes)
{
    Item item;
    item.isPublish = true;
    item.supersedes = supersedes;
    enqueue(std::move(item), 0);
}

bool JournalWriter::waitUntilWritten(int timeoutMs)
{
    std::unique_lock lock(mutex_);
    const std::uint64_t target = submitted_;
    hurry_ = true;
    wake_.notify_one();
    // The file's start counts as handed over with the constructor.
    return written_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return (opened_ && done_ >= target) || failed(); })
           && !failed();
}

std::size_t JournalWriter::queuedBytes() const
{
    std::lock_guard lock(mutex_);
    return queuedBytes_;
}

QString JournalWriter::reason() const
{
    std::lock_guard lock(mutex_);
    return reason_;
}

void JournalWriter::fail(const QString& reason)
{
    {
        std::lock_guard lock(mutex_);
        if (reason_.isEmpty())
            reason_ = reason;
    }
    // Release: the reason is stored before anyone sees the flag.
    failed_.store(true, std::memory_order_release);
    written_.notify_all();
}

bool JournalWriter::writeAll(const char* p, std::size_t n)
{
    while (n > 0) {
        const ssize_t done = ::write(fd_, p, n);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0) {
            fail(QCoreApplication::translate("Recovery", "cannot write %1: %2")
                     .arg(path_, systemError(done < 0 ? errno : ENOSPC)));
            return false;
        }
        p += done;
        n -= static_cast<std::size_t>(done);
    }
    return true;
}

bool JournalWriter::writeItem(const Item& item)
{
    if (item.isPublish)
        return publishNow(item.supersedes);
    if (!item.isPicture)
        return writeAll(item.bytes.constData(), static_cast<std::size_t>(item.bytes.size()));
    // As the lecture file keeps it: a slide's PNG stays a few hundred KB.
    QByteArray bmp = !item.picture.fileBytes.isEmpty()
                         ? item.picture.fileBytes
                         : encodePicture(item.picture.image.isNull() ? nullptr : &item.picture.image);
    // A picture too big for one record is kept as an empty one, as a picture
    // that does not decode would be.
    if (static_cast<std::size_t>(bmp.size()) > MAX_BODY_BYTES - 64)
        bmp.clear();
    QByteArray out;
    const std::size_t start = beginRecord(out, RecordType::Picture);
    FieldWriter w(out);
    w.i32(item.picture.board);
    w.i32(item.picture.index);
    for (const std::int32_t f : item.picture.fields)
        w.i32(f);
    w.u32(static_cast<std::uint32_t>(bmp.size()));
    w.bytes(bmp.constData(), static_cast<std::size_t>(bmp.size()));
    finishRecord(out, start);
    return writeAll(out.constData(), static_cast<std::size_t>(out.size()));
}

bool JournalWriter::open()
{
    const QString folder = QFileInfo(path_).absolutePath();
    if (const QString problem = makeRecoveryFolder(folder); !problem.isEmpty()) {
        fail(problem);
        return false;
    }
    if (!(base_ ? create() : carryOn()))
        return false;
    if (::fdatasync(fd_) != 0) {
        fail(QCoreApplication::translate("Recovery", "cannot sync %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    if (placing_ == Placing::AtOnce && !place())
        return false;
    syncFolder(folder);
    return true;
}

bool JournalWriter::create()
{
    // Made and locked under another name first: found under its own name, a
    // journal is either locked or its program is gone.
    const QString unplaced = unplacedPathOf(path_);
    fd_ = ::open(QFile::encodeName(unplaced).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd_ < 0) {
        fail(QCoreApplication::translate("Recovery", "cannot create %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        onDisk_ = unplaced;
    }
    if (!lockJournalFile(fd_)) {
        fail(QCoreApplication::translate("Recovery", "cannot lock %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    const FileIdentity id = identifyFile(base_->path);
    QByteArray out = fileHeader();
    const std::size_t start = beginRecord(out, RecordType::Base);
    out.append(basePayload(*base_, id.exists, id.size, id.mtimeNs, id.crc));
    finishRecord(out, start);
    return writeAll(out.constData(), static_cast<std::size_t>(out.size()));
}

bool JournalWriter::place()
{
    int err = 0;
    {
        std::lock_guard lock(mutex_);
        // Discarded meanwhile: the unplaced file went already.
        if (discard_ || onDisk_.isEmpty() || onDisk_ == path_)
            return true;
        if (::rename(QFile::encodeName(onDisk_).constData(), QFile::encodeName(path_).constData()) == 0)
            onDisk_ = path_;
        else
            err = errno;
    }
    if (err != 0) {
        fail(QCoreApplication::translate("Recovery", "cannot name %1: %2").arg(path_, systemError(err)));
        return false;
    }
    return true;
}

bool JournalWriter::publishNow(const QString& supersedes)
{
    if (::fdatasync(fd_) != 0) {
        fail(QCoreApplication::translate("Recovery", "cannot sync %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    if (!place())
        return false;
    bool placed = false;
    {
        std::lock_guard lock(mutex_);
        placed = onDisk_ == path_;
    }
    // Right after: a crash between the two leaves both, never neither. A
    // journal discarded meanwhile replaces nothing.
    if (placed && !supersedes.isEmpty())
        ::unlink(QFile::encodeName(supersedes).constData());
    syncFolder(QFileInfo(path_).absolutePath());
    published_.store(true, std::memory_order_release);
    return true;
}

bool JournalWriter::carryOn()
{
    if (fd_ < 0) {
        JournalLock lock = JournalLock::take(path_);
        if (!lock.held()) {
            fail(QCoreApplication::translate("Recovery", "cannot lock %1: %2")
                     .arg(path_, QFileInfo::exists(path_)
                                     ? QCoreApplication::translate("Recovery", "another Mirvane holds it")
                                     : systemError(ENOENT)));
            return false;
        }
        fd_ = lock.release();
    }
    {
        std::lock_guard lock(mutex_);
        onDisk_ = path_;
    }
    if ((::fcntl(fd_, F_GETFL) & O_ACCMODE) == O_RDONLY) {
        fail(QCoreApplication::translate("Recovery", "cannot write %1: %2").arg(path_, systemError(EACCES)));
        return false;
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        fail(QCoreApplication::translate("Recovery", "%1 is not a journal file").arg(path_));
        return false;
    }
    // Shorter than what was replayed, it is no longer the journal that was recovered.
    const auto keep = static_cast<off_t>(keepBytes_);
    if (keepBytes_ <= HEADER_BYTES || st.st_size < keep) {
        fail(QCoreApplication::translate("Recovery", "%1 changed after it was recovered").arg(path_));
        return false;
    }
    // Whatever follows the replayed records (a torn last record, one that
    // could not be used) would hide everything appended after it.
    if (::ftruncate(fd_, keep) != 0) {
        fail(QCoreApplication::translate("Recovery", "cannot cut %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    if (::lseek(fd_, keep, SEEK_SET) != keep) {
        fail(QCoreApplication::translate("Recovery", "cannot write %1: %2").arg(path_, systemError(errno)));
        return false;
    }
    return true;
}

void JournalWriter::run()
{
    // The lock lives with the file's descriptor on this thread: held while
    // the program runs, gone with it however it ends.
    bool ok = open();

    auto lastSync = std::chrono::steady_clock::time_point{};
    std::deque<Item> batch;
    std::unique_lock guard(mutex_);
    opened_ = true;
    written_.notify_all();
    for (;;) {
        wake_.wait(guard, [&] { return stop_ || !queue_.empty(); });
        if (!stop_ && !hurry_)
            // Gather for a moment after a sync, so a busy lecture costs a few
            // syncs a second rather than one per tick.
            wake_.wait_until(guard, lastSync + kSyncInterval, [&] { return stop_ || hurry_; });
        hurry_ = false;
        batch.swap(queue_);
        queuedBytes_ = 0;
        const bool dropping = discard_;
        const std::uint64_t upTo = submitted_;
        guard.unlock();

        bool wrote = false;
        for (const Item& item : batch) {
            // Discarded: the file is gone by name, nothing in it counts.
            if (!ok || failed() || dropping)
                break;
            ok = writeItem(item);
            wrote = true;
        }
        batch.clear();
        if (ok && wrote && !failed() && ::fdatasync(fd_) != 0) {
            fail(QCoreApplication::translate("Recovery", "cannot sync %1: %2").arg(path_, systemError(errno)));
            ok = false;
        }
        lastSync = std::chrono::steady_clock::now();

        guard.lock();
        done_ = upTo;
        written_.notify_all();
        if (stop_ && queue_.empty())
            break;
    }
    // Removed while still locked: closing first would let another program
    // find it unlocked for a moment and offer it.
    if (discard_ && !onDisk_.isEmpty())
        ::unlink(QFile::encodeName(onDisk_).constData());
    onDisk_.clear();
    guard.unlock();

    if (fd_ >= 0)
        ::close(fd_);
    finished_.store(true, std::memory_order_release);
}

}  // namespace mirvane::journal
