/*
 * Moves lecture bytes between memory and an abstract sink or source through one buffer per
 * archive. Writes gather in the buffer until the next one would not fit or flush() is called.
 * Loads mostly go through readView, where fill() tops the buffer up, while batched runs and long
 * skips use the held bytes first and then go to the source directly. begin_, end_ and consumed_
 * together give the position, so code that shifts or empties the buffer must adjust them together.
 */
#include "audio/archive.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace mirvane {

namespace {

[[noreturn]] void endOfData()
{
    throw ArchiveError(ArchiveError::Kind::EndOfData, "unexpected end of data");
}

}  // namespace

std::int64_t ByteSource::skip(std::int64_t n)
{
    char scratch[1 << 16];
    std::int64_t done = 0;
    while (done < n) {
        const std::int64_t got = read(scratch, static_cast<std::size_t>(std::min<std::int64_t>(n - done, sizeof scratch)));
        if (got < 0)
            return -1;
        // Reaching the end is no error at this level; the short total tells the caller.
        if (got == 0)
            break;
        done += got;
    }
    return done;
}

std::int64_t ByteSource::readRuns(void* const* dsts, std::size_t count, std::size_t each)
{
    std::int64_t done = 0;
    for (std::size_t i = 0; i < count; ++i) {
        auto* out = static_cast<std::byte*>(dsts[i]);
        // A source may deliver less than asked, so each run is filled up before the next one
        // starts.
        for (std::size_t at = 0; at < each;) {
            const std::int64_t got = read(out + at, each - at);
            if (got < 0)
                return -1;
            if (got == 0)
                return done;
            at += static_cast<std::size_t>(got);
            done += got;
        }
    }
    return done;
}

// Integers are copied as they lie in memory, with no byte swapping anywhere.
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
        // Earlier bytes must leave first, or a large block written directly would overtake them. A
        // smaller block then starts the emptied buffer.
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
    // Sliding the unread bytes to the front makes room for one contiguous view, and invalidates
    // pointers from earlier readView calls.
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    // Added before begin_ is reset, so position() stays the same across the slide.
    consumed_ += static_cast<std::int64_t>(begin_);
    begin_ = 0;
    while (end_ < atLeast) {
        // Asks for all the free space, not just atLeast, so many small reads share one source
        // call.
        std::int64_t got = source_->read(buffer_.get() + end_, kBufferSize - end_);
        if (got <= 0)
            endOfData();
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
        // A view cannot exceed the buffer: 2500000 bytes go as 1048576, 1048576 and 402848.
        std::size_t step = n < kBufferSize ? n : kBufferSize;
        std::memcpy(out, readView(step), step);
        out += step;
        n -= step;
    }
}

void Archive::readRuns(void* const* dsts, std::size_t count, std::size_t each)
{
    // What the buffer already holds goes first; the rest comes from the
    // source into the destinations themselves.
    std::size_t i = 0;
    // With 10000 bytes held and runs of 4410, two runs are copied here; the 1180 left begin the
    // third, and 3230 more complete it from the source.
    for (; i < count && end_ - begin_ >= each; ++i)
        std::memcpy(dsts[i], readView(each), each);
    if (i == count)
        return;
    auto* first = static_cast<std::byte*>(dsts[i]);
    const std::size_t held = end_ - begin_;
    std::memcpy(first, buffer_.get() + begin_, held);
    // Counts the whole buffer as consumed, including the part before begin_, which consumed_ did
    // not yet cover.
    consumed_ += static_cast<std::int64_t>(end_);
    begin_ = end_ = 0;
    if (held > 0) {
        readBytesDirect(first + held, each - held);
        ++i;
    }
    const std::size_t rest = count - i;
    const std::int64_t want = static_cast<std::int64_t>(rest * each);
    const std::int64_t got = rest == 0 ? 0 : source_->readRuns(dsts + i, rest, each);
    // Catches both a short count and the -1 of a failed read.
    if (got != want)
        endOfData();
    consumed_ += got;
}

void Archive::readBytesDirect(void* dst, std::size_t n)
{
    auto* out = static_cast<std::byte*>(dst);
    while (n > 0) {
        const std::int64_t got = source_->read(out, n);
        if (got <= 0)
            endOfData();
        out += got;
        n -= static_cast<std::size_t>(got);
        consumed_ += got;
    }
}

void Archive::skip(std::int64_t n)
{
    const auto held = static_cast<std::int64_t>(end_ - begin_);
    if (n <= held) {
        begin_ += static_cast<std::size_t>(n);
        return;
    }
    consumed_ += static_cast<std::int64_t>(end_);
    begin_ = end_ = 0;
    // Held bytes already came out of the source, so only the remainder is skipped there.
    const std::int64_t rest = n - held;
    if (source_->skip(rest) != rest)
        endOfData();
    consumed_ += rest;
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
    // Bytes buffered but unread have left the source, yet the caller still has them to come.
    return rest + static_cast<std::int64_t>(end_ - begin_);
}

}  // namespace mirvane
