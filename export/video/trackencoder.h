#pragma once

// One encoder feeding one stream of the file: opened with the stream's
// settings, every packet it gives handed to the muxer at once, so that
// nothing piles up however long the lecture. Each stream is encoded on a
// thread of its own; the muxer takes one packet at a time, under the file's
// lock.

#include <QString>

#include <functional>
#include <mutex>
#include <span>

#include "export/video/videocodecs.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;

namespace mirvane {

class TrackEncoder {
public:
    TrackEncoder() = default;
    ~TrackEncoder();
    TrackEncoder(const TrackEncoder&) = delete;
    TrackEncoder& operator=(const TrackEncoder&) = delete;

    // Opens the named encoder (a picture encoder's time base is one frame) after `configure` set its context, with the
    // private options given, and adds its stream to the file.
    bool open(AVFormatContext* file, std::mutex& muxing, const char* encoder,
              const std::function<void(AVCodecContext&)>& configure, std::span<const EncoderOption> options,
              QString* error);
    // Encodes one frame, or with null drains the encoder at the end.
    bool send(AVFrame* frame, QString* error);

    AVCodecContext* context() const { return context_; }

private:
    bool drain(QString* error);

    AVFormatContext* file_ = nullptr;
    std::mutex* muxing_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVStream* stream_ = nullptr;
    AVPacket* packet_ = nullptr;
    const char* name_ = "";
};

}  // namespace mirvane
