// The movie's sound: a streaming MP3 head in the first frame and one block per
// frame. LAME's output is cut into whole frames, and each frame's block is
// put into the movie once the frames it must hold are known, which is a frame
// or so after the frame itself was written.
//
// With more than one job the stream is encoded in segments on worker threads:
// a new segment starts in a pause (a stretch of exact silence such as the one
// between boards) at a frame boundary of the stream, so that its encoder's
// latency falls on silence and its frames sit where one encoder would have put
// them. Such a movie sounds the same but its MP3 bytes differ.
//
// A long stretch without such a pause is cut inside the sound as well, at
// fixed distances from its segment's start. The new encoder starts some
// frames before the cut on the real samples and those frames are dropped;
// the old one goes on a little past the cut, so that what it keeps saw the
// samples after it. LAME's frames do not depend on how long it has run once
// its state has settled, except for the padding of a byte it adds now and
// then in a fixed cycle of 49 frames at our rate; cuts and pre-rolls are
// whole cycles, so the frames after a cut are those one encoder makes.

#include "export/animation.h"

#include "audio/audioconstants.h"
#include "export/encoderpool.h"
#include "export/exportcheck.h"
#include "export/mp3blocks.h"
#include "export/mp3encoder.h"
#include "export/swf/swfmovie.h"

#include <memory>
#include <thread>

