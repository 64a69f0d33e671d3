// Segments of a parallel stream: a new one starts in a pause (a stretch of
// exact silence such as the one between boards) at a frame boundary of the
// stream, so that its encoder's latency falls on silence and its frames sit
// where one encoder would have put them.
//
// A long stretch without such a pause is cut inside the sound as well, at
// fixed distances from its segment's start. The new encoder starts some
// frames before the cut on the real samples and those frames are dropped;
// the old one goes on a little past the cut, so that what it keeps saw the
// samples after it. LAME's frames do not depend on how long it has run once
// its state has settled, except for the padding of a byte it adds now and
// then in a fixed cycle of 49 frames at our rate; cuts and pre-rolls are
// whole cycles, so the frames after a cut are those one encoder makes.

#include "export/mp3stream.h"

#include "export/encoderpool.h"
#include "export/mp3encoder.h"
#include "export/usablecores.h"


namespace mirvane {

namespace {

constexpr int MP3_FRAME_SAMPLES = 576;  // MPEG-2 Layer III
// A segment is worth its encoder from a second on.
constexpr long long MIN_SEGMENT_SAMPLES = 22050;
// LAME pads a frame with a byte on a cycle of this many frames at 22050 Hz
// and 32 kbit/s (10800 / 22050 of a byte per frame).
constexpr long long PADDING_CYCLE = 49 * MP3_FRAME_SAMPLES;
// A cut inside the sound every 51.2 s of a segment: short enough for the
// workers to share one long board, long enough that the overlap costs little.
constexpr long long SOUND_CUT_SAMPLES = 40 * PADDING_CYCLE;
// How far before its cut a new encoder starts. Measured on tones, noise and
// speech-like bursts at levels from a whisper to full scale: three frames
// settle loud sound, but quiet sound needs up to a cycle while LAME's
// threshold of hearing adapts; two cycles gave the very frames of one encoder.
constexpr long long PRE_ROLL_SAMPLES = 2 * PADDING_CYCLE;
// How far past its cut the old encoder is fed: LAME looks one frame ahead.
constexpr long long POST_ROLL_SAMPLES = 2 * MP3_FRAME_SAMPLES;

}  // namespace

Mp3Stream::Mp3Stream(int jobs)
{
    if (jobs <= 0)
        jobs = usableCores();
    if (jobs > 1) {
        pool_ = std::make_unique<EncoderPool>(jobs);
        pool_->open();
        if (pool_->workers() == 0)
            pool_.reset();  // no thread to be had: all of it here, as with one job
    }
    if (pool_) {
        latency_ = EncoderPool::latency();
    } else {
        encoder_ = std::make_unique<Mp3Encoder>();
        latency_ = encoder_->latency();
    }
}

Mp3Stream::~Mp3Stream() = default;

lame_global_struct* Mp3Stream::serialEncoder() const
{
    return encoder_ ? encoder_->handle() : nullptr;
}

void Mp3Stream::encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out)
{
    if (encoder_) {
        encoder_->encode(samples, count, out);
        return;
    }
    feedSegments(samples, count);
    takeFinishedSegments(out);
}

void Mp3Stream::finish(std::vector<std::uint8_t>& out)
{
    endSound(out);
    while (awaitMore(out)) {
    }
}

void Mp3Stream::endSound(std::vector<std::uint8_t>& out)
{
    if (encoder_) {
        encoder_->flush(out);
        return;
    }
    // The sound ended near a cut: the old encoder has all of it, as one
    // encoder would, and the new one's stream may not reach the cut.
    pool_->close(-1);
    if (soundCut_ >= 0)
        pool_->close(0);
    takeFinishedSegments(out);
}

bool Mp3Stream::awaitMore(std::vector<std::uint8_t>& out)
{
    if (encoder_ || !pool_->takeFinished(&segment_, true))
        return false;
    out.insert(out.end(), segment_.begin(), segment_.end());
    return true;
}

void Mp3Stream::takeFinishedSegments(std::vector<std::uint8_t>& out)
{
    while (pool_->takeFinished(&segment_, false))
        out.insert(out.end(), segment_.begin(), segment_.end());
}

// Feeds the pool, starting a new segment where the silence before a frame
// boundary of the stream covers the latency and a frame more, or where a
// segment is long enough to be cut inside the sound.
void Mp3Stream::feedSegments(const std::int16_t* samples, int count)
{
    const long long needed = latency_ + MP3_FRAME_SAMPLES;
    int from = 0;
    const auto feedTo = [&](int i) {
        pool_->feed(samples + from, static_cast<std::size_t>(i + 1 - from));
        from = i + 1;
    };
    for (int i = 0; i < count; ++i) {
        silent_ = samples[i] == 0 ? silent_ + 1 : 0;
        const long long at = fed_ + i + 1;
        if (at % MP3_FRAME_SAMPLES != 0)
            continue;
        if (soundCut_ >= 0) {
            if (at == soundCut_ + POST_ROLL_SAMPLES) {
                feedTo(i);
                pool_->close(soundCut_ - segmentStart_);
                segmentStart_ = soundCut_;
                soundCut_ = -1;
            }
        } else if (silent_ >= needed && at - segmentStart_ >= MIN_SEGMENT_SAMPLES) {
            feedTo(i);
            pool_->close(at - segmentStart_);
            pool_->open();
            segmentStart_ = at;
        } else if (at == segmentStart_ + SOUND_CUT_SAMPLES - PRE_ROLL_SAMPLES) {
            feedTo(i);
            pool_->open(PRE_ROLL_SAMPLES);
            soundCut_ = segmentStart_ + SOUND_CUT_SAMPLES;
        }
    }
    pool_->feed(samples + from, static_cast<std::size_t>(count - from));
    fed_ += count;
}

}  // namespace mirvane
