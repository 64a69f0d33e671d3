#pragma once

#include "audio/audiomanager.h"

#include <vector>

namespace mirvane::test {

// Appends n chunks of the constant sample `value` to a board's sound.
inline void addSound(AudioManager& audio, int board, int n, std::int16_t value)
{
    audio.selectBoard(board);
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES, value);
    for (int i = 0; i < n; ++i) {
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), audio.boardChunkCount());
    }
}

// The first sample of every frame of a board, in frame order.
inline std::vector<std::int16_t> soundOf(AudioManager& audio, int board)
{
    audio.selectBoard(board);
    std::vector<std::int16_t> firsts;
    for (int f = 0; f < audio.boardChunkCount(); ++f)
        firsts.push_back(audio.getChunk(f)[0]);
    return firsts;
}

}  // namespace mirvane::test
