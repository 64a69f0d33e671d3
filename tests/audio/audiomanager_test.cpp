// The chunk store on its own: segments and board selection, tags, truncation,
// capacity, buffer servicing and the audio block of the lecture file. A
// device runs only under the save during a recording; the device side is in
// wave_test.cpp.

#include "tests/support/audio/scriptedwavebackend.h"

#include "audio/archive.h"
#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "audio/waverecorder.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace mirvane {
namespace {

using Chunk = std::array<std::int16_t, CHUNK_SAMPLES>;

// Every sample differs, and sample 0 names the chunk, so a moved or torn chunk shows.
Chunk chunkOf(int id)
{
    Chunk c;
    c[0] = static_cast<std::int16_t>(id);
    for (int s = 1; s < CHUNK_SAMPLES; ++s)
        c[s] = static_cast<std::int16_t>((id * 31 + s * 7) % 30011);
    return c;
}

bool holds(const std::int16_t* samples, int id)
{
    const Chunk want = chunkOf(id);
    return std::memcmp(samples, want.data(), CHUNK_BYTES) == 0;
}

bool isSilence(const std::int16_t* samples)
{
    for (int s = 0; s < CHUNK_SAMPLES; ++s)
        if (samples[s] != 0)
            return false;
    return true;
}

struct Run {
    int board;
    int count;
};

// Records the runs in order, each at the end of its board, the way recording
// builds a lecture. Chunk ids count from 0 in recording order.
void record(AudioManager& store, const std::vector<Run>& runs)
{
    int id = 0;
    for (const Run& r : runs) {
        store.selectBoard(r.board);
        for (int k = 0; k < r.count; ++k) {
            store.serviceBuffers();
            const Chunk c = chunkOf(id++);
            store.processChunk(c.data(), store.boardChunkCount());
        }
    }
}

std::vector<int> tagsOf(const AudioManager& store)
{
    std::vector<int> tags;
    for (int slot = 0; slot < store.getHighestChunk(); ++slot)
        tags.push_back(store.chunkBoardTag(slot));
    return tags;
}

std::vector<int> idsOf(const AudioManager& store)
{
    std::vector<int> ids;
    for (int slot = 0; slot < store.getHighestChunk(); ++slot) {
        const std::int16_t* p = store.slotSamples(slot);
        ids.push_back(holds(p, p[0]) ? p[0] : -1);
    }
    return ids;
}

std::vector<int> repeat(int value, int count)
{
    return std::vector<int>(static_cast<std::size_t>(count), value);
}

std::vector<int> counting(int from, int count)
{
    std::vector<int> v;
    for (int i = 0; i < count; ++i)
        v.push_back(from + i);
    return v;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

// ---------------------------------------------------------------------------
// Board selection

struct SelectCase {
    const char* name;
    std::vector<Run> runs;
    std::vector<int> selects;
    std::vector<int> tags;
    std::vector<int> ids;
    int segmentBase;
};

void PrintTo(const SelectCase& c, std::ostream* os)
{
    *os << c.name;
}

class SelectBoardTest : public testing::TestWithParam<SelectCase> {};

TEST_P(SelectBoardTest, MovesTheBoardToTheTailKeepingEveryOtherOrder)
{
    const SelectCase& c = GetParam();
    AudioManager store(1000, nullWaveBackend());
    record(store, c.runs);
    for (int board : c.selects)
        store.selectBoard(board);

    EXPECT_EQ(tagsOf(store), c.tags);
    EXPECT_EQ(idsOf(store), c.ids);
    EXPECT_EQ(store.getSegmentBase(), c.segmentBase);
    EXPECT_EQ(store.getCurrentBoard(), c.selects.back());
    const int length = static_cast<int>(c.ids.size()) - c.segmentBase;
    ASSERT_EQ(store.boardChunkCount(), length);
    for (int f = 0; f < length; ++f)
        EXPECT_TRUE(holds(store.getChunk(f), c.ids[c.segmentBase + f])) << "frame " << f;
}

INSTANTIATE_TEST_SUITE_P(
    Orders, SelectBoardTest,
    testing::Values(
        SelectCase{"MiddleBoard", {{0, 2}, {1, 3}, {2, 1}}, {1},
                   {0, 0, 2, 1, 1, 1}, {0, 1, 5, 2, 3, 4}, 3},
        SelectCase{"ThenFrontBoard", {{0, 2}, {1, 3}, {2, 1}}, {1, 0},
                   {2, 1, 1, 1, 0, 0}, {5, 2, 3, 4, 0, 1}, 4},
        SelectCase{"BoardAlreadyAtTail", {{0, 2}, {1, 3}, {2, 1}}, {2},
                   {0, 0, 1, 1, 1, 2}, {0, 1, 2, 3, 4, 5}, 5},
        SelectCase{"BoardWithoutChunks", {{0, 2}, {1, 3}, {2, 1}}, {7},
                   {0, 0, 1, 1, 1, 2}, {0, 1, 2, 3, 4, 5}, 6},
        SelectCase{"EmptyStore", {}, {0}, {}, {}, 0},
        // The longer and the shorter side of the move each take the scratch path once.
        SelectCase{"LongRunShortRest", {{0, 1}, {1, 4}, {2, 1}}, {1},
                   {0, 2, 1, 1, 1, 1}, {0, 5, 1, 2, 3, 4}, 2},
        SelectCase{"ShortRunLongRest", {{0, 1}, {1, 1}, {2, 4}}, {1},
                   {0, 2, 2, 2, 2, 1}, {0, 2, 3, 4, 5, 1}, 5},
        // Runs longer than one scan block, not aligned to it.
        SelectCase{"RunsAcrossScanBlocks", {{0, 40}, {1, 70}, {2, 35}}, {1},
                   join({repeat(0, 40), repeat(2, 35), repeat(1, 70)}),
                   join({counting(0, 40), counting(110, 35), counting(40, 70)}), 75},
        // 65536 has the low 16 bits of board 0 but is not board 0.
        SelectCase{"NumberBeyondTheTagRange", {{0, 2}, {1, 1}}, {65536},
                   {0, 0, 1}, {0, 1, 2}, 3}),
    [](const testing::TestParamInfo<SelectCase>& info) { return info.param.name; });

TEST(SwapBoardTagsTest, ExchangesTheTwoBoardsAndLeavesOrderAlone)
{
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 1}, {1, 2}, {2, 1}});
    store.swapBoardTags(1, 2);
    EXPECT_EQ(tagsOf(store), (std::vector<int>{0, 2, 2, 1}));
    EXPECT_EQ(idsOf(store), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(store.getSegmentBase(), 3);
    EXPECT_EQ(store.boardChunkCount(), 1);
}

