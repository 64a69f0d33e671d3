/*
 * Turns values into framed journal records and back. A writer calls beginRecord, appends the
 * payload with FieldWriter and closes with finishRecord, since length and checksum are known only
 * then. On reading, a frame passes plausibleFrame, then frameIntact, and recordOf splits it into
 * type and payload for a FieldReader; RecordReader::next does the three in that order.
 */
#include "model/journal/journalformat.h"

#include "model/journal/crc32.h"

#include <QCoreApplication>
#include <cstring>

namespace mirvane::journal {

namespace {

std::uint32_t loadU32(const char* p)
{
    // Unsigned bytes, since a plain char of 0x80 or more could sign-extend over the higher bytes.
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8
           | static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

void storeU32(char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<char>((v >> (8 * i)) & 0xff);
}

// Covers the length field too, so a damaged length fails the check even if it still fits the data.
std::uint32_t frameChecksum(const char* lengthField, const char* body, std::size_t n)
{
    return crc32Update(crc32Update(0, lengthField, 4), body, n);
}

}  // namespace

void FieldWriter::u16(std::uint16_t v)
{
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out_.append(b, 2);
}

void FieldWriter::u32(std::uint32_t v)
{
    char b[4];
    storeU32(b, v);
    out_.append(b, 4);
}

void FieldWriter::i64(std::int64_t v)
{
    const auto u = static_cast<std::uint64_t>(v);
    u32(static_cast<std::uint32_t>(u & 0xffffffffu));
    u32(static_cast<std::uint32_t>(u >> 32));
}

void FieldWriter::text(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    u32(static_cast<std::uint32_t>(utf8.size()));
    out_.append(utf8);
}

std::size_t beginRecord(QByteArray& out, RecordType type)
{
    // An offset, not a pointer, because appending the payload can move the array's memory.
    const auto start = static_cast<std::size_t>(out.size());
    out.append(static_cast<qsizetype>(FRAME_BYTES), '\0');
    FieldWriter(out).u16(static_cast<std::uint16_t>(type));
    return start;
}

void finishRecord(QByteArray& out, std::size_t start)
{
    char* frame = out.data() + start;
    // The body runs to the end of out, so a record must be finished before the next begins. A type
    // and one u32 make 6, and the whole record 14 bytes.
    const std::size_t body = static_cast<std::size_t>(out.size()) - start - FRAME_BYTES;
    storeU32(frame, static_cast<std::uint32_t>(body));
    storeU32(frame + 4, frameChecksum(frame, frame + FRAME_BYTES, body));
}

QByteArray fileHeader()
{
    QByteArray out;
    FieldWriter w(out);
    w.u32(MAGIC);
    w.u32(VERSION);
    return out;
}

std::uint16_t FieldReader::u16()
{
    const char* p = bytes(2);
    if (!p)
        return 0;
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return static_cast<std::uint16_t>(b[0] | b[1] << 8);
}

std::uint32_t FieldReader::u32()
{
    const char* p = bytes(4);
    return p ? loadU32(p) : 0;
}

std::int64_t FieldReader::i64()
{
    const std::uint64_t low = u32();
    const std::uint64_t high = u32();
    return static_cast<std::int64_t>(low | high << 32);
}

const char* FieldReader::bytes(std::size_t n)
{
    // A failure sticks: after it even a read that would fit yields null, so later fields cannot be
    // taken from the wrong place.
    if (failed_ || n > left_) {
        failed_ = true;
        return nullptr;
    }
    const char* p = p_;
    p_ += n;
    left_ -= n;
    return p;
}

QString FieldReader::text()
{
    const std::uint32_t n = u32();
    const char* p = bytes(n);
    return p ? QString::fromUtf8(p, static_cast<qsizetype>(n)) : QString();
}

RecordReader::RecordReader(const char* data, std::size_t size) : data_(data), size_(size)
{
    if (size < HEADER_BYTES || loadU32(data) != MAGIC) {
        headerError_ = QCoreApplication::translate("Recovery", "not a Mirvane recovery journal");
        return;
    }
    if (const std::uint32_t version = loadU32(data + 4); version != VERSION) {
        headerError_ =
            QCoreApplication::translate("Recovery", "a recovery journal of another version of Mirvane (version %1)")
                .arg(version);
        return;
    }
    at_ = HEADER_BYTES;
}

std::uint32_t plausibleFrame(const char* data, std::size_t size, std::size_t at)
{
    // Subtracting from size rather than adding to at keeps a large length from wrapping round the
    // check.
    if (at > size || size - at < FRAME_BYTES)
        return 0;
    const std::uint32_t body = loadU32(data + at);
    if (body < 2 || body > MAX_BODY_BYTES || body > size - at - FRAME_BYTES)
        return 0;
    return body;
}

bool frameIntact(const char* p, std::uint32_t body)
{
    return loadU32(p + 4) == frameChecksum(p, p + FRAME_BYTES, body);
}

Record recordOf(const char* p, std::uint32_t body)
{
    const auto* t = reinterpret_cast<const unsigned char*>(p + FRAME_BYTES);
    // The type is not checked against the enum, and the payload points into the journal's own
    // bytes, which must outlive the Record.
    return {static_cast<RecordType>(t[0] | t[1] << 8), p + FRAME_BYTES + 2, body - 2u};
}

bool RecordReader::next(Record& out)
{
    if (!headerError_.isEmpty())
        return false;
    const std::uint32_t body = plausibleFrame(data_, size_, at_);
    // at_ stays put on failure, so further calls keep returning false and validBytes() marks the
    // end of the intact part.
    if (body == 0 || !frameIntact(data_ + at_, body))
        return false;
    out = recordOf(data_ + at_, body);
    at_ += FRAME_BYTES + body;
    return true;
}

}  // namespace mirvane::journal
