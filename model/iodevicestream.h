#pragma once

#include "audio/archive.h"

#include <QString>

class QIODevice;

namespace mirvane {

// Archive byte streams over a Qt device (a file, a save file, a buffer).
class IODeviceSource : public ByteSource {
public:
    explicit IODeviceSource(QIODevice& device) : device_(device) {}
    std::int64_t read(void* dst, std::size_t n) override;
    std::int64_t remaining() const override;
    std::int64_t skip(std::int64_t n) override;
    std::int64_t readRuns(void* const* dsts, std::size_t count, std::size_t each) override;

private:
    QIODevice& device_;
};

class IODeviceSink : public ByteSink {
public:
    // Open the device unbuffered: a buffered Qt file device can drop a short
    // write (a full disk) at flush time and still report success.
    explicit IODeviceSink(QIODevice& device) : device_(device) {}
    bool write(const void* src, std::size_t n) override;
    // Why the last write failed, from the system.
    const QString& errorString() const { return error_; }

private:
    QIODevice& device_;
    QString error_;
};

}  // namespace mirvane
