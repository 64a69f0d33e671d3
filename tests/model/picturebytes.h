#pragma once

// Picture files built byte by byte, so that tests can make pictures the
// codecs would never write: huge ones that compress to nothing, ones that
// claim more than they hold.

#include <QByteArray>

#include <cstdint>

namespace mirvane::test {

namespace detail {

inline void put32(QByteArray& b, std::uint32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); }
inline void put16(QByteArray& b, std::uint16_t v) { b.append(reinterpret_cast<const char*>(&v), 2); }

inline QByteArray bmpHeaders(int w, int h, int bits, std::uint32_t compression, std::uint32_t dataBytes,
                             int colours)
{
    const std::uint32_t offset = 14 + 40 + 4 * colours;
    QByteArray b("BM");
    put32(b, offset + dataBytes);
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, static_cast<std::uint32_t>(w));
    put32(b, static_cast<std::uint32_t>(h));
    put16(b, 1);
    put16(b, static_cast<std::uint16_t>(bits));
    put32(b, compression);
    put32(b, dataBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, static_cast<std::uint32_t>(colours));
    put32(b, static_cast<std::uint32_t>(colours));
    return b;
}

}  // namespace detail

// A 24-bit BMP of one colour, bottom-up as the format has it.
inline QByteArray solidBmp(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b)
{
    const int line = (w * 3 + 3) / 4 * 4;
    QByteArray row(line, '\0');
    for (int x = 0; x < w; ++x) {
        row[3 * x] = static_cast<char>(b);
        row[3 * x + 1] = static_cast<char>(g);
        row[3 * x + 2] = static_cast<char>(r);
    }
    QByteArray file = detail::bmpHeaders(w, h, 24, 0, static_cast<std::uint32_t>(line) * h, 0);
    file.reserve(file.size() + qsizetype{line} * h);
    for (int y = 0; y < h; ++y)
        file.append(row);
    return file;
}

// A run-length coded 8-bit BMP whose data ends at once: a few dozen bytes in
// the file, w x h pixels once decoded.
inline QByteArray emptyRleBmp(int w, int h)
{
    QByteArray file = detail::bmpHeaders(w, h, 8, 1, 2, 2);
    file.append(QByteArray::fromHex("ffffff00" "00000000"));  // white, black
    file.append(QByteArray::fromHex("0001"));                 // end of bitmap
    return file;
}

}  // namespace mirvane::test