// ---------------------------------------------------------------------------
// Truncation

struct TruncateCase {
    const char* name;
    int newCount;
    bool accepted;
    std::vector<int> tags;
};

void PrintTo(const TruncateCase& c, std::ostream* os)
{
    *os << c.name;
}

class TruncateTest : public testing::TestWithParam<TruncateCase> {};

// Tags 0 0 1 1 1 with board 1 selected: segmentBase 2, length 3.
TEST_P(TruncateTest, CutsTheCurrentBoardOnly)
{
    const TruncateCase& c = GetParam();
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 2}, {1, 3}});
    const int allocated = store.getAllocatedChunks();

    EXPECT_EQ(store.truncate(c.newCount), c.accepted);
    EXPECT_EQ(tagsOf(store), c.tags);
    EXPECT_EQ(store.getSegmentBase(), 2);
    EXPECT_EQ(store.boardChunkCount(), static_cast<int>(c.tags.size()) - 2);
    EXPECT_EQ(store.getAllocatedChunks(), allocated);
    for (int slot = store.getHighestChunk(); slot < store.getCapacity(); ++slot)
        ASSERT_EQ(store.chunkBoardTag(slot), AUDIOTAG_NONE) << "slot " << slot;
}

INSTANTIATE_TEST_SUITE_P(
    Counts, TruncateTest,
    testing::Values(TruncateCase{"AtTheEnd", 3, true, {0, 0, 1, 1, 1}},
                    TruncateCase{"Inside", 1, true, {0, 0, 1}},
                    TruncateCase{"ToNothing", 0, true, {0, 0}},
                    TruncateCase{"BeyondTheEnd", 4, false, {0, 0, 1, 1, 1}},
                    TruncateCase{"Negative", -1, false, {0, 0, 1, 1, 1}}),
    [](const testing::TestParamInfo<TruncateCase>& info) { return info.param.name; });

