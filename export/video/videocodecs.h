#pragma once

// What each video format is made of: its container, its two encoders from
// Debian's FFmpeg and how they are tuned.

#include "export/exportjob.h"

#include <span>
#include <utility>

namespace mirvane {

constexpr int VIDEO_FPS = 10;  // one picture per sound chunk
constexpr int KEYFRAME_INTERVAL = 10 * VIDEO_FPS;  // players can seek to any 10 s

using EncoderOption = std::pair<const char*, const char*>;

struct VideoCodecs {
    const char* container;     // FFmpeg's muxer
    const char* videoEncoder;  // FFmpeg's encoder names
    const char* videoName;     // in messages
    const char* audioEncoder;
    const char* audioName;
    int sampleRate;  // the sound track's, which the encoder must accept
    int audioBitRate;
    std::span<const EncoderOption> videoOptions;
    std::span<const EncoderOption> muxerOptions;
};

bool isVideoFormat(ExportFormat format);
const VideoCodecs& videoCodecs(ExportFormat format);  // a video format only
// Empty when this FFmpeg holds the format's muxer and both encoders;
// otherwise what is missing, for the user.
QString missingCodec(const VideoCodecs& codecs);

}  // namespace mirvane
