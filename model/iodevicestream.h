#pragma once

#include "audio/archive.h"

class QIODevice;

namespace mirvane {

// Archive byte streams over a Qt device (a file, a save file, a buffer).
class IODeviceSource : public ByteSource {
public:
    explicit IODeviceSource(QIODevice& device) : device_(device) {}
    std::int64_t read(void* dst, std::size_t n) override;
    std::int64_t remaining() const override;

private:
    QIODevice& device_;
};

class IODeviceSink : public ByteSink {
public:
    explicit IODeviceSink(QIODevice& device) : device_(device) {}
    bool write(const void* src, std::size_t n) override;

private:
    QIODevice& device_;
};

}  // namespace mirvane
