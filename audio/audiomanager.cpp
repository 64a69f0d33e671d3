#include "audio/audiomanager.h"

#include "audio/archive.h"
#include "audio/wavebackend.h"
#include "audio/waveplayer.h"
#include "audio/waverecorder.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace mirvane {

static_assert(std::endian::native == std::endian::little,
              "chunks and tags are stored in the file as they lie in memory");
static_assert(CHUNK_BYTES == CHUNK_SAMPLES * sizeof(std::int16_t));
// The pointer slots are published to the device thread through atomic_ref.
static_assert(std::atomic_ref<std::int16_t*>::required_alignment <= alignof(std::int16_t*));
static_assert(std::atomic_ref<std::int16_t*>::is_always_lock_free);

namespace {

// Tags are scanned in blocks whose test the compiler can vectorise; switching
// boards at full capacity passes over 72000 of them.
constexpr int TAG_BLOCK = 64;

bool blockHas(const std::int16_t* tags, std::int16_t board)
{
    // An all-ones lane per match, or-ed in the tags' own width: the form the
    // vectoriser turns into packed compares.
    std::int16_t hits = 0;
    for (int i = 0; i < TAG_BLOCK; ++i)
        hits |= static_cast<std::int16_t>(-(tags[i] == board));
    return hits != 0;
}

// Lowest slot in [0, end) tagged board, or end.
int firstTagged(const std::int16_t* tags, int end, std::int16_t board)
{
    int i = 0;
    while (end - i >= TAG_BLOCK && !blockHas(tags + i, board))
        i += TAG_BLOCK;
    while (i < end && tags[i] != board)
        ++i;
    return i;
}

// Highest slot in [begin, end) tagged board; one such slot must exist.
int lastTagged(const std::int16_t* tags, int begin, int end, std::int16_t board)
{
    int i = end;
    while (i - begin >= TAG_BLOCK && !blockHas(tags + i - TAG_BLOCK, board))
        i -= TAG_BLOCK;
    do
        --i;
    while (tags[i] != board);
    return i;
}

// Turns [a: n entries][b: rest entries] into [b][a]. Only the shorter run goes
// through the scratch array, so the cost stays near one move of the range.
template <typename T>
void swapAdjacentRuns(T* base, int n, int rest, T* scratch)
{
    if (n <= rest) {
        std::memcpy(scratch, base, sizeof(T) * n);
        std::memmove(base, base + n, sizeof(T) * rest);
        std::memcpy(base + rest, scratch, sizeof(T) * n);
    } else {
        std::memcpy(scratch, base + n, sizeof(T) * rest);
        std::memmove(base + rest, base, sizeof(T) * n);
        std::memcpy(base, scratch, sizeof(T) * rest);
    }
}

}  // namespace

AudioManager::AudioManager(int capacity) : AudioManager(capacity, defaultWaveBackend()) {}

AudioManager::AudioManager(int chunkCapacity, WaveBackend& backend) : capacity(chunkCapacity)
{
    if (chunkCapacity < 0)
        throw std::invalid_argument("AudioManager: negative capacity");
    // Zeroed by calloc, whose fresh pages are zero already: a new lecture's
    // room for two hours is not all written before its window first shows.
    chunks.reset(static_cast<std::int16_t**>(std::calloc(std::max(capacity, 1), sizeof(std::int16_t*))));
    if (!chunks)
        throw std::bad_alloc();
    scratchChunks = std::make_unique_for_overwrite<std::int16_t*[]>(capacity);
    chunkBoardTags = std::make_unique_for_overwrite<std::int16_t[]>(capacity);
    scratchTags = std::make_unique_for_overwrite<std::int16_t[]>(capacity);
    std::fill_n(chunkBoardTags.get(), capacity, static_cast<std::int16_t>(AUDIOTAG_NONE));
    const int spare = std::min(SPARE_CHUNKS, capacity);
    for (int i = 0; i < spare; ++i)
        allocateChunk();
    player = std::make_unique<WavePlayer>(WAVE_BUFFER_COUNT, CHUNK_BYTES,
                                          static_cast<SampleProvider&>(*this), backend);
    recorder = std::make_unique<WaveRecorder>(WAVE_BUFFER_COUNT, CHUNK_BYTES,
                                              static_cast<SampleProcessor&>(*this), backend);
}

