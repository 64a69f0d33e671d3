#include "export/mp3encoder.h"

#include "export/exportcheck.h"

#include <lame/lame.h>

#include <cstdarg>

namespace mirvane {

namespace {

// Room LAME asks for: 1.25 times the samples and 7200 bytes.
std::size_t roomFor(int samples)
{
    return static_cast<std::size_t>(samples) * 5 / 4 + 7200;
}

void ignoreMessage(const char*, va_list) {}

}  // namespace

Mp3Encoder::Mp3Encoder()
{
    lame_ = lame_init();
    EXPORT_CHECK(lame_ != nullptr);
    // Two channels in, mono out: each frame's samples go in as left and right.
    lame_set_num_channels(lame_, 2);
    lame_set_in_samplerate(lame_, 22050);
    lame_set_brate(lame_, 32);
    lame_set_mode(lame_, MONO);
    lame_set_VBR(lame_, vbr_off);
    lame_set_quality(lame_, 5);
    lame_set_bWriteVbrTag(lame_, 0);
    // Every frame carries its own bits, so a player can start decoding at any
    // block, after a seek or a marker jump, without the frames before it.
    lame_set_disable_reservoir(lame_, 1);
    lame_set_errorf(lame_, ignoreMessage);
    lame_set_debugf(lame_, ignoreMessage);
    lame_set_msgf(lame_, ignoreMessage);
    const int ret_code = lame_init_params(lame_);
    EXPORT_CHECK(ret_code >= 0);
    EXPORT_CHECK(lame_get_VBR(lame_) == vbr_off);
}

Mp3Encoder::~Mp3Encoder()
{
    lame_close(lame_);
}

void Mp3Encoder::encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + roomFor(count));
    const int bytes_converted = lame_encode_buffer(lame_, samples, samples, count, out.data() + at,
                                                   static_cast<int>(out.size() - at));
    EXPORT_CHECK(bytes_converted >= 0);
    out.resize(at + static_cast<std::size_t>(bytes_converted));
}

void Mp3Encoder::flush(std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + roomFor(lame_get_framesize(lame_)) * 2);
    const int bytes_flushed = lame_encode_flush(lame_, out.data() + at, static_cast<int>(out.size() - at));
    EXPORT_CHECK(bytes_flushed >= 0);
    out.resize(at + static_cast<std::size_t>(bytes_flushed));
}

int Mp3Encoder::latency() const
{
    return lame_get_encoder_delay(lame_) + MP3_DECODER_DELAY;
}

}  // namespace mirvane
