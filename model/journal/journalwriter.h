#pragma once

// The worker thread behind one journal file. The interface thread hands it
// finished records (or a picture to encode) and never waits for it: no file
// I/O, no sync and no encoding happen on the caller's thread. The worker
// writes what has gathered and fdatasync()s it, at most five times a second
// and at once when it has been idle, so a change is on disk well within a
// second. Any failure turns the journal off with a reason; nothing is ever
// thrown at the caller. The worker holds the file's lock (JournalLock) from
// the moment the file exists until it ends.

#include "model/scribbledoc.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace mirvane::journal {

// What the journal starts from, for its first record.
struct BaseSpec {
    QString title;
    QString path;  // the file the lecture was opened from or saved to; empty for none
    int boardCount = 1;
    std::array<std::int32_t, MAX_BOARDS> events{};  // per board in use
    std::array<std::int32_t, MAX_BOARDS> sound{};   // frames per board number
};

// A picture Event, framed by the worker once it has the picture's file: the
// bytes it came with, else a BMP made of it.
struct PictureItem {
    std::int32_t board = 0;
    std::int32_t index = 0;
    // The Event's stored fields, then its picture's, in forEachStoredField's order.
    std::array<std::int32_t, STORED_EVENT_FIELDS + STORED_PICTURE_FIELDS> fields{};
    QImage image;                          // shared, read-only on both threads
    QByteArray fileBytes;                  // as image
};

// Writes the Base record's payload (the identity filled in by the worker).
QByteArray basePayload(const BaseSpec& base, bool hasFile, std::int64_t size, std::int64_t mtimeNs,
                       std::uint32_t crc);

class JournalWriter {
public:
    // How a new journal reaches its own name.
    enum class Placing {
        // At once: it is offered after a crash from its first record on.
        AtOnce,
        // Only at publish(): until then a crash leaves nothing to offer, so a
        // journal that is still taking in a whole lecture never stands beside
        // the older one it is to replace.
        WhenPublished,
    };

    // Starts the worker on a new file at path (its folder is made if missing).
    JournalWriter(const QString& path, BaseSpec base, Placing placing = Placing::AtOnce);
    // Starts the worker on the existing journal at path, cut after its first
    // keepBytes (the records a recovery replayed) and appended to from there.
    // lockedFd, when given, is that journal open for writing with its lock
    // taken (JournalLock); the writer owns it from here.
    JournalWriter(const QString& path, std::size_t keepBytes, int lockedFd = -1);
    // Writes out what is queued, syncs, closes and releases the lock; the file
    // stays (or goes, after discard()).
    ~JournalWriter();
    JournalWriter(const JournalWriter&) = delete;
    JournalWriter& operator=(const JournalWriter&) = delete;

    void submit(QByteArray records);
    void submitPicture(PictureItem item);
    // The file is removed before this returns, so that nothing offers it
    // once the caller goes on (a save that reports success, a close); what
    // was still queued is not written.
    void discard();
    // Once everything submitted so far is written and synced, the file takes
    // its name and the file at supersedes, if any, goes.
    void publish(const QString& supersedes);
    // Whether publish() has been carried out.
    bool isPublished() const { return published_.load(std::memory_order_acquire); }
    // Blocks until the file's start and everything submitted so far are
    // written and synced, the journal failed, or the time is up. For tests
    // and for leaving a program.
    bool waitUntilWritten(int timeoutMs);
    bool hasFinished() const { return finished_.load(std::memory_order_acquire); }
    // Bytes handed over and not yet taken up by the worker.
    std::size_t queuedBytes() const;

    // Acquire: pairs with the worker's release after it stored the reason.
    bool failed() const { return failed_.load(std::memory_order_acquire); }
    QString reason() const;
    const QString& path() const { return path_; }

private:
    struct Item {
        QByteArray bytes;
        PictureItem picture;
        bool isPicture = false;
        bool isPublish = false;
        QString supersedes;
    };

    void run();
    bool open();
    bool create();
    bool carryOn();
    bool place();
    bool publishNow(const QString& supersedes);
    bool writeAll(const char* p, std::size_t n);
    bool writeItem(const Item& item);
    void fail(const QString& reason);
    void enqueue(Item item, std::size_t cost);

    const QString path_;
    const std::optional<BaseSpec> base_;  // none: the file exists and is carried on
    const std::size_t keepBytes_ = 0;
    const Placing placing_ = Placing::AtOnce;
    int fd_ = -1;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    std::deque<Item> queue_;
    std::size_t queuedBytes_ = 0;
    std::uint64_t submitted_ = 0;  // items handed over
    std::uint64_t done_ = 0;       // items written and synced (or dropped after a failure)
    bool opened_ = false;          // the file is made (or carried on) and synced, or failed
    bool stop_ = false;
    bool discard_ = false;
    bool hurry_ = false;
    QString onDisk_;  // the file's name while it exists
    QString reason_;
    std::atomic<bool> failed_{false};
    std::atomic<bool> finished_{false};
    std::atomic<bool> published_{false};
    std::thread thread_;
};

}  // namespace mirvane::journal
