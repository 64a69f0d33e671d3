#pragma once

// The sound stream: the lecture's 22050 Hz 16-bit mono chunks converted to
// the encoder's sample format and rate, and cut into the encoder's frames,
// on the thread that writes the stream.

#include "export/video/trackencoder.h"

#include <cstdint>

struct AVAudioFifo;
struct SwrContext;

namespace mirvane {

class SoundTrack {
public:
    SoundTrack() = default;
    ~SoundTrack();
    SoundTrack(const SoundTrack&) = delete;
    SoundTrack& operator=(const SoundTrack&) = delete;

    bool open(AVFormatContext* file, std::mutex& muxing, const VideoCodecs& codecs, QString* error);
    // The lecture's samples, in order.
    bool write(std::span<const std::int16_t> samples, QString* error);
    // What the resampler and the last short frame still hold, then the encoder's tail.
    bool finish(QString* error);

private:
    bool convert(const std::int16_t* samples, int count, QString* error);
    bool encodeFrames(bool last, QString* error);

    TrackEncoder encoder_;
    SwrContext* resampler_ = nullptr;
    AVAudioFifo* fifo_ = nullptr;
    AVFrame* frame_ = nullptr;
    std::uint8_t* converted_ = nullptr;  // one converted chunk (mono: one plane), reused
    int capacity_ = 0;
    int frameSamples_ = 0;
    long long next_ = 0;
};

}  // namespace mirvane
