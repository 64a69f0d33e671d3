#pragma once

namespace mirvane {

constexpr int CHUNK_SAMPLES = 2205;  // 0.1 s at 22050 Hz
constexpr int CHUNK_BYTES = 4410;
constexpr int SPARE_CHUNKS = 60;     // buffers kept allocated ahead of the sound
constexpr int AUDIOTAG_NONE = 32000;
constexpr int WAVE_BUFFER_COUNT = 40;
constexpr int LECTURE_CHUNK_CAPACITY = 72000;  // 7200 s over all boards

constexpr int AUDIOSTATE_STOP = 0;
constexpr int AUDIOSTATE_PLAY = 1;
constexpr int AUDIOSTATE_RECORD = 2;

}  // namespace mirvane
