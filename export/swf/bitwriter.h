#pragma once

// Bit-level writer for SWF records: fields are packed most significant bit
// first, and every byte-sized field starts on a byte boundary.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace mirvane::swf {

// Bits needed for v as an unsigned field (0 for 0).
int countUBits(std::uint32_t v);
// Bits needed for v as a two's complement field, sign bit included (0 for 0).
int countSBits(std::int64_t v);

class BitWriter {
public:
    void writeUBits(int n, std::uint32_t v);
    void writeSBits(int n, std::int32_t v);
    // A 16.16 fixed-point value held as its raw integer.
    void writeFBits(int n, std::int32_t v) { writeSBits(n, v); }
    // Pads the byte being filled with zero bits.
    void align();

    void writeU8(std::uint8_t v);
    void writeU16(std::uint16_t v);
    void writeS16(std::int16_t v) { writeU16(static_cast<std::uint16_t>(v)); }
    void writeU32(std::uint32_t v);
    void writeBytes(const void* data, std::size_t n);
    void writeBytes(const std::vector<std::uint8_t>& bytes) { writeBytes(bytes.data(), bytes.size()); }
    // The text and its terminating zero byte.
    void writeString(std::string_view text);

    // Everything written so far, the last partial byte padded.
    const std::vector<std::uint8_t>& bytes()
    {
        align();
        return bytes_;
    }
    std::size_t size() const { return bytes_.size() + (bitCount_ ? 1 : 0); }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint32_t pending_ = 0;
    int bitCount_ = 0;
};

}  // namespace mirvane::swf
