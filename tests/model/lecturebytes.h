#pragma once

// Builds lecture files byte by byte, so tests state the format independently
// of the writer.

#include <QByteArray>

#include <cstdint>

namespace mirvane::test {

class LectureBytes {
public:
    LectureBytes& i32(std::int32_t v) { return raw(&v, 4); }
    LectureBytes& i16(std::int16_t v) { return raw(&v, 2); }
    LectureBytes& u8(std::uint8_t v) { return raw(&v, 1); }
    LectureBytes& bytes(const QByteArray& b) { data.append(b); return *this; }
    LectureBytes& header(std::int32_t boards) { return i32(8052000).i32(256).i32(boards); }
    // frame, x, y, color, kind, phase: the order on disk.
    LectureBytes& event(int frame, int x, int y, int color, int kind, int phase)
    {
        return i32(frame).i32(x).i32(y).i32(color).i32(kind).i32(phase);
    }
    LectureBytes& chunk16(std::int16_t value)
    {
        for (int i = 0; i < 2205; ++i)
            i16(value);
        return *this;
    }

    QByteArray data;

private:
    LectureBytes& raw(const void* p, int n)
    {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

}  // namespace mirvane::test
