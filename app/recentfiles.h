#pragma once

// The four lectures opened or saved last, kept in the user's settings; the
// File menu offers them.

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
    // Takes the file off the list (one that no longer exists), written back at once.
    void remove(const QString& path);
    const QStringList& files() const { return files_; }

private:
    void write() const;

    QStringList files_;
};

}  // namespace mirvane
