#include "export/swf/bitwriter.h"

#include <bit>

namespace mirvane::swf {

int countUBits(std::uint32_t v)
{
    return static_cast<int>(std::bit_width(v));
}

int countSBits(std::int64_t v)
{
    if (v == 0)
        return 0;
    const std::uint64_t magnitude = v < 0 ? ~static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
    return static_cast<int>(std::bit_width(magnitude)) + 1;
}

void BitWriter::writeUBits(int n, std::uint32_t v)
{
    for (int i = n - 1; i >= 0; --i) {
        pending_ = (pending_ << 1) | ((v >> i) & 1u);
        if (++bitCount_ == 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ = 0;
            bitCount_ = 0;
        }
    }
}

void BitWriter::writeSBits(int n, std::int32_t v)
{
    writeUBits(n, static_cast<std::uint32_t>(v));
}

void BitWriter::align()
{
    if (bitCount_ == 0)
        return;
    bytes_.push_back(static_cast<std::uint8_t>(pending_ << (8 - bitCount_)));
    pending_ = 0;
    bitCount_ = 0;
}

void BitWriter::writeU8(std::uint8_t v)
{
    align();
    bytes_.push_back(v);
}

void BitWriter::writeU16(std::uint16_t v)
{
    align();
    bytes_.push_back(static_cast<std::uint8_t>(v));
    bytes_.push_back(static_cast<std::uint8_t>(v >> 8));
}

void BitWriter::writeU32(std::uint32_t v)
{
    writeU16(static_cast<std::uint16_t>(v));
    writeU16(static_cast<std::uint16_t>(v >> 16));
}

void BitWriter::writeBytes(const void* data, std::size_t n)
{
    align();
    const auto* p = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
}

void BitWriter::writeString(std::string_view text)
{
    writeBytes(text.data(), text.size());
    bytes_.push_back(0);
}

}  // namespace mirvane::swf