namespace mirvane::animation {

using namespace swf;

int _anim_jobs = 0;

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

std::unique_ptr<Mp3Encoder> g_encoder;  // one job
std::unique_ptr<EncoderPool> g_pool;    // more
std::unique_ptr<Mp3BlockCutter> g_cutter;
// Where each frame's block goes, as an offset into the movie without the
// blocks put in since; g_inserted counts their bytes.
std::vector<std::size_t> g_slots;
std::size_t g_inserted = 0;
std::vector<std::uint8_t> g_encoded;  // reused for every frame
std::vector<std::uint8_t> g_bodies;

// Segments: where the open one's kept stream starts, how far the stream is
// fed and how many samples of exact silence end it; where the sound is cut
// while the new encoder already runs and the old one has not yet closed, or
// -1.
long long g_segmentStart = 0;
long long g_fed = 0;
long long g_silent = 0;
long long g_soundCut = -1;

int jobs()
{
    if (_anim_jobs > 0)
        return _anim_jobs;
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void insertReadyBlocks(bool movieEnded)
{
    std::vector<std::pair<std::size_t, std::size_t>> cut;  // slot, end of its body in g_bodies
    std::vector<std::uint8_t> body;
    g_bodies.clear();
    while (static_cast<std::size_t>(g_cutter->nextBlock()) < g_slots.size()) {
        const auto k = static_cast<std::size_t>(g_cutter->nextBlock());
        if (!g_cutter->cutNext(&body, movieEnded && k + 1 == g_slots.size()))
            break;
        g_bodies.insert(g_bodies.end(), body.begin(), body.end());
        cut.emplace_back(k, g_bodies.size());
    }
    std::vector<SwfMovie::Insertion> tags;
    std::size_t from = 0;
    for (const auto& [k, end] : cut) {
        tags.push_back({g_slots[k] + g_inserted, TAG_SOUND_STREAM_BLOCK, g_bodies.data() + from, end - from});
        from = end;
    }
    const std::size_t before = _anim_movie->tagBytes();
    _anim_movie->insert(tags);
    g_inserted += _anim_movie->tagBytes() - before;
}

void takeFinishedSegments(bool wait)
{
    while (g_pool->takeFinished(&g_encoded, wait))
        g_cutter->append(g_encoded.data(), g_encoded.size());
}

// Feeds the pool, starting a new segment where the silence before a frame
// boundary of the stream covers the latency and a frame more, or where a
// segment is long enough to be cut inside the sound.
void feedSegments(const std::int16_t* samples, int count)
{
    const long long needed = g_cutter->latency() + MP3_FRAME_SAMPLES;
    int from = 0;
    const auto feedTo = [&](int i) {
        g_pool->feed(samples + from, static_cast<std::size_t>(i + 1 - from));
        from = i + 1;
    };
    for (int i = 0; i < count; ++i) {
        g_silent = samples[i] == 0 ? g_silent + 1 : 0;
        const long long at = g_fed + i + 1;
        if (at % MP3_FRAME_SAMPLES != 0)
            continue;
        if (g_soundCut >= 0) {
            if (at == g_soundCut + POST_ROLL_SAMPLES) {
                feedTo(i);
                g_pool->close(g_soundCut - g_segmentStart);
                g_segmentStart = g_soundCut;
                g_soundCut = -1;
            }
        } else if (g_silent >= needed && at - g_segmentStart >= MIN_SEGMENT_SAMPLES) {
            feedTo(i);
            g_pool->close(at - g_segmentStart);
            g_pool->open();
            g_segmentStart = at;
        } else if (at == g_segmentStart + SOUND_CUT_SAMPLES - PRE_ROLL_SAMPLES) {
            feedTo(i);
            g_pool->open(PRE_ROLL_SAMPLES);
            g_soundCut = g_segmentStart + SOUND_CUT_SAMPLES;
        }
    }
    g_pool->feed(samples + from, static_cast<std::size_t>(count - from));
    g_fed += count;
}

}  // namespace

void sound_head()
{
    SwfSoundStreamHead head;
    head.playbackRate = 2;
    head.playbackSize = 1;
    head.playbackType = 0;
    head.compression = 2;
    head.streamRate = 2;
    head.streamSize = 1;
    head.streamType = 0;
    head.sampleCount = CHUNK_SAMPLES;
    // The first block's SeekSamples: the stream's latency.
    head.latencySeek = static_cast<std::int16_t>(g_cutter->latency());
    _anim_movie->add(soundStreamHead2Tag(head));
}

void sound_encoder_setup()
{
    if (const int n = jobs(); n > 1) {
        g_pool = std::make_unique<EncoderPool>(n);
        if (g_pool->workers() == 0)
            g_pool.reset();  // no thread to be had: all of it here, as with one job
    }
    if (!g_pool) {
        g_encoder = std::make_unique<Mp3Encoder>();
        _lame_globalflags = g_encoder->handle();
        g_cutter = std::make_unique<Mp3BlockCutter>(CHUNK_SAMPLES, g_encoder->latency());
    } else {
        g_pool->open();
        g_cutter = std::make_unique<Mp3BlockCutter>(CHUNK_SAMPLES, EncoderPool::latency());
    }
    g_slots.clear();
    g_inserted = 0;
    g_segmentStart = g_fed = g_silent = 0;
    g_soundCut = -1;
}

void sound_block()
{
    g_slots.push_back(_anim_movie->tagBytes() - g_inserted);
    if (g_pool) {
        feedSegments(_anim_samples, CHUNK_SAMPLES);
        takeFinishedSegments(false);
    } else {
        g_encoded.clear();
        g_encoder->encode(_anim_samples, CHUNK_SAMPLES, g_encoded);
        g_cutter->append(g_encoded.data(), g_encoded.size());
    }
    insertReadyBlocks(false);
}

void sound_finish()
{
    if (g_pool) {
        // The sound ended near a cut: the old encoder has all of it, as one
        // encoder would, and the new one's stream may not reach the cut.
        g_pool->close(-1);
        if (g_soundCut >= 0)
            g_pool->close(0);
        takeFinishedSegments(true);
    } else {
        g_encoded.clear();
        g_encoder->flush(g_encoded);
        g_cutter->append(g_encoded.data(), g_encoded.size());
    }
    g_cutter->finish();
    insertReadyBlocks(true);
    EXPORT_CHECK(static_cast<std::size_t>(g_cutter->nextBlock()) == g_slots.size());
}

void sound_encoder_close()
{
    g_pool.reset();  // stops and joins the workers
    g_encoder.reset();
    g_cutter.reset();
    _lame_globalflags = nullptr;
    g_slots = {};
    g_encoded = {};
    g_bodies = {};
}

}  // namespace mirvane::animation
