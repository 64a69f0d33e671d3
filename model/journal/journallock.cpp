/*
 * Opens a journal, takes its lock without waiting, and ties both to a JournalLock that closes the
 * descriptor when it goes.
 */
#include "model/journal/journallock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane::journal {

bool lockJournalFile(int fd)
{
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EINTR)
            return false;
    }
}

JournalLock JournalLock::take(const QString& path)
{
    int fd = openPlainFile(path, O_RDWR);
    // flock() needs no write access, so a file that may only be read can still be locked.
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        fd = openPlainFile(path, O_RDONLY);
    if (fd < 0)
        return {};
    if (!lockJournalFile(fd)) {
        ::close(fd);
        return {};
    }
    return JournalLock(fd);
}

JournalLock::~JournalLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

JournalLock& JournalLock::operator=(JournalLock&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

int JournalLock::release()
{
    const int fd = fd_;
    // Now the destructor closes nothing, and the lock lives on with the caller's descriptor.
    fd_ = -1;
    return fd;
}

}  // namespace mirvane::journal
