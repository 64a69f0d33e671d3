/*
 * Builds the paths of a journal and makes the folder that holds it. makeRecoveryFolder walks the
 * path one folder at a time and hands back any failure as text; the other functions only put
 * strings together and leave the disk alone. What newJournalPath returns is the base that
 * unplacedPathOf and oldLockPathOf append their endings to, so all the names of one journal sit
 * side by side in one folder.
 */
#include "model/journal/recoveryfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace mirvane::journal {

QString recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

QString makeRecoveryFolder(const QString& folder)
{
    const QString absolute = QDir::cleanPath(QDir(folder).absolutePath());
    // Each missing folder on the way, outermost first.
    const QStringList parts = absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString at;
    for (const QString& part : parts) {
        at += QLatin1Char('/') + part;
        const QByteArray name = QFile::encodeName(at);
        // EEXIST is the usual answer for the outer folders and counts as success here; the stat
        // that follows then tells a folder, or a link to one, from a file of that name.
        if (::mkdir(name.constData(), 0700) == 0 || errno == EEXIST) {
            struct stat st {};
            if (::stat(name.constData(), &st) != 0)
                return QCoreApplication::translate("Recovery", "cannot make the folder %1: %2")
                    .arg(at, QString::fromLocal8Bit(std::strerror(errno)));
            if (!S_ISDIR(st.st_mode))
                return QCoreApplication::translate("Recovery", "cannot make the folder %1: %2")
                    .arg(absolute, QString::fromLocal8Bit(std::strerror(ENOTDIR)));
            continue;
        }
        return QCoreApplication::translate("Recovery", "cannot make the folder %1: %2")
            .arg(absolute, QString::fromLocal8Bit(std::strerror(errno)));
    }
    struct stat st {};
    const QByteArray name = QFile::encodeName(absolute);
    // The last folder may have been there already with wider bits: 0755 & 077 is 055, so it
    // becomes 0700. One that belongs to another user is left as it is.
    if (::stat(name.constData(), &st) == 0 && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
        ::chmod(name.constData(), st.st_mode & 0700);
    return QString();
}

QString newJournalPath(const QString& folder)
{
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    const quint32 random = QRandomGenerator::system()->generate();
    // The random part is padded to eight hex digits: process 812, first call, random 0x2af gives
    // lecture-812-1-000002af.journal.
    return QDir(folder).filePath(QStringLiteral("lecture-%1-%2-%3%4")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(n)
                                     .arg(random, 8, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(JOURNAL_SUFFIX)));
}

QString unplacedPathOf(const QString& journalPath)
{
    return journalPath + QLatin1String(UNPLACED_SUFFIX);
}

QString oldLockPathOf(const QString& journalPath)
{
    return journalPath + QLatin1String(OLD_LOCK_SUFFIX);
}

}  // namespace mirvane::journal