AudioManager::~AudioManager()
{
    setState(AUDIOSTATE_STOP, 0);
    player.reset();
    recorder.reset();
    const int allocated = allocatedChunks.load(std::memory_order_relaxed);
    for (int i = 0; i < allocated; ++i)
        delete[] chunks[i];
}

// Interface thread. The only writer of allocatedChunks and of the pointer slots
// at and above it.
void AudioManager::allocateChunk()
{
    const int slot = allocatedChunks.load(std::memory_order_relaxed);
    auto* buffer = new std::int16_t[CHUNK_SAMPLES];
    // Release on both: processChunk acquires the count and then the pointer,
    // so it sees the pointer of every slot below the count it read.
    std::atomic_ref<std::int16_t*>(chunks[slot]).store(buffer, std::memory_order_release);
    allocatedChunks.store(slot + 1, std::memory_order_release);
}

// Device thread while recording; interface thread when loading.
void AudioManager::processChunk(const std::int16_t* samples, int index)
{
    storeChunk(samples, index);
}

// Device thread while recording; interface thread when loading. segmentBase,
// currentBoard and the slots at and above highestChunk change only while no
// device runs, and the device's start orders those writes before this call.
void AudioManager::storeChunk(const void* samples, int index)
{
    // Acquire: pairs with allocateChunk's release of the count.
    const int allocated = allocatedChunks.load(std::memory_order_acquire);
    if (index < 0 || index >= allocated - segmentBase)
        return;
    const int slot = segmentBase + index;
    // Relaxed: while a device runs this thread is the only writer.
    const int highest = highestChunk.load(std::memory_order_relaxed);
    const auto tag = static_cast<std::int16_t>(currentBoard);
    // A caller that skips frames must not expose whatever the skipped buffers
    // held; they become silence of this board.
    for (int gap = highest; gap < slot; ++gap) {
        std::memset(std::atomic_ref<std::int16_t*>(chunks[gap]).load(std::memory_order_acquire),
                    0, CHUNK_BYTES);
        chunkBoardTags[gap] = tag;
    }
    chunkBoardTags[slot] = tag;
    // Acquire: pairs with allocateChunk's release of this pointer.
    std::int16_t* buffer = std::atomic_ref<std::int16_t*>(chunks[slot]).load(std::memory_order_acquire);
    std::memcpy(buffer, samples, CHUNK_BYTES);
    // Release, and only now: a save running on the interface thread reads
    // every slot below the value it acquires, so the samples and the tag must
    // be complete before the slot counts.
    if (slot >= highest)
        highestChunk.store(slot + 1, std::memory_order_release);
}

// Interface thread.
const std::int16_t* AudioManager::getChunk(int index)
{
    // Acquire: pairs with storeChunk's release, so the chunk handed out is
    // complete even if someone reads while recording.
    const int highest = highestChunk.load(std::memory_order_acquire);
    if (index < 0 || index >= highest - segmentBase || !holdsSamples_)
        return silenceChunk;
    return chunks[segmentBase + index];
}

