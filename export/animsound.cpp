// The movie's sound: a streaming MP3 head in the first frame and one block per
// frame. LAME's output is cut into whole frames, and each frame's block is
// put into the movie once the frames it must hold are known, which is a frame
// or so after the frame itself was written.

#include "export/animation.h"

#include "audio/audioconstants.h"
#include "export/exportcheck.h"
#include "export/mp3blocks.h"
#include "export/mp3encoder.h"
#include "export/swf/swfmovie.h"

#include <memory>

namespace mirvane::animation {

using namespace swf;

namespace {

std::unique_ptr<Mp3Encoder> g_encoder;
std::unique_ptr<Mp3BlockCutter> g_cutter;
// Where each frame's block goes, as an offset into the movie without the
// blocks put in since; g_inserted counts their bytes.
std::vector<std::size_t> g_slots;
std::size_t g_inserted = 0;
std::vector<std::uint8_t> g_encoded;  // reused for every frame
std::vector<std::uint8_t> g_body;

void insertReadyBlocks(bool movieEnded)
{
    while (static_cast<std::size_t>(g_cutter->nextBlock()) < g_slots.size()) {
        const auto k = static_cast<std::size_t>(g_cutter->nextBlock());
        if (!g_cutter->cutNext(&g_body, movieEnded && k + 1 == g_slots.size()))
            return;
        const std::size_t before = _anim_movie->tagBytes();
        _anim_movie->insert(g_slots[k] + g_inserted, TAG_SOUND_STREAM_BLOCK, g_body.data(), g_body.size());
        g_inserted += _anim_movie->tagBytes() - before;
    }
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
    g_encoder = std::make_unique<Mp3Encoder>();
    _lame_globalflags = g_encoder->handle();
    g_cutter = std::make_unique<Mp3BlockCutter>(CHUNK_SAMPLES, g_encoder->latency());
    g_slots.clear();
    g_inserted = 0;
}

void sound_block()
{
    g_slots.push_back(_anim_movie->tagBytes() - g_inserted);
    g_encoded.clear();
    g_encoder->encode(_anim_samples, CHUNK_SAMPLES, g_encoded);
    g_cutter->append(g_encoded.data(), g_encoded.size());
    insertReadyBlocks(false);
}

void sound_finish()
{
    g_encoded.clear();
    g_encoder->flush(g_encoded);
    g_cutter->append(g_encoded.data(), g_encoded.size());
    g_cutter->finish();
    insertReadyBlocks(true);
    EXPORT_CHECK(static_cast<std::size_t>(g_cutter->nextBlock()) == g_slots.size());
}

void sound_encoder_close()
{
    g_encoder.reset();
    g_cutter.reset();
    _lame_globalflags = nullptr;
    g_slots = {};
    g_encoded = {};
    g_body = {};
}

}  // namespace mirvane::animation
