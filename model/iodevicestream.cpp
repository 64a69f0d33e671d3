#include "model/iodevicestream.h"

#include <QFileDevice>
#include <QIODevice>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <sys/uio.h>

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

std::int64_t IODeviceSource::skip(std::int64_t n)
{
    // A file seeks; a pipe reads what it passes over.
    return device_.skip(n);
}

std::int64_t IODeviceSource::readRuns(void* const* dsts, std::size_t count, std::size_t each)
{
    // An unbuffered file holds nothing ahead of its descriptor's offset, so
    // one readv can fill many runs and the device is told where it ended.
    auto* file = qobject_cast<QFileDevice*>(&device_);
    const int fd = file && !file->isSequential() && (file->openMode() & QIODevice::Unbuffered) ? file->handle() : -1;
    if (fd < 0)
        return ByteSource::readRuns(dsts, count, each);
    constexpr std::size_t kBatch = 256;  // some 1 MB of chunks a call, below IOV_MAX
    static_assert(kBatch <= IOV_MAX);
    iovec iov[kBatch];
    std::int64_t done = 0;
    std::size_t i = 0;
    std::size_t partial = 0;  // bytes of run i already read
    while (i < count) {
        const std::size_t n = std::min(kBatch, count - i);
        for (std::size_t k = 0; k < n; ++k)
            iov[k] = {static_cast<char*>(dsts[i + k]) + (k == 0 ? partial : 0), each - (k == 0 ? partial : 0)};
        ssize_t got;
        do
            got = ::readv(fd, iov, static_cast<int>(n));
        while (got < 0 && errno == EINTR);
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += got;
        std::size_t taken = static_cast<std::size_t>(got) + partial;
        i += taken / each;
        partial = taken % each;
    }
    if (!file->seek(file->pos() + done))
        return -1;
    return done;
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
