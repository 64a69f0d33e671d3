#pragma once

// What the lecturer is told about the microphone, worked out once per
// heartbeat tick from the store: the peak of the chunks recorded since the
// previous tick, a warning after 3 s of digital silence, a warning that
// stays after a recording whose input did not open, and one that stays after
// a recording or playback whose device went away while it ran.
//
// Threads: interface thread only. It reads only chunks below the store's
// recorded length, which the device thread publishes with release once they
// are complete and never writes again.

#include <cstdint>

namespace mirvane {

class AudioManager;

class InputLevel {
public:
    enum class Show {
        Nothing,       // not recording
        Level,         // recording: peak() is the level
        NoMicrophone,  // the last recording's input did not open
        Silent,        // recording, but only zero samples for SILENT_CHUNKS chunks
        MicrophoneLost,  // the input went away while recording (AudioManager::lostDevice)
        SpeakerLost,     // the output went away while playing
    };

    // 3 s of chunks whose samples are all zero: no real microphone, however
    // quiet the room, delivers that, but a muted or unplugged input does.
    static constexpr int SILENT_CHUNKS = 30;
    // Bottom of the meter's scale in dB below full scale; a 16-bit input's
    // noise lies about there, so anything that shows is sound.
    static constexpr int FLOOR_DB = -60;
    static constexpr int FULL_SCALE = 32768;

    // Once per tick, for the lecture whose tick just ran.
    void update(AudioManager& audio);
    // No lecture ticks any more.
    void reset();

    Show show() const { return show_; }
    // Largest absolute sample of the chunks that came in since the previous
    // tick, 0..FULL_SCALE. A tick without a new chunk (ticks are 75 ms,
    // chunks 100 ms) keeps the last value, so the meter does not flicker.
    int peak() const { return peak_; }
    // Chunks in a row, up to the newest, whose samples are all zero.
    int silentRun() const { return silentRun_; }

    // The meter's scale: decibels below full scale, FLOOR_DB..0, so that
    // speech (about -30 to -10 dB) moves the bar over its upper half instead of
    // hiding in its bottom tenth as it would on a linear scale.
    static int decibels(int peak);
    // Largest absolute value in one chunk, 0..FULL_SCALE.
    static int chunkPeak(const std::int16_t* samples);

private:
    void clearRecording();

    const AudioManager* store_ = nullptr;
    // The newest recorder start already acted on (see WaveRecorder::StartRecord).
    unsigned seenStart_ = 0;
    bool noMicrophone_ = false;
    bool tracking_ = false;  // following a running recording
    int nextSlot_ = 0;       // store slot of the first chunk not looked at yet
    int peak_ = 0;
    int silentRun_ = 0;
    Show show_ = Show::Nothing;
};

}  // namespace mirvane
