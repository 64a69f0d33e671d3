#include "audio/archive.h"

#include <bit>
#include <cstring>

namespace mirvane {

static_assert(std::endian::native == std::endian::little,
              "the lecture file and the sample buffers are little-endian");

Archive::Archive(ByteSink& sink) : sink_(&sink), buffer_(new std::byte[kBufferSize]) {}

Archive::Archive(ByteSource& source) : source_(&source), buffer_(new std::byte[kBufferSize]) {}

// A storing archive that was not flushed drops its tail on purpose: the caller
// saw an exception and will discard the file.
Archive::~Archive() = default;

void Archive::writeInt32(std::int32_t v) { writeBytes(&v, sizeof v); }

void Archive::writeInt16(std::int16_t v) { writeBytes(&v, sizeof v); }

void Archive::writeBytes(const void* src, std::size_t n)
{
    if (n == 0)
        return;  // an empty run may come with no buffer at all
    if (end_ + n > kBufferSize) {
        flush();
        if (n >= kBufferSize) {
            if (!sink_->write(src, n))
                throw ArchiveError(ArchiveError::Kind::WriteFailed, "write failed");
            return;
        }
    }
    std::memcpy(buffer_.get() + end_, src, n);
    end_ += n;
}

void Archive::flush()
{
    if (end_ == 0)
        return;
    if (!sink_->write(buffer_.get(), end_))
        throw ArchiveError(ArchiveError::Kind::WriteFailed, "write failed");
    end_ = 0;
}

void Archive::fill(std::size_t atLeast)
{
    if (end_ - begin_ >= atLeast)
        return;
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    while (end_ < atLeast) {
        std::int64_t got = source_->read(buffer_.get() + end_, kBufferSize - end_);
        if (got <= 0)
            throw ArchiveError(ArchiveError::Kind::EndOfData, "unexpected end of data");
        end_ += static_cast<std::size_t>(got);
    }
}

std::int32_t Archive::readInt32()
{
    std::int32_t v;
    readBytes(&v, sizeof v);
    return v;
}

std::int16_t Archive::readInt16()
{
    std::int16_t v;
    readBytes(&v, sizeof v);
    return v;
}

void Archive::readBytes(void* dst, std::size_t n)
{
    auto* out = static_cast<std::byte*>(dst);
    while (n > 0) {
        std::size_t step = n < kBufferSize ? n : kBufferSize;
        std::memcpy(out, readView(step), step);
        out += step;
        n -= step;
    }
}

const std::byte* Archive::readView(std::size_t n)
{
    if (n > kBufferSize)
        throw std::logic_error("Archive::readView beyond its buffer");
    fill(n);
    const std::byte* p = buffer_.get() + begin_;
    begin_ += n;
    return p;
}

std::int64_t Archive::remaining() const
{
    std::int64_t rest = source_->remaining();
    if (rest < 0)
        return -1;
    return rest + static_cast<std::int64_t>(end_ - begin_);
}

}  // namespace mirvane
