#pragma once

// The sound of one lecture: a flat sequence of 0.1 s chunks over all boards,
// each tagged with its board. The current board's chunks are always the tail,
// so its frame f is slot segmentBase + f and recording only appends.
//
// Threads: every operation runs on the interface thread, except processChunk,
// which the recorder calls on the wave-in device's thread while recording.

#include "audio/audioconstants.h"
#include "audio/sampleprocessor.h"
#include "audio/sampleprovider.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace mirvane {

class Archive;
class WaveBackend;
class WavePlayer;
class WaveRecorder;

class AudioManager : public SampleProcessor, public SampleProvider {
public:
    enum class LostDevice { None, Microphone, Speaker };

    // Uses the process's wave backend (see wavebackend.h).
    explicit AudioManager(int capacity);
    AudioManager(int capacity, WaveBackend& backend);
    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    // Device thread while recording; interface thread when loading.
    void processChunk(const std::int16_t* samples, int index) override;
    const std::int16_t* getChunk(int index) override;

    void setState(int newState, int startChunk);
    int getCurrentBoard() const { return currentBoard; }
    void selectBoard(int board);
    void swapBoardTags(int a, int b);
    int getPosition() const;
    void serviceBuffers();
    // Refused (false, nothing changed) when newCount is negative or beyond the
    // board's end, and while recording.
    bool truncate(int newCount);
    int boardChunkCount() const;
    // Storing writes the audio block; loading (into a fresh store) reads it and
    // throws ArchiveError when the block cannot be taken.
    void serialize(Archive& ar);
    // Loading for those who need only each board's length: reads the block
    // as serialize does, with the same checks and errors, but passes over the
    // samples. The store then holds no sample buffers at all: every chunk
    // sounds as silence, nothing is recorded, and it cannot be stored.
    void readCounts(Archive& ar);
    bool holdsSamples() const { return holdsSamples_; }

    // Read-only views for the document, tests and tools.
    int getState() const { return state; }
    int getCapacity() const { return capacity; }
    int getAllocatedChunks() const { return allocatedChunks.load(std::memory_order_acquire); }
    int getHighestChunk() const { return highestChunk.load(std::memory_order_acquire); }
    int getSegmentBase() const { return segmentBase; }
    // Slots the last storing serialize wrote: recording may have added more since.
    int getStoredChunks() const { return storedChunks; }
    std::int16_t chunkBoardTag(int slot) const { return chunkBoardTags[slot]; }
    const std::int16_t* slotSamples(int slot) const { return chunks[slot]; }
    const std::int16_t* silence() const { return silenceChunk; }
    // The device that serviceBuffers found gone while it ran (its stream
    // broke or it went quiet): the state still says recording or playing
    // until the transport is stopped. Kept after that stop, for whoever tells
    // the lecturer, until the next start or a stop asked while nothing runs.
    LostDevice lostDevice() const { return lostDevice_; }
    WavePlayer& wavePlayer() { return *player; }
    WaveRecorder& waveRecorder() { return *recorder; }

private:
    void allocateChunk();
    // Keeps spare buffers ready beyond the recorded length.
    void allocateAhead(int spare);
    void allocateBeyond(int highest, int spare);
    // processChunk's work on raw bytes, so that loading can hand over chunks
    // straight from the archive's buffer, which need not be 2-byte aligned.
    void storeChunk(const void* samples, int index);
    void store(Archive& ar);
    void load(Archive& ar, bool keepSamples);
    void readWideChunks(Archive& ar, int count);
    // Brings each board's chunks of the first count slots together, in order.
    void groupByBoard(int count);

    int state = AUDIOSTATE_STOP;
    int capacity;
    // Written by serviceBuffers after the new pointer is in place; read by
    // processChunk on the device thread (release/acquire pair).
    std::atomic<int> allocatedChunks{0};
    // Written by processChunk after the chunk's samples and tag are in place;
    // read by the interface thread (boardChunkCount, storing during recording).
    std::atomic<int> highestChunk{0};
    int segmentBase = 0;
    int storedChunks = 0;
    bool holdsSamples_ = true;
    struct FreeDeleter {
        void operator()(void* p) const noexcept { std::free(p); }
    };
    std::unique_ptr<std::int16_t*[], FreeDeleter> chunks;
    std::unique_ptr<std::int16_t*[]> scratchChunks;
    std::unique_ptr<std::int16_t[]> chunkBoardTags;
    std::unique_ptr<std::int16_t[]> scratchTags;
    int currentBoard = 0;
    LostDevice lostDevice_ = LostDevice::None;
    std::unique_ptr<WavePlayer> player;
    std::unique_ptr<WaveRecorder> recorder;
    std::int16_t silenceChunk[CHUNK_SAMPLES] = {};
};

}  // namespace mirvane
