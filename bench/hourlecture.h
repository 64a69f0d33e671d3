#pragma once

// The lectures the export benchmarks run on: an hour of handwriting with its
// sound on one board or in ten-minute boards, and a dense board (denseboard.h)
// with as long a sound. Sound is a gliding tone, so that the encoders have
// something to do.

#include "audio/audiomanager.h"
#include "audio/nullwavedevice.h"
#include "bench/denseboard.h"
#include "model/headlesshost.h"
#include "model/scribbledoc.h"

#include <cmath>
#include <memory>
#include <vector>

namespace mirvane::bench {

constexpr int HOUR_FRAMES = 36000;

inline HeadlessHost& lectureHost()
{
    static HeadlessHost host;
    return host;
}

inline NullWaveBackend& lectureBackend()
{
    static NullWaveBackend backend;
    return backend;
}

inline std::vector<std::int16_t> chunkFor(int frame)
{
    std::vector<std::int16_t> chunk(CHUNK_SAMPLES);
    for (int i = 0; i < CHUNK_SAMPLES; ++i) {
        const double t = (static_cast<double>(frame) * CHUNK_SAMPLES + i) / 22050;
        chunk[static_cast<std::size_t>(i)] =
            static_cast<std::int16_t>(6000 * std::sin(2 * M_PI * (220 + 30 * std::sin(t / 7)) * t));
    }
    return chunk;
}

inline void addEvent(Board& board, int frame, int kind, int phase, int x, int y)
{
    board.append(makeEvent(frame, kind, phase, x, y, 1 + frame % 9));
}

inline std::unique_ptr<CScribbleDoc> newLecture(int boards)
{
    auto doc = std::make_unique<CScribbleDoc>(lectureHost(), lectureHost(), &lectureBackend());
    doc->onNewDocument();
    doc->boardCount = boards;
    return doc;
}

// An hour on one board, or in ten-minute boards: a stroke growing in two
// frames of three, a line and a circle now and then, the pointer moving every
// second and a board wiped every ten minutes, so the drawing never passes the
// depths below the pointer.
inline std::unique_ptr<CScribbleDoc> hourLecture(int boards)
{
    std::unique_ptr<CScribbleDoc> doc = newLecture(boards);
    AudioManager& audio = *doc->audio;
    const int perBoard = HOUR_FRAMES / boards;
    for (int hourFrame = 0; hourFrame < HOUR_FRAMES; ++hourFrame) {
        const int b = hourFrame / perBoard, f = hourFrame % perBoard;
        if (f == 0)
            audio.selectBoard(b);
        Board& board = doc->boards[static_cast<std::size_t>(b)];
        const std::vector<std::int16_t> chunk = chunkFor(hourFrame);
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), f);
        const int x = 100 + (f * 7) % 1800, y = 100 + (f * 13) % 1300;
        if (f % 3 == 0) {
            addEvent(board, f, EVENTKIND_PEN, EVENTPHASE_DOWN, x, y);
        } else {
            addEvent(board, f, EVENTKIND_PEN, EVENTPHASE_DRAG, x, y);
            addEvent(board, f, EVENTKIND_PEN, EVENTPHASE_DRAG, x + 20, y + 10);
        }
        if (f % 50 == 7) {
            addEvent(board, f, EVENTKIND_LINESTART, EVENTPHASE_DOWN, x, y);
            addEvent(board, f, EVENTKIND_LINE, EVENTPHASE_DOWN, 1900 - x, y);
            addEvent(board, f, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, x + 80, y);
            addEvent(board, f, EVENTKIND_CIRCLE, EVENTPHASE_DOWN, x, y);
        }
        if (f % 10 == 5)
            addEvent(board, f, EVENTKIND_POINTER, EVENTPHASE_DRAG, x, y);
        if (f % 6000 == 5999) {
            addEvent(board, f, EVENTKIND_ANCHOR, EVENTPHASE_DOWN, 0, 0);
            addEvent(board, f, EVENTKIND_ERASE, EVENTPHASE_DOWN, 1999, 1499);
        }
    }
    return doc;
}

// One board of dense handwriting, so many minutes of it, with its sound.
inline std::unique_ptr<CScribbleDoc> denseLecture(int minutes)
{
    std::unique_ptr<CScribbleDoc> doc = newLecture(1);
    fillDenseBoard(doc->boards[0], minutes);
    AudioManager& audio = *doc->audio;
    audio.selectBoard(0);
    for (int f = 0; f < DENSE_FRAMES * minutes; ++f) {
        const std::vector<std::int16_t> chunk = chunkFor(f);
        audio.serviceBuffers();
        audio.processChunk(chunk.data(), f);
    }
    return doc;
}

}  // namespace mirvane::bench
