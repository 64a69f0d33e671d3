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

std::unique_ptr<Mp3Encoder> g_encoder;  // one job
std::unique_ptr<EncoderPool> g_pool;    // more
std::unique_ptr<Mp3BlockCutter> g_cutter;
// Where each frame's block goes, as an offset into the movie without the
// blocks put in since; g_inserted counts their bytes.
std::vector<std::size_t> g_slots;
std::size_t g_inserted = 0;
std::vector<std::uint8_t> g_encoded;  // reused for every frame
std::vector<std::uint8_t> g_bodies;

// Segments: where the open one started, how far the stream is fed and how
// many samples of exact silence end it.
long long g_segmentStart = 0;
long long g_fed = 0;
long long g_silent = 0;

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
// boundary of the stream covers the latency and a frame more.
void feedSegments(const std::int16_t* samples, int count)
{
    const long long needed = g_cutter->latency() + MP3_FRAME_SAMPLES;
    int from = 0;
    for (int i = 0; i < count; ++i) {
        g_silent = samples[i] == 0 ? g_silent + 1 : 0;
        const long long at = g_fed + i + 1;
        if (at % MP3_FRAME_SAMPLES == 0 && g_silent >= needed && at - g_segmentStart >= MIN_SEGMENT_SAMPLES) {
            g_pool->feed(samples + from, static_cast<std::size_t>(i + 1 - from));
            g_pool->close(at - g_segmentStart);
            g_pool->open();
            g_segmentStart = at;
            from = i + 1;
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
        g_pool->close(-1);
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