// Interface thread.
void AudioManager::setState(int newState, int startChunk)
{
    if (newState != AUDIOSTATE_STOP && newState != AUDIOSTATE_PLAY && newState != AUDIOSTATE_RECORD)
        return;
    // The stop of a lost device keeps the news of it; R, P and S after that end it.
    if (newState != AUDIOSTATE_STOP || state == AUDIOSTATE_STOP)
        lostDevice_ = LostDevice::None;
    if (newState != AUDIOSTATE_STOP && state != AUDIOSTATE_STOP)
        setState(AUDIOSTATE_STOP, 0);
    if (state == AUDIOSTATE_STOP) {
        // A device that fails to open is not an error here: the state follows
        // the request and the position simply stands still.
        if (newState == AUDIOSTATE_PLAY)
            player->start(startChunk);
        else if (newState == AUDIOSTATE_RECORD)
            recorder->start(startChunk);
    } else if (state == AUDIOSTATE_PLAY) {
        player->stop();
    } else {
        recorder->stop();
    }
    state = newState;
}

// Interface thread. Moves pointers and tags only, through the scratch arrays,
// so that the board's chunks become the tail; never allocates.
void AudioManager::selectBoard(int board)
{
    currentBoard = board;
    if (state != AUDIOSTATE_STOP)
        setState(AUDIOSTATE_STOP, 0);
    assert(state == AUDIOSTATE_STOP && "state == AUDIOSTATE_STOP");
    // Relaxed: no device runs, so nothing else writes the store.
    const int highest = highestChunk.load(std::memory_order_relaxed);
    // A number outside the tag range cannot match a 16-bit tag.
    if (board < std::numeric_limits<std::int16_t>::min()
        || board > std::numeric_limits<std::int16_t>::max()) {
        segmentBase = highest;
        return;
    }
    const auto tag = static_cast<std::int16_t>(board);
    std::int16_t* tags = chunkBoardTags.get();
    const int first = firstTagged(tags, highest, tag);
    if (first == highest) {
        segmentBase = highest;
        return;
    }
    const int last = lastTagged(tags, first, highest, tag);
    const int n = last - first + 1;
    const int rest = highest - 1 - last;
    segmentBase = highest - n;
    if (rest == 0)
        return;
    swapAdjacentRuns(chunks.get() + first, n, rest, scratchChunks.get());
    swapAdjacentRuns(tags + first, n, rest, scratchTags.get());
}

// Interface thread, no device running.
void AudioManager::swapBoardTags(int a, int b)
{
    const int highest = highestChunk.load(std::memory_order_relaxed);
    const auto tagA = static_cast<std::int16_t>(a);
    const auto tagB = static_cast<std::int16_t>(b);
    for (int i = 0; i < highest; ++i) {
        if (chunkBoardTags[i] == a)
            chunkBoardTags[i] = tagB;
        else if (chunkBoardTags[i] == b)
            chunkBoardTags[i] = tagA;
    }
}

// Interface thread.
int AudioManager::getPosition() const
{
    if (state == AUDIOSTATE_PLAY)
        return player->getNextChunk() - WAVE_BUFFER_COUNT;
    if (state == AUDIOSTATE_RECORD)
        return recorder->getNextChunk();
    return -1;
}

// Interface thread.
void AudioManager::allocateAhead(int spare)
{
    // Relaxed: this thread is the only writer of allocatedChunks, and the
    // recorded length is only compared here, nothing is read through it.
    allocateBeyond(highestChunk.load(std::memory_order_relaxed), spare);
}

// Interface thread.
void AudioManager::allocateBeyond(int highest, int spare)
{
    // A store without samples has its chunks' slots but no buffers for
    // them: fresh buffers there would sound as whatever memory held.
    if (!holdsSamples_)
        return;
    while (highest + spare >= allocatedChunks.load(std::memory_order_relaxed)
           && allocatedChunks.load(std::memory_order_relaxed) < capacity)
        allocateChunk();
}

