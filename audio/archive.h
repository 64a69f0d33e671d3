#pragma once

// Fixed-width little-endian reader and writer for the lecture file. The byte
// source or sink behind it is abstract so that the sound store can serialize
// itself without knowing about Qt.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace mirvane {

// Thrown when a read runs past the end of the data, a write fails, or the data
// holds a value that cannot be taken (BadData; the message says which).
class ArchiveError : public std::runtime_error {
public:
    enum class Kind { EndOfData, WriteFailed, BadData };
    ArchiveError(Kind kind, const std::string& what) : std::runtime_error(what), kind_(kind) {}
    Kind kind() const { return kind_; }

private:
    Kind kind_;
};

class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to n bytes; returns how many were read, 0 at the end, -1 on error.
    virtual std::int64_t read(void* dst, std::size_t n) = 0;
    // Bytes left to read, or -1 when the source cannot tell.
    virtual std::int64_t remaining() const = 0;
    // Passes over up to n bytes; returns how many, fewer only at the end, -1
    // on error. Reads them into nothing unless the source can seek.
    virtual std::int64_t skip(std::int64_t n);
    // Reads count runs of each bytes, one to every destination, in order;
    // returns how many bytes arrived in all, -1 on error. A source that can
    // fill many buffers with one call does so.
    virtual std::int64_t readRuns(void* const* dsts, std::size_t count, std::size_t each);
};

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual bool write(const void* src, std::size_t n) = 0;
};

class Archive {
public:
    explicit Archive(ByteSink& sink);
    explicit Archive(ByteSource& source);
    ~Archive();
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;

    bool isStoring() const { return sink_ != nullptr; }

    // Storing. Writes are buffered; flush() pushes them out and throws on failure.
    void writeInt32(std::int32_t v);
    void writeInt16(std::int16_t v);
    void writeBytes(const void* src, std::size_t n);
    void flush();

    // Loading. Every read is exact: a short read throws ArchiveError(EndOfData).
    std::int32_t readInt32();
    std::int16_t readInt16();
    void readBytes(void* dst, std::size_t n);
    // count runs of each bytes, straight into their destinations where the
    // archive holds none of them yet: large runs need not pass through its buffer.
    void readRuns(void* const* dsts, std::size_t count, std::size_t each);
    // Passes over n bytes without keeping them.
    void skip(std::int64_t n);
    // Returns a pointer to the next n bytes inside the archive's own buffer, valid
    // until the next read. Saves a copy for large runs; n must not exceed viewLimit().
    const std::byte* readView(std::size_t n);
    static constexpr std::size_t viewLimit() { return kBufferSize; }
    // Bytes not yet consumed, or -1 when unknown.
    std::int64_t remaining() const;
    // Bytes consumed so far.
    std::int64_t position() const { return consumed_ + static_cast<std::int64_t>(begin_); }

private:
    static constexpr std::size_t kBufferSize = 1 << 20;
    void fill(std::size_t atLeast);
    // n bytes from the source, past the buffer, which must be empty.
    void readBytesDirect(void* dst, std::size_t n);

    ByteSink* sink_ = nullptr;
    ByteSource* source_ = nullptr;
    std::unique_ptr<std::byte[]> buffer_;
    std::size_t begin_ = 0;  // loading: first unread byte
    std::size_t end_ = 0;    // loading: end of valid data; storing: bytes buffered
    std::int64_t consumed_ = 0;  // loading: bytes consumed before the buffer's start
};

}  // namespace mirvane
