#pragma once

// 32-bit two's complement arithmetic on board coordinates. A damaged lecture
// can hold any coordinate, so sums, differences and products wrap as the
// drawing's 32-bit integers do instead of overflowing.

#include <cstdint>

namespace mirvane {

constexpr std::int32_t wrap32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
constexpr std::int32_t add32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} + b); }
constexpr std::int32_t sub32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} - b); }
constexpr std::int32_t mul32(std::int32_t a, std::int32_t b) { return wrap32(std::int64_t{a} * b); }

}  // namespace mirvane