TEST(TruncateTest, NextChunkReusesTheBufferOfItsSlot)
{
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 2}, {1, 3}});
    const std::int16_t* before = store.slotSamples(3);
    ASSERT_TRUE(store.truncate(1));

    const Chunk c = chunkOf(77);
    store.processChunk(c.data(), store.boardChunkCount());
    EXPECT_EQ(store.boardChunkCount(), 2);
    EXPECT_EQ(store.slotSamples(3), before);
    EXPECT_TRUE(holds(store.getChunk(1), 77));
    EXPECT_EQ(store.chunkBoardTag(3), 1);
}

// A chunk delivered past the end must not bring the stale sound of the slots
// it skips back into the board.
TEST(ProcessChunkTest, SkippedFramesBecomeSilenceOfTheBoard)
{
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 4}});
    ASSERT_TRUE(store.truncate(0));
    const Chunk c = chunkOf(9);
    store.processChunk(c.data(), 2);

    ASSERT_EQ(store.boardChunkCount(), 3);
    EXPECT_TRUE(isSilence(store.getChunk(0)));
    EXPECT_TRUE(isSilence(store.getChunk(1)));
    EXPECT_TRUE(holds(store.getChunk(2), 9));
    EXPECT_EQ(tagsOf(store), (std::vector<int>{0, 0, 0}));
}

// ---------------------------------------------------------------------------
// Out-of-range indices

TEST(ChunkIndexTest, OutsideTheBoardIsSilenceAndDropped)
{
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 2}, {1, 3}});  // segmentBase 2, so index + base can overflow
    const std::vector<int> outside = {-1, store.boardChunkCount(), INT_MAX, INT_MIN};
    for (int index : outside) {
        SCOPED_TRACE(index);
        EXPECT_EQ(store.getChunk(index), store.silence());
        const Chunk c = chunkOf(50);
        if (index != store.boardChunkCount())
            store.processChunk(c.data(), index);
        EXPECT_EQ(idsOf(store), (std::vector<int>{0, 1, 2, 3, 4}));
    }
    EXPECT_TRUE(isSilence(store.silence()));
}

// ---------------------------------------------------------------------------
// Capacity and buffer servicing

class CapacityTest : public testing::TestWithParam<int> {};

TEST_P(CapacityTest, RecordingGoesOnWithoutStoringOnceFull)
{
    const int capacity = GetParam();
    AudioManager store(capacity, nullWaveBackend());
    for (int i = 0; i < capacity + 3; ++i) {
        store.serviceBuffers();
        const Chunk c = chunkOf(i);
        store.processChunk(c.data(), i);
    }
    EXPECT_EQ(store.boardChunkCount(), capacity);
    EXPECT_EQ(store.getAllocatedChunks(), capacity);
    if (capacity > 0) {
        EXPECT_TRUE(holds(store.getChunk(capacity - 1), capacity - 1));
    }
    EXPECT_EQ(store.getChunk(capacity), store.silence());
}

// Below, at and above the 60 buffers made at construction.
INSTANTIATE_TEST_SUITE_P(Sizes, CapacityTest, testing::Values(0, 5, 60, 70));

TEST(ServiceBuffersTest, KeepsSixtyOneBuffersReadyBeyondTheSound)
{
    AudioManager store(200, nullWaveBackend());
    EXPECT_EQ(store.getAllocatedChunks(), SPARE_CHUNKS);

    // Without servicing, the 61st chunk has no buffer.
    for (int i = 0; i <= SPARE_CHUNKS; ++i) {
        const Chunk c = chunkOf(i);
        store.processChunk(c.data(), i);
    }
    EXPECT_EQ(store.boardChunkCount(), SPARE_CHUNKS);

    for (int i = SPARE_CHUNKS; i < 139; ++i) {
        store.serviceBuffers();
        EXPECT_EQ(store.getAllocatedChunks(), std::min(store.getHighestChunk() + 61, 200));
        const Chunk c = chunkOf(i);
        store.processChunk(c.data(), i);
    }
    EXPECT_EQ(store.boardChunkCount(), 139);
}

// ---------------------------------------------------------------------------
// The audio block

class MemorySink : public ByteSink {
public:
    bool write(const void* src, std::size_t n) override
    {
        if (beforeWrite) {
            auto once = std::move(beforeWrite);
            beforeWrite = nullptr;
            once();
        }
        const auto* p = static_cast<const std::byte*>(src);
        bytes.insert(bytes.end(), p, p + n);
        return true;
    }
    std::vector<std::byte> bytes;
    std::function<void()> beforeWrite;
};