// Interface thread, at every tick.
void AudioManager::serviceBuffers()
{
    if (state == AUDIOSTATE_RECORD) {
        // While one pass goes over the ring, a buffer the device fills can be
        // handed back and filled again before the pass ends: the pass may see
        // the whole ring delivered twice beyond the length read here.
        allocateAhead(SPARE_CHUNKS + WAVE_BUFFER_COUNT);
        recorder->requeueDone();
        if (recorder->wasLost())
            lostDevice_ = LostDevice::Microphone;
        // And a whole ring beyond the length as it is now before the next tick.
        allocateAhead(SPARE_CHUNKS);
        return;
    }
    allocateAhead(SPARE_CHUNKS);
    if (state == AUDIOSTATE_PLAY) {
        player->refillDone();
        if (player->wasLost())
            lostDevice_ = LostDevice::Speaker;
    }
}

// Interface thread. Refused while recording: the device thread writes tags.
bool AudioManager::truncate(int newCount)
{
    if (newCount < 0 || state == AUDIOSTATE_RECORD)
        return false;
    const int highest = highestChunk.load(std::memory_order_relaxed);
    if (newCount > highest - segmentBase)
        return false;  // "new_highest_chunk <= highestChunk"
    const int newHighest = segmentBase + newCount;
    highestChunk.store(newHighest, std::memory_order_relaxed);
    std::fill(chunkBoardTags.get() + newHighest, chunkBoardTags.get() + capacity,
              static_cast<std::int16_t>(AUDIOTAG_NONE));
    return true;
}

// Interface thread, also while recording.
int AudioManager::boardChunkCount() const
{
    // Relaxed: a length for display and stamping; no data is read through it.
    return highestChunk.load(std::memory_order_relaxed) - segmentBase;
}

// Interface thread.
void AudioManager::serialize(Archive& ar)
{
    if (ar.isStoring())
        store(ar);
    else
        load(ar, true);
}

// Interface thread, into a fresh store.
void AudioManager::readCounts(Archive& ar)
{
    load(ar, false);
}

// Interface thread; recording may go on meanwhile. Only slots below the length
// taken at the start are written, and recording never touches those again.
void AudioManager::store(Archive& ar)
{
    // Acquire: pairs with storeChunk's release, so every chunk and tag below
    // this length is complete.
    if (!holdsSamples_)
        throw std::logic_error("AudioManager: a store read without its samples cannot be written");
    const int count = highestChunk.load(std::memory_order_acquire);
    storedChunks = count;
    ar.writeInt32(-count);
    for (int i = 0; i < count; ++i)
        ar.writeBytes(chunks[i], CHUNK_BYTES);
    ar.writeBytes(chunkBoardTags.get(), sizeof(std::int16_t) * static_cast<std::size_t>(count));
}

// Interface thread, into a store whose devices are stopped. Everything is
// checked before the first buffer is allocated; a throw later on may leave the
// store partly filled, and the caller discards it.
void AudioManager::load(Archive& ar, bool keepSamples)
{
    const std::int32_t stored = ar.readInt32();
    // A negative count announces 16-bit chunks; older files held 8-bit ones.
    const bool wide = stored < 0;
    const std::int64_t n = wide ? -static_cast<std::int64_t>(stored) : stored;
    if (n > capacity)
        throw ArchiveError(ArchiveError::Kind::BadData,
                           "the sound claims " + std::to_string(n) + " chunks, more than the "
                               + std::to_string(capacity) + " a lecture holds");
    const std::int64_t chunkBytes = wide ? CHUNK_BYTES : CHUNK_SAMPLES;
    const std::int64_t needed = n * (chunkBytes + static_cast<std::int64_t>(sizeof(std::int16_t)));
    const std::int64_t left = ar.remaining();
    if (left >= 0 && left < needed)
        throw ArchiveError(ArchiveError::Kind::EndOfData,
                           "the sound is cut short: " + std::to_string(n) + " chunks need "
                               + std::to_string(needed) + " bytes, " + std::to_string(left)
                               + " are left");

    setState(AUDIOSTATE_STOP, 0);
    currentBoard = 0;
    segmentBase = 0;
    highestChunk.store(0, std::memory_order_relaxed);
    std::fill_n(chunkBoardTags.get(), capacity, static_cast<std::int16_t>(AUDIOTAG_NONE));

    const int count = static_cast<int>(n);
    if (!keepSamples) {
        ar.skip(n * chunkBytes);
        // The buffers made up front go too: the slots' pointers move with
        // their tags, and no slot may own one.
        const int allocated = allocatedChunks.load(std::memory_order_relaxed);
        for (int i = 0; i < allocated; ++i) {
            delete[] chunks[i];
            chunks[i] = nullptr;
        }
        allocatedChunks.store(0, std::memory_order_relaxed);
        holdsSamples_ = false;
        highestChunk.store(count, std::memory_order_relaxed);
    } else if (wide) {
        readWideChunks(ar, count);
    } else {
        std::int16_t samples[CHUNK_SAMPLES];
        for (int i = 0; i < count; ++i) {
            serviceBuffers();
            const auto* bytes = reinterpret_cast<const unsigned char*>(ar.readView(CHUNK_SAMPLES));
            for (int s = 0; s < CHUNK_SAMPLES; ++s)
                samples[s] = static_cast<std::int16_t>(bytes[s] << 7);
            storeChunk(samples, i);
        }
    }
    ar.readBytes(chunkBoardTags.get(), sizeof(std::int16_t) * static_cast<std::size_t>(count));
    groupByBoard(count);
    selectBoard(0);
}

