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
#include <sys/mount.h>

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
    // Read-only from here on, keeping what it holds.
    bool makeReadOnly()
    {
        return ::mount("tmpfs", QFile::encodeName(dir_.path()).constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       nullptr)
               == 0;
    }

private:
    QTemporaryDir dir_;
    bool mounted_ = false;
    std::string why_;
};

}  // namespace mirvane::test