class MemorySource : public ByteSource {
public:
    MemorySource(std::vector<std::byte> data, bool tellsSize)
        : bytes(std::move(data)), knowsSize(tellsSize) {}
    std::int64_t read(void* dst, std::size_t n) override
    {
        const std::size_t step = std::min(n, bytes.size() - pos);
        if (step > 0)
            std::memcpy(dst, bytes.data() + pos, step);
        pos += step;
        return static_cast<std::int64_t>(step);
    }
    std::int64_t remaining() const override
    {
        return knowsSize ? static_cast<std::int64_t>(bytes.size() - pos) : -1;
    }

private:
    std::vector<std::byte> bytes;
    std::size_t pos = 0;
    bool knowsSize;
};

// Builds audio blocks byte by byte, independent of the store's own writer.
class Block {
public:
    Block& int32(std::int32_t v) { return raw(&v, 4); }
    Block& int16(std::int16_t v) { return raw(&v, 2); }
    Block& chunk(int id)
    {
        const Chunk c = chunkOf(id);
        return raw(c.data(), CHUNK_BYTES);
    }
    Block& raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::byte*>(p);
        bytes.insert(bytes.end(), b, b + n);
        return *this;
    }
    std::vector<std::byte> bytes;
};

std::vector<std::byte> save(AudioManager& store, std::size_t prefix = 0)
{
    MemorySink sink;
    Archive ar(sink);
    for (std::size_t i = 0; i < prefix; ++i)
        ar.writeBytes("Z", 1);
    store.serialize(ar);
    ar.flush();
    return sink.bytes;
}

void load(AudioManager& store, std::vector<std::byte> bytes, bool tellsSize = true, std::size_t prefix = 0)
{
    MemorySource source(std::move(bytes), tellsSize);
    Archive ar(source);
    for (std::size_t i = 0; i < prefix; ++i) {
        char pad;
        ar.readBytes(&pad, 1);
    }
    store.serialize(ar);
}

TEST(StoreAudioTest, WritesMinusCountChunksInOrderThenTags)
{
    AudioManager store(100, nullWaveBackend());
    record(store, {{0, 1}, {1, 1}});
    EXPECT_EQ(save(store), Block().int32(-2).chunk(0).chunk(1).int16(0).int16(1).bytes);

    AudioManager empty(100, nullWaveBackend());
    EXPECT_EQ(save(empty), Block().int32(0).bytes);
}

// Recording may append while the file is written; the block still holds the
// chunks that existed when it began, and exactly as many tags.
TEST(StoreAudioTest, TakesTheLengthOnceAtTheStart)
{
    AudioManager store(400, nullWaveBackend());
    record(store, {{0, 300}});
    MemorySink sink;
    sink.beforeWrite = [&] {
        const Chunk c = chunkOf(999);
        store.processChunk(c.data(), store.boardChunkCount());
    };
    {
        Archive ar(sink);
        store.serialize(ar);
        ar.flush();
    }
    ASSERT_EQ(store.getHighestChunk(), 301);
    ASSERT_EQ(sink.bytes.size(), 4u + 300u * CHUNK_BYTES + 300u * 2u);
    std::int32_t count;
    std::memcpy(&count, sink.bytes.data(), 4);
    EXPECT_EQ(count, -300);
    const auto* lastChunk = reinterpret_cast<const std::int16_t*>(sink.bytes.data() + 4 + 299 * CHUNK_BYTES);
    Chunk copy;
    std::memcpy(copy.data(), lastChunk, CHUNK_BYTES);
    EXPECT_TRUE(holds(copy.data(), 299));
}

