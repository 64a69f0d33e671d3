#pragma once

// The picture stream: board pictures in 32-bit RGB turned into 4:2:0 frames
// for the encoder, one per tenth of a second.

#include "export/video/trackencoder.h"

#include <QSize>

class QImage;
struct SwsContext;

namespace mirvane {

class PictureTrack {
public:
    PictureTrack() = default;
    ~PictureTrack();
    PictureTrack(const PictureTrack&) = delete;
    PictureTrack& operator=(const PictureTrack&) = delete;

    bool open(AVFormatContext* file, const VideoCodecs& codecs, QSize size, int threads, QString* error);
    // The next frame. Unchanged, it shows the picture converted last, which
    // spares the conversion while a board's picture stays as it is.
    bool write(const QImage& picture, bool changed, QString* error);
    bool finish(QString* error);

private:
    TrackEncoder encoder_;
    SwsContext* scaler_ = nullptr;
    AVFrame* frame_ = nullptr;
    QSize size_;
    long long next_ = 0;
    bool converted_ = false;
};

}  // namespace mirvane
