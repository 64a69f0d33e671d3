#pragma once

// The CRC-32 of zlib and gzip, as zlib's crc32() computes it: a journal's
// frames carry it. Long runs are folded with the processor's carry-less
// multiply where it has one, many times faster than zlib's tables, which
// every other length and processor still gets.

#include <cstddef>
#include <cstdint>

namespace mirvane::journal {

// crc: the value so far, 0 to start; as crc32(crc, data, n).
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n);

}  // namespace mirvane::journal
