#pragma once

// The recovery journal's bytes. A file is an 8-byte header (magic, version)
// and then records, each framed as
//   u32 body length | u32 CRC-32 of the length and the body | body
// with the body = u16 record type | payload. Every field is fixed-width
// little-endian. Records are only ever appended, so whatever a crash leaves
// behind is a valid prefix followed by at most one damaged record, and a
// reader stops at the first frame that does not check out.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mirvane::journal {

constexpr std::uint32_t MAGIC = 0x4A52564D;  // "MVRJ" in the file
constexpr std::uint32_t VERSION = 1;
constexpr std::size_t HEADER_BYTES = 8;
constexpr std::size_t FRAME_BYTES = 8;
// No record is larger: a picture bigger than this is journaled as an empty one.
constexpr std::uint32_t MAX_BODY_BYTES = 256u << 20;
// Sound is journaled in records of at most this many chunks.
constexpr int MAX_CHUNKS_PER_RECORD = 32;

enum class RecordType : std::uint16_t {
    // The first record: title, path, and what the base file held.
    Base = 1,
    // The lecture's title or file name changed.
    Name = 2,
    // Events without a picture appended to a board.
    Events = 3,
    // One picture Event, with its BMP file.
    Picture = 4,
    // Chunks appended to a board's sound.
    Sound = 5,
    // A board keeps only its first n Events (undo, kill).
    CutEvents = 6,
    // A board's sound keeps only its first n frames (kill, a reused board number).
    CutSound = 7,
    Swap = 8,
    Insert = 9,
    // The last board in use dropped out (the end of deleting a board).
    DropBoard = 10,
};

// Fixed-width little-endian fields appended to a byte array.
class FieldWriter {
public:
    explicit FieldWriter(QByteArray& out) : out_(out) {}
    void u16(std::uint16_t v);
    void u32(std::uint32_t v);
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void i64(std::int64_t v);
    void bytes(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), static_cast<qsizetype>(n)); }
    // u32 byte count, then the UTF-8 bytes.
    void text(const QString& s);

private:
    QByteArray& out_;
};

// Starts a record in out: reserves its frame and writes the type. finishRecord
// fills in the length and the checksum once the payload is complete.
std::size_t beginRecord(QByteArray& out, RecordType type);
void finishRecord(QByteArray& out, std::size_t start);

QByteArray fileHeader();

// Bounds-checked reading of one payload. A read past the end sets failed()
// and yields zeros, so a parser checks once at the end.
class FieldReader {
public:
    FieldReader(const char* data, std::size_t size) : p_(data), left_(size) {}
    std::uint16_t u16();
    std::uint32_t u32();
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    std::int64_t i64();
    // n bytes in place, or null when fewer are left.
    const char* bytes(std::size_t n);
    QString text();
    std::size_t left() const { return left_; }
    bool failed() const { return failed_; }

private:
    const char* p_;
    std::size_t left_;
    bool failed_ = false;
};

struct Record {
    RecordType type{};
    const char* payload = nullptr;
    std::size_t size = 0;
};

// The body length of a frame at `at` whose length field fits in the data, or
// 0 when there is none; its checksum is not looked at.
std::uint32_t plausibleFrame(const char* data, std::size_t size, std::size_t at);
// Whether the frame at p with that body length checks out.
bool frameIntact(const char* p, std::uint32_t body);
Record recordOf(const char* p, std::uint32_t body);

// Walks the records of a journal held in memory.
class RecordReader {
public:
    RecordReader(const char* data, std::size_t size);
    // Empty when the header is a journal's of this version; otherwise why not.
    const QString& headerError() const { return headerError_; }
    // The next intact record; false at the end of the valid prefix.
    bool next(Record& out);
    // Bytes up to the end of the last intact record.
    std::size_t validBytes() const { return at_; }
    std::size_t totalBytes() const { return size_; }

private:
    const char* data_;
    std::size_t size_;
    std::size_t at_ = 0;
    QString headerError_;
};

}  // namespace mirvane::journal
