#pragma once

// A lecture's sound as one MP3 stream with the movie's settings, fed a frame
// at a time on one thread and taken back as it is ready: the Flash movie cuts
// it into its frames' blocks, the web page keeps it whole.
//
// With more than one job the stream is encoded in segments on worker threads
// (encoderpool.h), cut where one encoder's frames still come out as they
// would from a single one; such a stream sounds the same but its MP3 bytes
// differ from one encoder's, and are the same for any number of jobs above one.

#include <cstdint>
#include <memory>
#include <vector>

struct lame_global_struct;

namespace mirvane {

class EncoderPool;
class Mp3Encoder;

class Mp3Stream {
public:
    // jobs: encoders at once, and never more than there are segments; 0 takes
    // one per core this thread may run on (usablecores.h). With 1, or when no
    // thread is to be had, the calling thread encodes with one encoder.
    explicit Mp3Stream(int jobs);
    ~Mp3Stream();  // stops the workers; what they had is dropped
    Mp3Stream(const Mp3Stream&) = delete;
    Mp3Stream& operator=(const Mp3Stream&) = delete;

    // Decoded samples before the stream's first input sample.
    int latency() const { return latency_; }
    // The one encoder of a stream encoded here, else null.
    lame_global_struct* serialEncoder() const;

    // More samples; appends to out what of the stream is ready (possibly nothing).
    void encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out);
    // The sound has ended: appends the rest of the stream, once the workers have it.
    void finish(std::vector<std::uint8_t>& out);
    // The same in parts, for a caller with work of its own while the workers
    // end: endSound appends what is ready at once, and each awaitMore the
    // next part, false once the stream has all been taken.
    void endSound(std::vector<std::uint8_t>& out);
    bool awaitMore(std::vector<std::uint8_t>& out);

private:
    void feedSegments(const std::int16_t* samples, int count);
    void takeFinishedSegments(std::vector<std::uint8_t>& out);

    std::unique_ptr<Mp3Encoder> encoder_;  // one job
    std::unique_ptr<EncoderPool> pool_;    // more
    int latency_ = 0;
    std::vector<std::uint8_t> segment_;  // reused for every finished segment
    // Where the open segment's kept stream starts, how far the stream is fed
    // and how many samples of exact silence end it; where the sound is cut
    // while the new encoder already runs and the old one has not yet closed,
    // or -1.
    long long segmentStart_ = 0;
    long long fed_ = 0;
    long long silent_ = 0;
    long long soundCut_ = -1;
};

}  // namespace mirvane
