#pragma once

// The lock that tells a running program's journal from a dead one's: flock()
// on the journal file itself. The kernel drops it with the last descriptor,
// whatever way its program ended, so nothing on disk can say a journal is in
// use when no one holds it.

#include "model/nativepath.h"

#include <QString>

namespace mirvane::journal {


// Takes the exclusive lock of an open journal without waiting.
bool lockJournalFile(int fd);

class JournalLock {
public:
    JournalLock() = default;
    // Opens the journal at path and takes its lock: for writing where the
    // file allows it, else for reading. Holds nothing when the file is not
    // there, is no plain file, or a live program holds it.
    static JournalLock take(const QString& path);
    ~JournalLock();
    JournalLock(JournalLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    JournalLock& operator=(JournalLock&& other) noexcept;
    JournalLock(const JournalLock&) = delete;
    JournalLock& operator=(const JournalLock&) = delete;

    bool held() const { return fd_ >= 0; }
    // Hands the locked descriptor over; the caller closes it.
    int release();

private:
    explicit JournalLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace mirvane::journal
