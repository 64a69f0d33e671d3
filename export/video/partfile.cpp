#include "export/video/partfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace mirvane {

namespace {

constexpr int NAME_TRIES = 16;

QString systemMessage(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

}  // namespace

PartFile::~PartFile()
{
    discard();
}

bool PartFile::create(QString* error)
{
    QFileInfo target(target_);
    // A link is written through, so that the link stays and its file is replaced.
    if (target.isSymLink() && target.exists())
        target = QFileInfo(target.canonicalFilePath());
    if (target.exists() && !target.isFile()) {
        *error = QStringLiteral("Could not write %1: it is not a regular file").arg(target_);
        return false;
    }
    target_ = target.absoluteFilePath();
    const QString folder = target.absolutePath();
    int code = 0;
    for (int attempt = 0; attempt < NAME_TRIES; ++attempt) {
        const QString name = QStringLiteral(".%1.%2.part")
                                 .arg(target.fileName())
                                 .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString candidate = QDir(folder).filePath(name);
        // 0666 under the umask, as any new file of the user's.
        const int fd = ::open(QFile::encodeName(candidate).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            part_ = candidate;
            return true;
        }
        code = errno;
        if (code != EEXIST)
            break;
    }
    *error = QStringLiteral("Could not write %1: %2").arg(target_, systemMessage(code));
    return false;
}

bool PartFile::commit(QString* error)
{
    if (::rename(QFile::encodeName(part_).constData(), QFile::encodeName(target_).constData()) != 0) {
        *error = QStringLiteral("Could not write %1: %2").arg(target_, systemMessage(errno));
        discard();
        return false;
    }
    part_.clear();
    return true;
}

void PartFile::discard()
{
    if (!part_.isEmpty())
        ::unlink(QFile::encodeName(part_).constData());
    part_.clear();
}

}  // namespace mirvane
