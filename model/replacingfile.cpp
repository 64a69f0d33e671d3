/*
 * Writes the new contents under a hidden random name in the target's own folder, then renames that
 * file over the target. open() makes the file, the caller writes through device(), and commit() or
 * cancel() ends it. part_ holds the new file's name while there is one to move or remove, so
 * cancel() after a commit, as from the destructor, removes nothing.
 */
#include "model/replacingfile.h"

#include "model/nativepath.h"

#include <QRandomGenerator>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane {

namespace {

constexpr int kNameTries = 16;

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

ReplacingFile::ReplacingFile(const QString& path) : target_(linkTargetOf(nativeFileName(path))) {}

ReplacingFile::~ReplacingFile()
{
    cancel();
}

bool ReplacingFile::open(QString* error)
{
    const QByteArray folder = folderOf(target_);
    const qsizetype slash = target_.lastIndexOf('/');
    const QByteArray name = target_.mid(slash + 1);
    struct stat old {};
    const bool replacing = ::stat(target_.constData(), &old) == 0;
    int code = EEXIST;
    int fd = -1;
    // Only a name already taken (EEXIST) earns another random name; another error, such as a
    // missing folder, ends the loop with its code kept for the message.
    for (int attempt = 0; attempt < kNameTries && fd < 0 && code == EEXIST; ++attempt) {
        const QByteArray candidate =
            folder + '/' + '.' + name + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        // 0666 under the umask, as any new file of the user's.
        fd = ::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            part_ = candidate;
        else
            code = errno;
    }
    if (fd < 0) {
        *error = systemMessage(code);
        return false;
    }
    // Set on the open file because the umask does not cut fchmod's bits: an old 0664 stays 0664
    // under umask 022, where open() alone would give 0644.
    if (replacing)
        ::fchmod(fd, old.st_mode & 07777);
    if (!file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file_.errorString();
        cancel();
        return false;
    }
    return true;
}

bool ReplacingFile::commit(QString* error)
{
    if (part_.isEmpty()) {
        *error = QStringLiteral("the file was not written");
        return false;
    }
    int code = 0;
    // Synced before the rename, so that a power cut does not leave the target's name on data that
    // never reached the disk, and before close(), which gives up the handle.
    if (::fsync(file_.handle()) != 0)
        code = errno;
    file_.close();
    if (code == 0 && ::rename(part_.constData(), target_.constData()) != 0)
        code = errno;
    if (code != 0) {
        *error = systemMessage(code);
        cancel();
        return false;
    }
    part_.clear();
    return true;
}

void ReplacingFile::cancel()
{
    file_.close();
    if (!part_.isEmpty())
        ::unlink(part_.constData());
    part_.clear();
}

}  // namespace mirvane