// Interface thread, while loading: straight from the source into the
// chunks' own buffers, in batches, so that a count the data does not back
// costs no more buffers than the data that arrives. Ends with the buffers
// that a chunk-by-chunk load with serviceBuffers would have made.
void AudioManager::readWideChunks(Archive& ar, int count)
{
    constexpr int BATCH = 256;
    const auto tag = static_cast<std::int16_t>(currentBoard);
    void* into[BATCH];
    for (int at = 0; at < count; at += BATCH) {
        const int end = std::min(count, at + BATCH);
        allocateBeyond(end - 1, SPARE_CHUNKS);
        std::copy(chunks.get() + at, chunks.get() + end, into);
        ar.readRuns(into, static_cast<std::size_t>(end - at), CHUNK_BYTES);
        std::fill(chunkBoardTags.get() + at, chunkBoardTags.get() + end, tag);
        highestChunk.store(end, std::memory_order_relaxed);
    }
}

// Interface thread, while loading. Selecting a board moves one run of its
// tag, so a damaged or foreign file whose tags interleave (0 1 0 1) would
// hand a board the other boards' chunks between its own. A stable counting
// pass brings each board's chunks together in their order, the boards in the
// order they first appear: a file that is already grouped stays as it is.
void AudioManager::groupByBoard(int count)
{
    constexpr std::size_t TAG_VALUES = std::size_t{1} << 16;
    const auto key = [](std::int16_t tag) { return static_cast<std::uint16_t>(tag); };
    std::int16_t* tags = chunkBoardTags.get();
    std::vector<int> next(TAG_VALUES, 0);
    std::vector<std::int16_t> order;
    int runs = 0;
    for (int i = 0; i < count; ++i) {
        if (i == 0 || tags[i] != tags[i - 1])
            ++runs;
        if (next[key(tags[i])]++ == 0)
            order.push_back(tags[i]);
    }
    if (runs == static_cast<int>(order.size()))
        return;
    // From counts to where each board's run starts.
    int start = 0;
    for (const std::int16_t tag : order) {
        const int n = next[key(tag)];
        next[key(tag)] = start;
        start += n;
    }
    for (int i = 0; i < count; ++i) {
        const int to = next[key(tags[i])]++;
        scratchChunks[to] = chunks[i];
        scratchTags[to] = tags[i];
    }
    std::copy_n(scratchChunks.get(), count, chunks.get());
    std::copy_n(scratchTags.get(), count, tags);
}

}  // namespace mirvane
