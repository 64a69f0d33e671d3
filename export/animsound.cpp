// The movie's sound: a streaming MP3 head in the first frame and one block per
// frame. The stream (mp3stream.h) is cut into whole frames, and each frame's
// block is put into the movie once the frames it must hold are known, which
// is a frame or so after the frame itself was written, or, with the stream
// encoded on worker threads, once its segment is done.

#include "export/animation.h"

#include "audio/audioconstants.h"
#include "export/exportcheck.h"
#include "export/mp3blocks.h"
#include "export/mp3stream.h"
#include "export/swf/swfmovie.h"

#include <memory>

namespace mirvane::animation {

using namespace swf;

int _anim_jobs = 0;

namespace {

// One movie's sound: its stream and where the blocks cut from it go.
struct MovieSound {
    explicit MovieSound(int jobs) : stream(jobs), cutter(CHUNK_SAMPLES, stream.latency()) {}

    Mp3Stream stream;
    Mp3BlockCutter cutter;
    // Where each frame's block goes, as an offset into the movie without the
    // blocks put in since; inserted counts their bytes.
    std::vector<std::size_t> blockSlots;
    std::size_t inserted = 0;
    std::vector<std::uint8_t> encoded;  // reused for every frame
    std::vector<std::uint8_t> bodies;
};

std::unique_ptr<MovieSound> g_sound;

void insertReadyBlocks(bool movieEnded)
{
    MovieSound& s = *g_sound;
    std::vector<std::pair<std::size_t, std::size_t>> cut;  // slot, end of its body in s.bodies
    std::vector<std::uint8_t> body;
    s.bodies.clear();
    while (static_cast<std::size_t>(s.cutter.nextBlock()) < s.blockSlots.size()) {
        const auto k = static_cast<std::size_t>(s.cutter.nextBlock());
        if (!s.cutter.cutNext(&body, movieEnded && k + 1 == s.blockSlots.size()))
            break;
        s.bodies.insert(s.bodies.end(), body.begin(), body.end());
        cut.emplace_back(k, s.bodies.size());
    }
    std::vector<SwfMovie::Insertion> tags;
    std::size_t from = 0;
    for (const auto& [k, end] : cut) {
        tags.push_back({s.blockSlots[k] + s.inserted, TAG_SOUND_STREAM_BLOCK, s.bodies.data() + from, end - from});
        from = end;
    }
    const std::size_t before = _anim_movie->tagBytes();
    _anim_movie->insert(tags);
    s.inserted += _anim_movie->tagBytes() - before;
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
    head.latencySeek = static_cast<std::int16_t>(g_sound->cutter.latency());
    _anim_movie->add(soundStreamHead2Tag(head));
}

void sound_encoder_setup()
{
    g_sound = std::make_unique<MovieSound>(_anim_jobs);
    _lame_globalflags = g_sound->stream.serialEncoder();
}

void sound_block()
{
    MovieSound& s = *g_sound;
    s.blockSlots.push_back(_anim_movie->tagBytes() - s.inserted);
    s.encoded.clear();
    s.stream.encode(_anim_samples, CHUNK_SAMPLES, s.encoded);
    s.cutter.append(s.encoded.data(), s.encoded.size());
    insertReadyBlocks(false);
}

void sound_finish()
{
    MovieSound& s = *g_sound;
    s.encoded.clear();
    s.stream.finish(s.encoded);
    s.cutter.append(s.encoded.data(), s.encoded.size());
    s.cutter.finish();
    insertReadyBlocks(true);
    EXPORT_CHECK(static_cast<std::size_t>(s.cutter.nextBlock()) == s.blockSlots.size());
}

void sound_encoder_close()
{
    g_sound.reset();  // stops and joins any workers
    _lame_globalflags = nullptr;
}

}  // namespace mirvane::animation
