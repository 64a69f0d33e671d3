#include "model/journal/journallock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane::journal {

int openPlainFile(const QString& path, int flags, bool followLinks)
{
    const QByteArray name = QFile::encodeName(path);
    // Looked at before it is opened: opening a pipe or a device can wait or
    // have effects of its own.
    struct stat st {};
    if ((followLinks ? ::stat(name.constData(), &st) : ::lstat(name.constData(), &st)) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = ENODEV;
        return -1;
    }
    const int fd = ::open(name.constData(), flags | (followLinks ? 0 : O_NOFOLLOW) | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Something else may have taken its place in between.
    struct stat now {};
    if (::fstat(fd, &now) != 0 || !S_ISREG(now.st_mode) || now.st_ino != st.st_ino || now.st_dev != st.st_dev) {
        ::close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}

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
    fd_ = -1;
    return fd;
}

}  // namespace mirvane::journal