// The lecturer saves while the recording goes on: the device thread appends
// while the interface thread services the store and writes it again and
// again. Every block is the recording as it stood at one moment: a count that
// never shrinks, whole chunks in recording order, and as many tags.
TEST(StoreAudioTest, SavesDuringARecordingAreConsistentPrefixes)
{
    constexpr int total = 200;
    test::ScriptedWaveBackend backend;
    AudioManager store(1000, backend);
    store.waveRecorder().setStopTimeout(std::chrono::milliseconds(1));
    store.setState(AUDIOSTATE_RECORD, 0);
    backend.fillInputAsync(total);

    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int previous = 0;
    for (bool last = false; !last;) {
        // The final save comes after the device has delivered everything.
        last = store.boardChunkCount() >= total;
        ASSERT_LT(std::chrono::steady_clock::now(), giveUp) << "the recording stalled at " << previous;
        store.serviceBuffers();
        const std::vector<std::byte> block = save(store);
        std::int32_t stored;
        std::memcpy(&stored, block.data(), 4);
        const int count = -stored;
        ASSERT_GE(count, previous);
        ASSERT_EQ(block.size(), 4u + static_cast<std::size_t>(count) * (CHUNK_BYTES + 2u));
        for (int i = 0; i < count; ++i) {
            // The simulated device fills its n-th buffer with n in every sample.
            const std::vector<std::int16_t> want = test::ScriptedWaveBackend::counterChunk(i + 1);
            ASSERT_EQ(std::memcmp(block.data() + 4 + static_cast<std::size_t>(i) * CHUNK_BYTES, want.data(),
                                  CHUNK_BYTES),
                      0)
                << "chunk " << i << " of " << count;
            std::int16_t tag;
            std::memcpy(&tag, block.data() + 4 + static_cast<std::size_t>(count) * CHUNK_BYTES + 2u * i, 2);
            ASSERT_EQ(tag, 0) << "tag " << i << " of " << count;
        }
        previous = count;
        std::this_thread::yield();
    }
    backend.waitForInput();
    store.setState(AUDIOSTATE_STOP, 0);
    EXPECT_EQ(previous, total);
}

// The block follows the boards in the lecture file, so it may start at any
// byte offset; the odd ones put every chunk at an odd address in the buffer.
class RoundTripTest : public testing::TestWithParam<std::size_t> {};

TEST_P(RoundTripTest, LoadsWhatWasStoredAndSelectsBoardZero)
{
    const std::size_t prefix = GetParam();
    AudioManager original(200, nullWaveBackend());
    record(original, {{0, 2}, {1, 70}, {2, 1}});  // more than the 60 buffers made up front
    const std::vector<std::byte> file = save(original, prefix);
    EXPECT_EQ(file.size(), prefix + 4 + 73 * CHUNK_BYTES + 73 * 2);

    AudioManager loaded(200, nullWaveBackend());
    load(loaded, file, true, prefix);
    original.selectBoard(0);
    EXPECT_EQ(tagsOf(loaded), tagsOf(original));
    EXPECT_EQ(idsOf(loaded), idsOf(original));
    EXPECT_EQ(loaded.getSegmentBase(), original.getSegmentBase());
    EXPECT_EQ(loaded.getCurrentBoard(), 0);
    EXPECT_EQ(loaded.boardChunkCount(), 2);
}

INSTANTIATE_TEST_SUITE_P(Offsets, RoundTripTest, testing::Values(0u, 1u, 3u));

TEST(LoadAudioTest, TagsDecideWhichBoardEachChunkJoins)
{
    AudioManager store(100, nullWaveBackend());
    load(store, Block().int32(-3).chunk(10).chunk(11).chunk(12).int16(1).int16(1).int16(0).bytes);

    EXPECT_EQ(store.getCurrentBoard(), 0);
    ASSERT_EQ(store.boardChunkCount(), 1);
    EXPECT_TRUE(holds(store.getChunk(0), 12));
    store.selectBoard(1);
    ASSERT_EQ(store.boardChunkCount(), 2);
    EXPECT_TRUE(holds(store.getChunk(0), 10));
    EXPECT_TRUE(holds(store.getChunk(1), 11));
}

// A damaged or foreign file may interleave the boards' chunks; each board
// still gets exactly its own, in their order, and nothing of another board.
struct InterleavedCase {
    const char* name;
    std::vector<std::int16_t> tags;                // chunk i carries id i
    std::vector<std::pair<int, std::vector<int>>> boards;  // board, the ids of its frames
};

void PrintTo(const InterleavedCase& c, std::ostream* os)
{
    *os << c.name;
}

class InterleavedLoadTest : public testing::TestWithParam<InterleavedCase> {};

Block interleaved(const std::vector<std::int16_t>& tags)
{
    Block b;
    b.int32(-static_cast<std::int32_t>(tags.size()));
    for (std::size_t i = 0; i < tags.size(); ++i)
        b.chunk(static_cast<int>(i));
    for (const std::int16_t t : tags)
        b.int16(t);
    return b;
}

