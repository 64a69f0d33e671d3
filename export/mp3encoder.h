#pragma once

// LAME set up as the movie's sound stream is (32 kbit/s constant bit rate,
// mono from the 22050 Hz recording, quality 5, no VBR header), for the
// exports that want the same sound as one MP3 stream of their own.

#include <cstdint>
#include <vector>

struct lame_global_struct;

namespace mirvane {

class Mp3Encoder {
public:
    Mp3Encoder();
    ~Mp3Encoder();
    Mp3Encoder(const Mp3Encoder&) = delete;
    Mp3Encoder& operator=(const Mp3Encoder&) = delete;

    // Encodes 16-bit mono samples and appends what LAME gave back to out.
    void encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out);
    // Appends the samples LAME still holds, padded to a whole MP3 frame.
    void flush(std::vector<std::uint8_t>& out);
    // Samples between an input sample and the same sample in the decoded
    // stream: LAME's own delay plus the decoder's filter bank.
    int decodedDelay() const;

private:
    lame_global_struct* lame_ = nullptr;
};

}  // namespace mirvane
