// The journal's checksum is zlib's CRC-32 for every length, alignment and
// starting value: journals written by one build are read by another.

#include "model/journal/crc32.h"

#include <gtest/gtest.h>

#include <zlib.h>

#include <random>
#include <vector>

using mirvane::journal::crc32Update;

namespace {

TEST(JournalCrc32, IsZlibsForEveryLengthAlignmentAndStart)
{
    std::mt19937 rng(7);
    std::vector<unsigned char> bytes(9000);
    for (unsigned char& b : bytes)
        b = static_cast<unsigned char>(rng());
    // Lengths about the folds' steps of 16 and 64 bytes and a chunk of sound.
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 300; ++n)
        lengths.push_back(n);
    for (const std::size_t n : {1023u, 1024u, 1025u, 4409u, 4410u, 4418u, 8191u, 8900u})
        lengths.push_back(n);
    for (const std::size_t offset : {0u, 1u, 2u, 5u, 8u, 15u})
        for (const std::uint32_t start : {0u, 0xffffffffu, 0x8a2f31c4u})
            for (const std::size_t n : lengths) {
                const unsigned char* p = bytes.data() + offset;
                ASSERT_EQ(crc32Update(start, p, n), crc32(start, p, static_cast<uInt>(n)))
                    << n << " bytes at " << offset << " from " << start;
            }
}

TEST(JournalCrc32, RunsInPiecesAddUpToTheWhole)
{
    std::vector<unsigned char> bytes(5000);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(i * 131 + 7);
    const std::uint32_t whole = crc32Update(0, bytes.data(), bytes.size());
    for (const std::size_t cut : {1u, 63u, 64u, 100u, 4410u}) {
        const std::uint32_t first = crc32Update(0, bytes.data(), cut);
        EXPECT_EQ(crc32Update(first, bytes.data() + cut, bytes.size() - cut), whole) << "cut at " << cut;
    }
}

}  // namespace
