#pragma once

// A file written beside the one it replaces and renamed over it once it is
// complete, through the system's own bytes of the name (model/nativepath.h):
// a failed or cancelled save leaves what was there as it was. A link is saved
// through and stays a link; the new file keeps the old one's permissions.

#include <QByteArray>
#include <QFile>
#include <QString>

namespace mirvane {

class ReplacingFile {
public:
    explicit ReplacingFile(const QString& path);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // Makes the new file, open unbuffered for writing; false with the system's reason.
    bool open(QString* error);
    QFile& device() { return file_; }
    // Writes it to the disk and puts it in the old one's place.
    bool commit(QString* error);
    // Drops the new file; the old one stays.
    void cancel();

private:
    QByteArray target_;
    QByteArray part_;
    QFile file_;
};

}  // namespace mirvane
