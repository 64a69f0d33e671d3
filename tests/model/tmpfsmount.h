#pragma once

// A small file system of its own, to fill up or to make read-only: a tmpfs
// mounted over a temporary folder. Where mounting is refused (no root, a
// container without the right) the tests that need one skip and say why.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace mirvane::test {

class TmpfsMount {
public:
    explicit TmpfsMount(std::size_t bytes, bool readOnly = false)
    {
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
        const QByteArray at = QFile::encodeName(dir_.path());
        if (::mount("tmpfs", at.constData(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
            why_ = std::string("mounting a tmpfs was refused: ") + std::strerror(errno);
        else
            mounted_ = true;
    }
    ~TmpfsMount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(dir_.path()).constData(), MNT_DETACH);
    }
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool mounted() const { return mounted_; }
    const std::string& why() const { return why_; }
    QString path() const { return dir_.path(); }
    QString filePath(const QString& name) const { return dir_.filePath(name); }
    // Something else takes the disk: one file fills it, then gives back
    // `freeBytes`, so a write fails at its first byte or in its middle.
    bool fill(long freeBytes = 0)
    {
        const QByteArray name = QFile::encodeName(fillerPath());
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0)
            return false;
        const std::vector<char> block(64 * 1024, 'f');
        off_t size = 0;
        ssize_t n = 0;
        while ((n = ::write(fd, block.data(), block.size())) > 0)
            size += n;
        const bool full = n < 0 && errno == ENOSPC;
        const bool gaveBack = ::ftruncate(fd, size > freeBytes ? size - freeBytes : 0) == 0;
        ::close(fd);
        return full && gaveBack;
    }
    bool unfill() { return QFile::remove(fillerPath()); }

    // Read-only from here on, keeping what it holds.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr)
               == 0;
    }

private:
    QString fillerPath() const { return dir_.filePath(QStringLiteral(".filler")); }

    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace mirvane::test