std::vector<int> boardIds(AudioManager& store, int board)
{
    store.selectBoard(board);
    std::vector<int> ids;
    for (int f = 0; f < store.boardChunkCount(); ++f) {
        const std::int16_t* p = store.getChunk(f);
        ids.push_back(holds(p, p[0]) ? p[0] : -1);
    }
    return ids;
}

TEST_P(InterleavedLoadTest, EveryBoardHoldsItsOwnChunksInOrder)
{
    const InterleavedCase& c = GetParam();
    AudioManager store(100, nullWaveBackend());
    load(store, interleaved(c.tags).bytes);
    for (const auto& [board, ids] : c.boards)
        EXPECT_EQ(boardIds(store, board), ids) << "board " << board;
    // Selecting back and forth moves whole boards and mixes nothing.
    for (const auto& [board, ids] : c.boards)
        EXPECT_EQ(boardIds(store, board), ids) << "board " << board << " again";
}

INSTANTIATE_TEST_SUITE_P(
    Files, InterleavedLoadTest,
    testing::Values(
        InterleavedCase{"Alternating", {0, 1, 0, 1}, {{0, {0, 2}}, {1, {1, 3}}}},
        InterleavedCase{"ThreeBoards", {2, 0, 1, 2, 0, 1, 0}, {{0, {1, 4, 6}}, {1, {2, 5}}, {2, {0, 3}}}},
        InterleavedCase{"UntaggedBetween", {0, AUDIOTAG_NONE, 0, 1}, {{0, {0, 2}}, {1, {3}}}},
        InterleavedCase{"Grouped", {1, 1, 0, 2}, {{0, {2}}, {1, {0, 1}}, {2, {3}}}}),
    [](const testing::TestParamInfo<InterleavedCase>& info) { return info.param.name; });

// The boards keep the order in which they first appear, so a file the
// program wrote, whose boards lie in runs, loads exactly as before.
TEST(LoadAudioTest, RegroupingKeepsTheBoardsInOrderOfFirstAppearance)
{
    AudioManager store(100, nullWaveBackend());
    load(store, interleaved({2, 1, 2, 0, 1}).bytes);
    EXPECT_EQ(tagsOf(store), (std::vector<int>{2, 2, 1, 1, 0}));
    EXPECT_EQ(idsOf(store), (std::vector<int>{0, 2, 1, 4, 3}));

    AudioManager grouped(100, nullWaveBackend());
    record(grouped, {{2, 2}, {1, 1}, {0, 2}});
    const std::vector<std::byte> file = save(grouped);
    AudioManager loaded(100, nullWaveBackend());
    load(loaded, file);
    EXPECT_EQ(save(loaded), file);
}

// Kill cuts the selected board only; after an interleaved load the other
// board's chunks lie outside its segment and stay.
TEST(LoadAudioTest, KillAfterAnInterleavedLoadCutsOnlyItsBoard)
{
    AudioManager store(100, nullWaveBackend());
    load(store, interleaved({0, 1, 0, 1, 0}).bytes);
    ASSERT_EQ(store.boardChunkCount(), 3);
    ASSERT_TRUE(store.truncate(1));
    EXPECT_EQ(boardIds(store, 1), (std::vector<int>{1, 3}));
    EXPECT_EQ(boardIds(store, 0), (std::vector<int>{0}));
    EXPECT_EQ(tagsOf(store), (std::vector<int>{1, 1, 0}));
}

TEST(LoadAudioTest, EightBitSamplesAreUnsignedAndScaledBy128)
{
    struct Sample {
        std::uint8_t stored;
        std::int16_t loaded;
    };
    const Sample table[] = {{0x00, 0}, {0x01, 128}, {0x7F, 16256}, {0x80, 16384}, {0xFF, 32640}};

    std::vector<std::uint8_t> narrow(CHUNK_SAMPLES, 0x40);
    for (std::size_t i = 0; i < std::size(table); ++i)
        narrow[i * 500] = table[i].stored;
    AudioManager store(100, nullWaveBackend());
    load(store, Block().int32(2).raw(narrow.data(), narrow.size())
                    .raw(narrow.data(), narrow.size()).int16(0).int16(3).bytes);

    ASSERT_EQ(store.boardChunkCount(), 1);
    const std::int16_t* first = store.getChunk(0);
    for (std::size_t i = 0; i < std::size(table); ++i)
        EXPECT_EQ(first[i * 500], table[i].loaded) << "byte " << int(table[i].stored);
    EXPECT_EQ(first[1], 0x40 << 7);
    store.selectBoard(3);
    EXPECT_EQ(store.boardChunkCount(), 1);
}

