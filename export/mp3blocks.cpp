#include "export/mp3blocks.h"

#include "export/exportcheck.h"

#include <cstdint>
#include <limits>

namespace mirvane {

namespace {

// Layer III bit rates in kbit/s by index, MPEG-1 and then MPEG-2 and 2.5.
constexpr int BITRATE_V1[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
constexpr int BITRATE_V2[16] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0};
constexpr int RATE_V1[4] = {44100, 48000, 32000, 0};

void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

}  // namespace

Mp3FrameHeader readMp3FrameHeader(const std::uint8_t* data, std::size_t size)
{
    if (size < 4 || data[0] != 0xff || (data[1] & 0xe0) != 0xe0)
        return {};
    const int version = (data[1] >> 3) & 3;  // 0: 2.5, 2: 2, 3: 1
    const int layer = (data[1] >> 1) & 3;    // 1: Layer III
    const int bitrateIndex = data[2] >> 4;
    const int rateIndex = (data[2] >> 2) & 3;
    const int padding = (data[2] >> 1) & 1;
    if (version == 1 || layer != 1 || rateIndex == 3)
        return {};
    const bool v1 = version == 3;
    const int kbps = (v1 ? BITRATE_V1 : BITRATE_V2)[bitrateIndex];
    const int rate = RATE_V1[rateIndex] / (v1 ? 1 : version == 2 ? 2 : 4);
    if (kbps == 0)
        return {};
    const int samples = v1 ? 1152 : 576;
    return {samples / 8 * kbps * 1000 / rate + padding, samples};
}

std::size_t mp3BytesHolding(const std::uint8_t* stream, std::size_t size, long long samples)
{
    std::size_t at = 0;
    while (samples > 0) {
        const Mp3FrameHeader h = readMp3FrameHeader(stream + at, size - at);
        EXPORT_CHECK(h.bytes > 0 && at + static_cast<std::size_t>(h.bytes) <= size);
        at += static_cast<std::size_t>(h.bytes);
        samples -= h.samples;
    }
    EXPORT_CHECK(samples == 0);
    return at;
}

void Mp3BlockCutter::append(const std::uint8_t* data, std::size_t size)
{
    bytes_.insert(bytes_.end(), data, data + size);
    takeFrames();
}

void Mp3BlockCutter::takeFrames()
{
    while (parsed_ < bytes_.size()) {
        const Mp3FrameHeader h = readMp3FrameHeader(bytes_.data() + parsed_, bytes_.size() - parsed_);
        // LAME writes nothing but frames; a frame's first bytes may come before its last.
        EXPORT_CHECK(h.bytes > 0 || bytes_.size() - parsed_ < 4);
        if (h.bytes == 0 || parsed_ + static_cast<std::size_t>(h.bytes) > bytes_.size())
            return;
        frames_.push_back(Frame{parsed_, h.bytes, h.samples});
        parsed_ += static_cast<std::size_t>(h.bytes);
    }
}

bool Mp3BlockCutter::cutNext(std::vector<std::uint8_t>* body, bool lastBlock)
{
    const long long start = static_cast<long long>(block_) * perBlock_ + latency_;
    const long long end = start + perBlock_;
    std::size_t n = next_;
    long long reach = position_;
    while (n < frames_.size() && reach + frames_[n].samples <= end)
        reach += frames_[n++].samples;
    if (n == frames_.size() && !finished_)
        return false;  // the next frame may still end within this block
    if (lastBlock && finished_)
        while (n < frames_.size() && reach < end)
            reach += frames_[n++].samples;

    const long long samples = reach - position_;
    const long long seek = n > next_ ? start - position_ : 0;
    EXPORT_CHECK(samples <= std::numeric_limits<std::uint16_t>::max());
    EXPORT_CHECK(seek >= 0 && seek <= std::numeric_limits<std::int16_t>::max());
    body->clear();
    putU16(*body, static_cast<std::uint16_t>(samples));
    putU16(*body, static_cast<std::uint16_t>(seek));
    if (n > next_) {
        const std::size_t from = frames_[next_].offset;
        const std::size_t to = frames_[n - 1].offset + static_cast<std::size_t>(frames_[n - 1].bytes);
        body->insert(body->end(), bytes_.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes_.begin() + static_cast<std::ptrdiff_t>(to));
    }
    position_ = reach;
    next_ = n;
    ++block_;

    // Drop what the blocks hold once it is most of the buffer.
    if (next_ > 0 && next_ * 2 >= frames_.size()) {
        const std::size_t drop = next_ < frames_.size() ? frames_[next_].offset : parsed_;
        bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(drop));
        frames_.erase(frames_.begin(), frames_.begin() + static_cast<std::ptrdiff_t>(next_));
        for (Frame& f : frames_)
            f.offset -= drop;
        parsed_ -= drop;
        next_ = 0;
    }
    return true;
}

}  // namespace mirvane
