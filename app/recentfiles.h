#pragma once

// The four lectures opened or saved last, kept in the user's settings. No
// menu shows them; the list is there for the desktop's and the next run's use.

#include <QStringList>

namespace mirvane {

class RecentFileList {
public:
    static constexpr int SIZE = 4;

    // Reads the list from the settings.
    RecentFileList();
    // Puts the file first (once) and writes the list back at once, so a
    // program that is killed later keeps it.
    void add(const QString& path);
    const QStringList& files() const { return files_; }

private:
    QStringList files_;
};

}  // namespace mirvane
