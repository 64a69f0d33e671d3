#include "model/iodevicestream.h"

#include <QIODevice>

#include <cerrno>
#include <cstring>

namespace mirvane {

std::int64_t IODeviceSource::read(void* dst, std::size_t n)
{
    return device_.read(static_cast<char*>(dst), static_cast<qint64>(n));
}

std::int64_t IODeviceSource::remaining() const
{
    if (device_.isSequential())
        return -1;
    return device_.size() - device_.pos();
}

bool IODeviceSink::write(const void* src, std::size_t n)
{
    const char* p = static_cast<const char*>(src);
    qint64 left = static_cast<qint64>(n);
    while (left > 0) {
        errno = 0;
        qint64 done = device_.write(p, left);
        if (done <= 0) {
            error_ = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : device_.errorString();
            return false;
        }
        p += done;
        left -= done;
    }
    return true;
}

}  // namespace mirvane