// A count of 0 announces no chunks and no tags: the next value is the file's.
TEST(LoadAudioTest, ZeroCountReadsNothingMore)
{
    AudioManager store(100, nullWaveBackend());
    MemorySource source(Block().int32(0).int32(0x1234567).bytes, true);
    Archive ar(source);
    store.serialize(ar);
    EXPECT_EQ(store.getHighestChunk(), 0);
    EXPECT_EQ(store.boardChunkCount(), 0);
    EXPECT_EQ(ar.readInt32(), 0x1234567);
}

struct RefusalCase {
    const char* name;
    Block block;
    bool tellsSize;
    ArchiveError::Kind kind;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

class LoadRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Capacity 100, so a block of 70 chunks needs buffers beyond the 60 made up
// front. When the length is known, a short block is refused before any of them.
TEST_P(LoadRefusalTest, ThrowsWithoutWritingBeyondTheStore)
{
    const RefusalCase& c = GetParam();
    AudioManager store(100, nullWaveBackend());
    try {
        load(store, c.block.bytes, c.tellsSize);
        FAIL() << "loaded";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(e.kind(), c.kind) << e.what();
    }
    EXPECT_LE(store.getHighestChunk(), store.getCapacity());
    EXPECT_LE(store.getAllocatedChunks(), store.getCapacity());
    if (c.tellsSize) {
        EXPECT_EQ(store.getHighestChunk(), 0);
        EXPECT_EQ(store.getAllocatedChunks(), SPARE_CHUNKS);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, LoadRefusalTest,
    testing::Values(
        RefusalCase{"WideCountBeyondCapacity", Block().int32(-101), true, ArchiveError::Kind::BadData},
        RefusalCase{"NarrowCountBeyondCapacity", Block().int32(101), true, ArchiveError::Kind::BadData},
        RefusalCase{"MostNegativeCount", Block().int32(INT_MIN), true, ArchiveError::Kind::BadData},
        RefusalCase{"ChunksCutShort", Block().int32(-70).chunk(0).chunk(1), true,
                    ArchiveError::Kind::EndOfData},
        RefusalCase{"TagsCutShort", Block().int32(-2).chunk(0).chunk(1).int16(0), true,
                    ArchiveError::Kind::EndOfData},
        RefusalCase{"NarrowChunksCutShort", Block().int32(70).raw(chunkOf(0).data(), 100), true,
                    ArchiveError::Kind::EndOfData},
        RefusalCase{"CutShortOfUnknownLength", Block().int32(-70).chunk(0).chunk(1), false,
                    ArchiveError::Kind::EndOfData}),
    [](const testing::TestParamInfo<RefusalCase>& info) { return info.param.name; });

TEST(LoadAudioTest, RefusalNamesTheClaimedCount)
{
    AudioManager store(10, nullWaveBackend());
    try {
        load(store, Block().int32(-80000).bytes);
        FAIL() << "loaded";
    } catch (const ArchiveError& e) {
        EXPECT_NE(std::string(e.what()).find("80000"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("10"), std::string::npos) << e.what();
    }
}

// Every shorter file is an error, never a crash or a quiet partial load. Cuts
// fall on each byte of the count and of the tag, and all through the chunk.
TEST(LoadAudioTest, EveryCutOfABlockIsRefused)
{
    for (bool tellsSize : {true, false}) {
        for (const auto& full : {Block().int32(-1).chunk(4).int16(0).bytes,
                                 Block().int32(1).raw(chunkOf(4).data(), CHUNK_SAMPLES).int16(0).bytes}) {
            std::vector<std::size_t> cuts = {0, 1, 2, 3, 4, 5, full.size() - 2, full.size() - 1};
            for (std::size_t cut = 6; cut < full.size() - 2; cut += 53)
                cuts.push_back(cut);
            for (std::size_t cut : cuts) {
                AudioManager store(4, nullWaveBackend());
                const std::vector<std::byte> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
                EXPECT_THROW(load(store, part, tellsSize), ArchiveError)
                    << "cut at " << cut << (tellsSize ? "" : ", length unknown");
            }
        }
    }
}

}  // namespace
}  // namespace mirvane
