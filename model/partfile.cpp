#include "model/partfile.h"

#include "model/nativepath.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

namespace {

constexpr int NAME_TRIES = 16;
constexpr std::size_t BUFFER_BYTES = 64 * 1024;
constexpr int HEX_DIGITS = 8;

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file open at fd.
bool nameHolds(const QByteArray& name, int fd)
{
    struct stat byName {};
    struct stat open {};
    return ::lstat(name.constData(), &byName) == 0 && ::fstat(fd, &open) == 0 && sameFile(byName, open);
}

}  // namespace

PartFile::PartFile(const QString& target) : target_(target) {}

PartFile::~PartFile()
{
    discard();
}

bool PartFile::isPartOf(const QString& partName, const QString& targetName)
{
    const QString head = QLatin1Char('.') + targetName + QLatin1Char('.');
    const QString tail = QStringLiteral(".part");
    if (partName.size() != head.size() + HEX_DIGITS + tail.size() || !partName.startsWith(head)
        || !partName.endsWith(tail))
        return false;
    for (const QChar c : partName.mid(head.size(), HEX_DIGITS)) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

// A part whose lock can be taken has no writer left. The lock is held while
// the name is checked and removed, so a writer that made a part of that name
// meanwhile finds it gone and takes another.
void PartFile::removeAbandonedParts(const QByteArray& folder, const QString& targetName) const
{
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isPartOf(fileNameFromNative(entry->d_name), targetName))
            continue;
        const QByteArray path = folder + '/' + entry->d_name;
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0
            && nameHolds(path, fd))
            ::unlink(path.constData());
        ::close(fd);
    }
    ::closedir(dir);
}

bool PartFile::create()
{
    discard();
    failed_ = false;
    setErrorString(QString());
    // As the rename will: through links, even one whose file is not there yet.
    targetBytes_ = linkTargetOf(nativeFileName(target_));
    const QByteArray& targetName = targetBytes_;
    struct stat old {};
    const bool replacing = ::stat(targetName.constData(), &old) == 0;
    if (replacing && !S_ISREG(old.st_mode)) {
        setErrorString(QCoreApplication::translate("LectureFile", "it is not a regular file"));
        return false;
    }
    // A file the user may not change is not replaced behind their back either.
    if (replacing && ::access(targetName.constData(), W_OK) != 0) {
        setErrorString(systemMessage(errno));
        return false;
    }
    if (!replacing && errno != ENOENT) {
        setErrorString(systemMessage(errno));
        return false;
    }
    const QByteArray folder = folderOf(targetName);
    const QByteArray fileName = targetName.mid(targetName.lastIndexOf('/') + 1);
    removeAbandonedParts(folder, fileNameFromNative(fileName));

    int code = EEXIST;
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const QByteArray candidate = folder + "/." + fileName + '.'
                                     + QByteArray::number(QRandomGenerator::global()->generate(), 16)
                                           .rightJustified(HEX_DIGITS, '0')
                                     + ".part";
        // Private until it has the old file's bits; else 0666 under the umask, as any new file of the user's.
        const int fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, replacing ? 0600 : 0666);
        if (fd < 0) {
            code = errno;
            if (code == EEXIST)
                continue;
            break;
        }
        // Another writer's sweep may have caught the part before it was locked.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !nameHolds(candidate, fd)) {
            ::close(fd);
            continue;
        }
        if (replacing && ::fchmod(fd, old.st_mode & 0777) != 0) {
            code = errno;
            ::unlink(candidate.constData());
            ::close(fd);
            break;
        }
        fd_ = fd;
        partBytes_ = candidate;
        buffer_.reserve(BUFFER_BYTES);
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        return true;
    }
    setErrorString(systemMessage(code));
    return false;
}

void PartFile::fail(int code)
{
    if (failed_)
        return;
    failed_ = true;
    setErrorString(systemMessage(code));
}

bool PartFile::writeOut(const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A regular file takes no bytes only when there is no room.
            fail(n < 0 ? errno : ENOSPC);
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool PartFile::flushBuffer()
{
    const bool ok = writeOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool PartFile::flush()
{
    return fd_ >= 0 && !failed_ && flushBuffer();
}

qint64 PartFile::readData(char*, qint64)
{
    return -1;
}

// After a failed write the rest is dropped, not refused: an encoder that gives
// up half way (libpng jumps past its own buffers) would leak or print, and
// commit refuses the part anyway.
qint64 PartFile::writeData(const char* data, qint64 size)
{
    if (fd_ < 0)
        return -1;
    if (failed_)
        return size;
    const auto n = static_cast<std::size_t>(size);
    if (buffer_.size() + n > BUFFER_BYTES && !flushBuffer())
        return size;
    if (n >= BUFFER_BYTES) {
        writeOut(data, n);
        return size;
    }
    buffer_.insert(buffer_.end(), data, data + n);
    return size;
}

bool PartFile::commit()
{
    if (fd_ < 0) {
        if (!failed_)
            fail(EBADF);
        return false;
    }
    flush();
    // A disk that takes the bytes now may still find no room for them later.
    if (!failed_ && ::fdatasync(fd_) != 0 && errno != EINVAL)
        fail(errno);
    if (failed_) {
        discard();
        return false;
    }
    // Renamed while locked: a sweep must never take a finished part.
    if (::rename(partBytes_.constData(), targetBytes_.constData()) != 0) {
        fail(errno);
        discard();
        return false;
    }
    partBytes_.clear();
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    QIODevice::close();
    return true;
}

void PartFile::discard()
{
    if (!partBytes_.isEmpty())
        ::unlink(partBytes_.constData());
    partBytes_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    if (isOpen()) {
        // Closing must not lose why the part was dropped.
        const QString reason = errorString();
        QIODevice::close();
        setErrorString(reason);
    }
}

}  // namespace mirvane
