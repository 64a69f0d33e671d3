// The movie's sound: a streaming MP3 head in the first frame and one block per
// frame, encoded by LAME from the frame's 2205 samples.

#include "export/animation.h"

#include "audio/audioconstants.h"
#include "export/exportcheck.h"
#include "export/swf/swfmovie.h"

#include <lame/lame.h>

#include <cstdarg>

namespace mirvane::animation {

using namespace swf;

namespace {

// Reused for every frame; the movie keeps its own copy of each block.
std::uint8_t g_block[ANIM_BLOCK_BYTES];

void ignoreMessage(const char*, va_list) {}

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
    _anim_movie->add(soundStreamHead2Tag(head));
}

void sound_encoder_setup()
{
    _lame_globalflags = lame_init();
    EXPORT_CHECK(_lame_globalflags != NULL);
    // Two channels in, mono out: each frame's samples go in as left and right.
    lame_set_num_channels(_lame_globalflags, 2);
    lame_set_in_samplerate(_lame_globalflags, 22050);
    lame_set_brate(_lame_globalflags, 32);
    lame_set_mode(_lame_globalflags, MONO);
    lame_set_VBR(_lame_globalflags, vbr_off);
    lame_set_quality(_lame_globalflags, 5);
    lame_set_bWriteVbrTag(_lame_globalflags, 0);
    lame_set_errorf(_lame_globalflags, ignoreMessage);
    lame_set_debugf(_lame_globalflags, ignoreMessage);
    lame_set_msgf(_lame_globalflags, ignoreMessage);
    const int ret_code = lame_init_params(_lame_globalflags);
    EXPORT_CHECK(ret_code >= 0);
    EXPORT_CHECK(lame_get_VBR(_lame_globalflags) == vbr_off);
}

void sound_block()
{
    g_block[0] = static_cast<std::uint8_t>(CHUNK_SAMPLES & 0xff);  // SampleCount
    g_block[1] = static_cast<std::uint8_t>(CHUNK_SAMPLES >> 8);
    g_block[2] = 0;  // SeekSamples
    g_block[3] = 0;
    const int bytes_converted = lame_encode_buffer(_lame_globalflags, _anim_samples, _anim_samples, CHUNK_SAMPLES,
                                                   g_block + 4, ANIM_BLOCK_BYTES - 4);
    EXPORT_CHECK(bytes_converted >= 0);
    _anim_movie->add(TAG_SOUND_STREAM_BLOCK, g_block, static_cast<std::size_t>(bytes_converted) + 4);
}

void sound_encoder_close()
{
    if (_lame_globalflags)
        lame_close(_lame_globalflags);
    _lame_globalflags = nullptr;
}

}  // namespace mirvane::animation
