#include "app/recentfiles.h"
#include "model/applicationname.h"

#include <QFileInfo>
#include <QSettings>

namespace mirvane {

namespace {

const QString GROUP = QStringLiteral("Recent File List");

QString key(int i)
{
    return QStringLiteral("File%1").arg(i + 1);
}

}  // namespace

RecentFileList::RecentFileList()
{
    QSettings s(APPLICATION_NAME, APPLICATION_NAME);
    s.beginGroup(GROUP);
    for (int i = 0; i < SIZE; ++i) {
        const QString file = s.value(key(i)).toString();
        if (!file.isEmpty() && !files_.contains(file))
            files_.append(file);
    }
}

void RecentFileList::add(const QString& path)
{
    const QString file = QFileInfo(path).absoluteFilePath();
    files_.removeAll(file);
    files_.prepend(file);
    while (files_.size() > SIZE)
        files_.removeLast();
    write();
}

void RecentFileList::remove(const QString& path)
{
    if (files_.removeAll(path) + files_.removeAll(QFileInfo(path).absoluteFilePath()) > 0)
        write();
}

void RecentFileList::write() const
{
    QSettings s(APPLICATION_NAME, APPLICATION_NAME);
    s.beginGroup(GROUP);
    for (int i = 0; i < SIZE; ++i) {
        if (i < files_.size())
            s.setValue(key(i), files_.at(i));
        else
            s.remove(key(i));
    }
}

}  // namespace mirvane
