#pragma once

// A file written beside its target under a name of its own, which takes the
// target's place only once it is complete: a cancelled or failed export
// leaves a file already there as it was.

#include <QString>

namespace mirvane {

class PartFile {
public:
    explicit PartFile(const QString& target) : target_(target) {}
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    // Makes the empty part file; false with the message for the user.
    bool create(QString* error);
    const QString& path() const { return part_; }
    // Moves the part over the target in one step.
    bool commit(QString* error);
    void discard();

private:
    QString target_;
    QString part_;
};

}  // namespace mirvane
