#pragma once

// A file written beside its target under a hidden name of its own,
// ".NAME.xxxxxxxx.part", which takes the target's place only once it is
// complete: a cancelled or failed write, a full disk or a killed program
// leave a file already there as it was. Every output of the program goes
// through it: the lecture, the movies, the web page, the images.
//
// The writer holds an flock on its part for as long as it lives, so the
// next write to the same target can tell the parts of live writers from
// those that a killed one left, and removes the latter. Process ids are no
// such sign: they are reused.
//
// Written as a Qt device (for the image and PDF writers) or by name by a
// writer of its own (FFmpeg); either way every write is checked, and the
// first failure keeps the system's reason in errorString(). What is written
// after a failure is dropped; commit() then refuses the part.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <vector>

namespace mirvane {

class PartFile final : public QIODevice {
public:
    // target as the user named it; a link is written through to its file.
    explicit PartFile(const QString& target);
    ~PartFile() override;  // uncommitted, it leaves no file
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Removes the parts that no live writer holds, then makes the empty part
    // and opens it for writing. A target that exists gives the part its
    // permission bits. False with the reason in errorString().
    bool create();
    // The part's path, for a writer that opens it by name: as the system
    // spells it, since the target's name need not be UTF-8.
    const QByteArray& nativePath() const { return partBytes_; }
    // Writes out what is buffered; false once a write failed.
    bool flush();
    // Whether a write failed; errorString() says why.
    bool failed() const { return failed_; }
    // Writes what is buffered, syncs and moves the part over the target in
    // one step. False with the reason when that or any write failed; the
    // part is gone then.
    bool commit();
    void discard();
    // Written straight on: a writer that seeks would leave holes.
    bool isSequential() const override { return true; }

    // The parts named for target: ".NAME.xxxxxxxx.part" beside it.
    static bool isPartOf(const QString& partName, const QString& targetName);

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool writeOut(const char* data, std::size_t size);
    bool flushBuffer();
    void fail(int code);
    void removeAbandonedParts(const QByteArray& folder, const QString& targetName) const;

    QString target_;
    QByteArray targetBytes_;
    QByteArray partBytes_;
    int fd_ = -1;
    bool failed_ = false;
    std::vector<char> buffer_;
};

}  // namespace mirvane
