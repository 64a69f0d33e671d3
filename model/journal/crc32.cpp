/*
 * Continues a CRC-32 over a run of bytes. With the needed instructions, a run of 64 bytes or more
 * is folded up to its last multiple of 16 and zlib takes the tail; zlib also does the runs that
 * cannot be folded. The finished CRC passes between the two, so either carries on from the other.
 */
#include "model/journal/crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace mirvane::journal {

namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char* p, std::size_t n)
{
    return static_cast<std::uint32_t>(crc32_z(crc, p, n));
}

#if defined(__x86_64__)

// The bit-reflected polynomial 0x04C11DB7, folded 512 and 128 bits at a
// time: each constant is x to a power modulo the polynomial (reflected,
// shifted by one), and the last two take the 64-bit remainder down to 32
// bits by Barrett reduction.
constexpr long long kFold512Low = 0x154442bd4, kFold512High = 0x1c6e41596;
constexpr long long kFold128Low = 0x1751997d0, kFold128High = 0x0ccaa009e;
constexpr long long kFold64 = 0x163cd6124;
constexpr long long kPolynomial = 0x1db710641, kBarrett = 0x1f7011641;

// Multiplies each half of x by its own constant, which moves it ahead by the distance the
// constants stand for, and adds the data found there by xor.
__attribute__((target("pclmul,sse4.1"))) inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    const __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

// n a multiple of 16, at least 64; crc inverted, as the register holds it.
__attribute__((target("pclmul,sse4.1"))) std::uint32_t foldedCrc(std::uint32_t crc, const unsigned char* p,
                                                                  std::size_t n)
{
    const auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };
    // Xoring the register into the first four bytes makes the folding carry on from the data
    // before p.
    __m128i x0 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x1 = load(p + 16);
    __m128i x2 = load(p + 32);
    __m128i x3 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k512 = _mm_set_epi64x(kFold512High, kFold512Low);
    for (; n >= 64; p += 64, n -= 64) {
        x0 = fold(x0, k512, load(p));
        x1 = fold(x1, k512, load(p + 16));
        x2 = fold(x2, k512, load(p + 32));
        x3 = fold(x3, k512, load(p + 48));
    }
    const __m128i k128 = _mm_set_epi64x(kFold128High, kFold128Low);
    // The four lanes hold neighbouring 16-byte blocks, so they must merge in order, x0 first.
    __m128i x = fold(fold(fold(x0, k128, x1), k128, x2), k128, x3);
    for (; n >= 16; p += 16, n -= 16)
        x = fold(x, k128, load(p));

    // 128 bits to 64, then to 32.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    x = _mm_xor_si128(_mm_srli_si128(x, 8), _mm_clmulepi64_si128(x, k128, 0x10));
    const __m128i k64 = _mm_set_epi64x(0, kFold64);
    x = _mm_xor_si128(_mm_srli_si128(x, 4), _mm_clmulepi64_si128(_mm_and_si128(x, low32), k64, 0x00));
    const __m128i barrett = _mm_set_epi64x(kBarrett, kPolynomial);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
    return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool canFold()
{
    static const bool yes = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return yes;
}

#endif

}  // namespace

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (n >= 64 && canFold()) {
        // For n = 100 this is 96: foldedCrc loads 64, folds two blocks of 16, and zlib gets the
        // last 4.
        const std::size_t folded = n & ~std::size_t{15};
        // The finished value is the register inverted, so it is inverted on the way in and again
        // on the way out.
        crc = ~foldedCrc(~crc, p, folded);
        p += folded;
        n -= folded;
    }
#endif
    // zlib answers 0 for a null pointer, so an empty run must skip it to keep crc.
    return n > 0 ? zlibCrc(crc, p, n) : crc;
}

}  // namespace mirvane::journal
