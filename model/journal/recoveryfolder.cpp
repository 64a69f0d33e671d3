#include "model/journal/recoveryfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QStandardPaths>

#include <atomic>

namespace mirvane::journal {

QString recoveryFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/recovery");
}

QString newJournalPath(const QString& folder)
{
    static std::atomic<unsigned> counter{0};
    const unsigned n = counter.fetch_add(1, std::memory_order_relaxed) + 1;
    const quint32 random = QRandomGenerator::system()->generate();
    return QDir(folder).filePath(QStringLiteral("lecture-%1-%2-%3%4")
                                     .arg(QCoreApplication::applicationPid())
                                     .arg(n)
                                     .arg(random, 8, 16, QLatin1Char('0'))
                                     .arg(QLatin1String(JOURNAL_SUFFIX)));
}

QString lockPathOf(const QString& journalPath)
{
    return journalPath + QStringLiteral(".lock");
}

}  // namespace mirvane::journal
