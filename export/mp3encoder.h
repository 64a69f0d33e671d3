#pragma once

// LAME with the movie's settings: 22050 Hz in, constant 32 kbit/s mono out.
// One encoder is one MP3 stream; it may live on any one thread at a time.

#include <QString>

#include <cstdint>
#include <vector>

struct lame_global_struct;

namespace mirvane {

// The synthesis filter bank of every standard MP3 decoder puts this many
// samples before what the encoder delivered.
constexpr int MP3_DECODER_DELAY = 529;

class Mp3Encoder {
public:
    // LAME is loaded by the first encoder; whether it can be, and *error why not.
    static bool loadable(QString* error);

    Mp3Encoder();
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Appends what LAME gives for the samples (possibly nothing) to out.
    void encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out);
    // Pushes out the samples LAME still holds, padded with silence to a whole frame.
    void flush(std::vector<std::uint8_t>& out);
    // Decoded samples before the first input sample: LAME's own delay and the decoder's.
    int latency() const;
    lame_global_struct* handle() const { return lame_; }

private:
    lame_global_struct* lame_ = nullptr;
};

}  // namespace mirvane
