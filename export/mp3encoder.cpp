#include "export/mp3encoder.h"

#include "export/exportcheck.h"

#include <lame/lame.h>

#include <cstdarg>

namespace mirvane {

namespace {

constexpr int SAMPLE_RATE = 22050;
// The polyphase filter bank of every layer III decoder; decoders that do not
// read a LAME header (we write none) keep it in front of the sound.
constexpr int DECODER_DELAY = 529;
// LAME's own advice for the output room: 1.25 x the samples, plus 7200.
constexpr int outputRoom(int samples) { return samples + samples / 4 + 7200; }

void ignoreMessage(const char*, va_list) {}

}  // namespace

Mp3Encoder::Mp3Encoder() : lame_(lame_init())
{
    EXPORT_CHECK(lame_ != nullptr);
    // Two channels in, mono out: each buffer goes in as left and right.
    lame_set_num_channels(lame_, 2);
    lame_set_in_samplerate(lame_, SAMPLE_RATE);
    lame_set_brate(lame_, 32);
    lame_set_mode(lame_, MONO);
    lame_set_VBR(lame_, vbr_off);
    lame_set_quality(lame_, 5);
    lame_set_bWriteVbrTag(lame_, 0);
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
    out.resize(at + static_cast<std::size_t>(outputRoom(count)));
    const int bytes = lame_encode_buffer(lame_, samples, samples, count, out.data() + at, outputRoom(count));
    EXPORT_CHECK(bytes >= 0);
    out.resize(at + static_cast<std::size_t>(bytes));
}

void Mp3Encoder::flush(std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    const int room = outputRoom(0);
    out.resize(at + static_cast<std::size_t>(room));
    const int bytes = lame_encode_flush(lame_, out.data() + at, room);
    EXPORT_CHECK(bytes >= 0);
    out.resize(at + static_cast<std::size_t>(bytes));
}

int Mp3Encoder::decodedDelay() const
{
    return lame_get_encoder_delay(lame_) + DECODER_DELAY;
}

}  // namespace mirvane
