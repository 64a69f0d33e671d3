#pragma once

// Cuts an MP3 stream into the sound blocks of a movie's frames. Each block
// holds whole frames: those that end by the end of its movie frame, as the
// stream plays with its latency. SampleCount is the samples they hold and
// SeekSamples how far into the block's first frame the movie frame's sound
// starts, so that a player can begin at any block.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mirvane {

struct Mp3FrameHeader {
    int bytes = 0;    // the whole frame, header included
    int samples = 0;  // per channel
};

// The frame whose header starts at data, or bytes 0 when it is not one.
Mp3FrameHeader readMp3FrameHeader(const std::uint8_t* data, std::size_t size);

// The length of the leading whole frames of the stream that hold `samples`
// samples; the stream must have them, and a frame must end there.
std::size_t mp3BytesHolding(const std::uint8_t* stream, std::size_t size, long long samples);

class Mp3BlockCutter {
public:
    // samplesPerBlock: one movie frame's samples; latency: decoded samples
    // before the stream's first input sample.
    Mp3BlockCutter(int samplesPerBlock, int latency) : perBlock_(samplesPerBlock), latency_(latency) {}

    int latency() const { return latency_; }
    // More of the stream: whole frames are taken as they complete.
    void append(const std::uint8_t* data, std::size_t size);
    // The stream has ended: every block can be cut.
    void finish() { finished_ = true; }

    // The body of the next block (SampleCount, SeekSamples, frames) into
    // *body, or false while frames it must hold may still come. The movie's
    // last block, once the stream has ended, also takes the frames that begin
    // before its end, so the sound lasts as long as the movie.
    bool cutNext(std::vector<std::uint8_t>* body, bool lastBlock = false);
    int nextBlock() const { return block_; }

private:
    struct Frame {
        std::size_t offset;
        int bytes;
        int samples;
    };
    void takeFrames();

    int perBlock_;
    int latency_;
    std::vector<std::uint8_t> bytes_;  // from the first frame not yet in a block
    std::size_t parsed_ = 0;           // bytes_ up to here are in frames_
    std::vector<Frame> frames_;        // whole frames not yet in a block, in order
    std::size_t next_ = 0;             // frames_[next_] is the next one to place
    long long position_ = 0;           // decoded sample where frames_[next_] starts
    int block_ = 0;
    bool finished_ = false;
};

}  // namespace mirvane
