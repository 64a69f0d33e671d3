#include "export/mp3encoder.h"

#include "export/exportcheck.h"
#include "export/lamecalls.h"

#include <cstdarg>

namespace mirvane {

namespace {

// Room LAME asks for: 1.25 times the samples and 7200 bytes.
std::size_t roomFor(int samples)
{
    return static_cast<std::size_t>(samples) * 5 / 4 + 7200;
}

void ignoreMessage(const char*, va_list) {}

// The exports check that LAME loads before any encoder is made.
const LameCalls& lame()
{
    const LameCalls* calls = lameCalls(nullptr);
    EXPORT_CHECK(calls != nullptr);
    return *calls;
}

}  // namespace

bool Mp3Encoder::loadable(QString* error)
{
    return lameCalls(error) != nullptr;
}

Mp3Encoder::Mp3Encoder()
{
    const LameCalls& l = lame();
    lame_ = l.init();
    EXPORT_CHECK(lame_ != nullptr);
    // Two channels in, mono out: each frame's samples go in as left and right.
    l.setNumChannels(lame_, 2);
    l.setInSamplerate(lame_, 22050);
    l.setBrate(lame_, 32);
    l.setMode(lame_, MONO);
    l.setVbr(lame_, vbr_off);
    l.setQuality(lame_, 5);
    l.setWriteVbrTag(lame_, 0);
    // Every frame carries its own bits, so a player can start decoding at any
    // block, after a seek or a marker jump, without the frames before it.
    l.setDisableReservoir(lame_, 1);
    l.setErrorf(lame_, ignoreMessage);
    l.setDebugf(lame_, ignoreMessage);
    l.setMsgf(lame_, ignoreMessage);
    const int ret_code = l.initParams(lame_);
    EXPORT_CHECK(ret_code >= 0);
    EXPORT_CHECK(l.getVbr(lame_) == vbr_off);
}

Mp3Encoder::~Mp3Encoder()
{
    lame().close(lame_);
}

void Mp3Encoder::encode(const std::int16_t* samples, int count, std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + roomFor(count));
    const int bytes_converted = lame().encodeBuffer(lame_, samples, samples, count, out.data() + at,
                                                   static_cast<int>(out.size() - at));
    EXPORT_CHECK(bytes_converted >= 0);
    out.resize(at + static_cast<std::size_t>(bytes_converted));
}

void Mp3Encoder::flush(std::vector<std::uint8_t>& out)
{
    const std::size_t at = out.size();
    out.resize(at + roomFor(lame().getFramesize(lame_)) * 2);
    const int bytes_flushed = lame().encodeFlush(lame_, out.data() + at, static_cast<int>(out.size() - at));
    EXPORT_CHECK(bytes_flushed >= 0);
    out.resize(at + static_cast<std::size_t>(bytes_flushed));
}

int Mp3Encoder::latency() const
{
    return lame().getEncoderDelay(lame_) + MP3_DECODER_DELAY;
}

}  // namespace mirvane
